#include "NegotiateAuthState.h"

#include "CI_Thread.h"

NegotiateAuthState::NegotiateAuthState() {}

NegotiateAuthState::~NegotiateAuthState() noexcept
{
    stopThread();
}

int NegotiateAuthState::threadKey()
{
    return static_cast<int>(CI_Thread::getSelf()->getThreadId());
}

int NegotiateAuthState::getSessionId()
{
    return threadKey();
}
