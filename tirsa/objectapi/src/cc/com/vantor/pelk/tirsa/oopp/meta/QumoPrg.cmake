# The provider registration schema's bindings (read only, generated at build
# time) and the registration-file parser, part of libVantorTirsa4Oopp; their
# test program and fuzz target. Included by the library's CMakeLists.
set(QUMOPRG_DIR ${CMAKE_CURRENT_LIST_DIR})
set(QUMOPRG_SOURCES)
# get/set naming (getName, getIsArrayDefaultValue, parseWexaProvider);
# upper camel case types give the enumerations their nested Value. The XML
# Schema types get a namespace of their own, apart from the protocol's.
qumo_xsd_cxx_tree(QUMOPRG_SOURCES SCHEMA ${QUMOPRG_DIR}/xml/qumoprg/QumoPrg.xsd
  OUTPUT_DIR ${OOPP_GEN_DIR}/meta/xml/qumoprg
  OPTIONS --function-naming java --type-naming ucc --root-element WexaProvider
          --namespace-map =com::vantor::pelk::tirsa::oopp::xml::qumo_prg::v1
          --namespace-map http://www.w3.org/2001/XMLSchema=com::vantor::pelk::tirsa::oopp::xml::qumo_prg::v1::xml_schema)
file(GLOB qumoprg_units CONFIGURE_DEPENDS ${QUMOPRG_DIR}/src/*.cpp)
target_sources(VantorTirsa4Oopp PRIVATE ${QUMOPRG_SOURCES} ${qumoprg_units})

if(QUMO_TESTS)
  qumo_test(tirsa_oopp_QumoPrgTest SOURCES ${QUMOPRG_DIR}/test/QumoPrgTest.cpp
            LIBS VantorTirsa4Oopp VantorTirsa4Api tirsa_api_testsupport)
  target_compile_definitions(tirsa_oopp_QumoPrgTest PRIVATE
                             "QUMOPRG_TEST_DATA=\"${QUMOPRG_DIR}/test/data\""
                             "QUMOPRG_SOURCE_ROOT=\"${CMAKE_SOURCE_DIR}\"")
endif()
if(QUMO_FUZZ)
  add_executable(fuzz_tirsa_oopp_prg ${QUMOPRG_DIR}/fuzz/fuzz_tirsa_oopp_prg.cpp)
  target_link_libraries(fuzz_tirsa_oopp_prg PRIVATE VantorTirsa4Oopp VantorTirsa4Api)
  target_compile_options(fuzz_tirsa_oopp_prg PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_tirsa_oopp_prg PRIVATE -fsanitize=fuzzer)
endif()
