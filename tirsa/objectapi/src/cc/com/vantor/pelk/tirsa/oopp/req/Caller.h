// Whom a request is made for, across the two processes of an out-of-process
// provider. A request that the server forwards while serving a caller
// carries a handle of that caller's token, lent for as long as the request
// runs; the host hands the handle of the request it serves on to every
// request it makes back meanwhile, and the server serves those as the same
// caller. The token itself never leaves the server.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_CALLER_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_CALLER_H

#include <string>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"

namespace com::vantor::pelk::tirsa::oopp {
class OOPPSession;
}

namespace com::vantor::pelk::tirsa::oopp::req::caller {

// Server: the calling thread's token, lent to the requests sent through
// one protocol session until the scope ends. No token, no handle.
class Lent {
public:
    explicit Lent(const OOPPSession* session);
    ~Lent();
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;
    // Empty when the thread has no token.
    const std::string& handle() const { return id; }

private:
    std::string id;
};

// Server: the token lent under the handle to the requests of that session;
// null when there is none (ended, or lent through another session).
com::vantor::pelk::bexl::mem::ConstRcoRef<com::vantor::pelk::bexl::mem::RefCntObject>
borrowed(const std::string& handle, const OOPPSession* session);

// Host: the handle of the request that the calling thread serves, for the
// requests it makes meanwhile.
class Serving {
public:
    explicit Serving(const std::string& handle);
    ~Serving();
    Serving(const Serving&) = delete;
    Serving& operator=(const Serving&) = delete;

private:
    std::string previous;
};

// Host: the handle of the request the calling thread serves; empty when none.
std::string served();

}  // namespace com::vantor::pelk::tirsa::oopp::req::caller

#endif
