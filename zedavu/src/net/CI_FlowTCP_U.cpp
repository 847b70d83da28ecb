// CI_FlowTCP_U: shutdown of the TCP flows' keep-alive queue.
#include "CI_FlowTCP_U.h"

#include "CI_TimedQueue.h"
#include "NX_Errors.h"

CI_TimedQueue* CI_FlowTCP_U::CI_FlowTCPTimeoutQueue = nullptr;

void CI_FlowTCP_U::shutdown()
{
    CI_TimedQueue* q = CI_FlowTCPTimeoutQueue;
    if (q == nullptr)
        return;
    // Flows still alive keep their own references; the queue goes with the last.
    CI_FlowTCPTimeoutQueue = nullptr;
    q->close();
    q->drain();
    q->detach();
}
