# No shared library of the project may leave a symbol to the server program:
# another program that links the library would not find it.
set(CIMOM_SERVER_ARCHIVES $<TARGET_FILE:CimomCore> $<TARGET_FILE:OperationHandlerCore>)
add_test(NAME cimom_LibrarySymbols.NoLibraryNeedsTheServer
         COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} "-DARCHIVES=${CIMOM_SERVER_ARCHIVES}"
                 -DLIB_DIR=${CMAKE_LIBRARY_OUTPUT_DIRECTORY}
                 -P ${CMAKE_SOURCE_DIR}/cmake/QumoLibrarySymbols.cmake)
qumo_set_test_cost(cimom_LibrarySymbols.NoLibraryNeedsTheServer)
