# QUMO_oopp: the provider host program. It lands in the bin directory with
# qumo, where the provider-process controller looks for it beside the
# running program.
qumo_program(QUMO_oopp SOURCES ${OOPP_DIR}/provider/src/OOPPMain.cpp LIBS VantorTirsa4Oopp)
