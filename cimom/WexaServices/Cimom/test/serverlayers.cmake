# The server stands below the object layer: it loads the object layer's
# bridge as a plug-in, and needs none of that layer's libraries itself.
add_test(NAME cimom_ServerLayers.TheServerNeedsNoLibraryOfTheObjectLayer
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DPROGRAM=$<TARGET_FILE:qumo>
                 "-DREFUSED=VantorBexl4;VantorTirsa4Api;VantorTirsa4ApiXMLReader;VantorTirsa4Oopp;VantorTirsa4framework;TirsaXmlSim"
                 -P ${CMAKE_SOURCE_DIR}/cmake/QumoNeededLibraries.cmake)
qumo_set_test_cost(cimom_ServerLayers.TheServerNeedsNoLibraryOfTheObjectLayer)
