# The protocol path beside a plain copy of the marshalled instances, over
# one loopback connection. Built, run by hand.
if(TARGET tirsa_api_testsupport)
  qumo_benchmark(oopp_ProtocolBench SOURCES ${OOPP_DIR}/bench/ProtocolBench.cpp
                 LIBS VantorTirsa4Oopp tirsa_api_testsupport)
endif()
