// CI_Flow_U: a layer of a connection's flow stack.
//
// Only the start-up of the flow service lives here for now: initialize_ reads
// the trace option and the incoming and outgoing protocol lists and
// registers the shutdown of the TCP flows.
// Thread-safety: initialize_ runs once at class-library start; the protocol
// lists are read-only afterwards.
#ifndef CI_FLOW_U_H
#define CI_FLOW_U_H

#include "CI_String.h"

class CI_Flow_U {
public:
    static dv_err_t initialize_();
};

#endif
