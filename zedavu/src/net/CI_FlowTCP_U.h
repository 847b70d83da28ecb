// CI_FlowTCP_U: the TCP flow. For now only its process-wide part: the
// keep-alive queue that all TCP flows share, and its shutdown.
//
// The queue pointer is set by the first TCP flow and cleared by shutdown,
// which runs once, from the shutdown registry.
#ifndef CI_FLOWTCP_U_H
#define CI_FLOWTCP_U_H

class CI_TimedQueue;

class CI_FlowTCP_U {
public:
    // Closes and drains the keep-alive queue, if there is one, and gives back
    // the reference of its creation.
    static void shutdown();

    // The keep-alive queue "Flow KeepAlives"; null until the first TCP flow.
    static CI_TimedQueue* CI_FlowTCPTimeoutQueue;
};

#endif
