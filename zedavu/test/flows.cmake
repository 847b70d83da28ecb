# The peer program that the flow tests start as a child.
qumo_program(zedavu_flow_peer SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/flow_peer.cpp LIBS dv_zedavu)
if(QUMO_FUZZ)
  target_compile_options(zedavu_flow_peer PRIVATE -fno-sanitize=fuzzer-no-link)
endif()
if(TARGET zedavu_FlowPeerTest)
  add_dependencies(zedavu_FlowPeerTest zedavu_flow_peer)
  target_compile_definitions(zedavu_FlowPeerTest PRIVATE
    FLOW_PEER_PROGRAM="$<TARGET_FILE:zedavu_flow_peer>")
endif()
