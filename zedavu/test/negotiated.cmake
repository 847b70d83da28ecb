# The peer program that the negotiated-flow tests start as a child.
qumo_program(zedavu_negotiated_peer SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/negotiated_peer.cpp LIBS dv_zedavu)
target_include_directories(zedavu_negotiated_peer PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../src)
if(QUMO_FUZZ)
  target_compile_options(zedavu_negotiated_peer PRIVATE -fno-sanitize=fuzzer-no-link)
endif()
if(TARGET zedavu_FlowNegotiatedPeerTest)
  add_dependencies(zedavu_FlowNegotiatedPeerTest zedavu_negotiated_peer)
  target_compile_definitions(zedavu_FlowNegotiatedPeerTest PRIVATE
    NEGOTIATED_PEER_PROGRAM="$<TARGET_FILE:zedavu_negotiated_peer>")
endif()
