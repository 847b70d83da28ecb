// NegotiateAuthState: the timed store of unfinished Negotiate exchanges:
// the security plug-in's context under the id of the worker thread that
// serves the connection, which carries every step of one exchange.
//
// Thread-safety: as URTSessionManager; each worker sees only its own key.
#ifndef NEGOTIATE_AUTH_STATE_H
#define NEGOTIATE_AUTH_STATE_H

#include "IContext.h"
#include "URTSessionManager.h"
#include "WXNSmrPtr.h"

class NegotiateAuthState
    : public qumo::util::URTSessionManager<int, WXNSmrPtr<qumo::security::IContext> > {
public:
    NegotiateAuthState();
    ~NegotiateAuthState() noexcept override;

    // The key of the calling thread's exchange: its platform thread id.
    static int threadKey();

protected:
    // threadKey().
    int getSessionId() override;
};

#endif
