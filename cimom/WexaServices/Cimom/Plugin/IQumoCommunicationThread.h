// qumo::IQumoCommunicationThread: the context handler's communication
// thread towards a peer node. Reached through
// IQumoContextManager::getCommunicationThread(), which may answer null; the
// handler owns the object. Callable from any thread.
#ifndef QUMO_IQUMOCOMMUNICATIONTHREAD_H
#define QUMO_IQUMOCOMMUNICATIONTHREAD_H

#include "WXNString.h"

class WXNGenericHTTPIStream;
class WXNGenericHTTPOStream;
class WXNSocket;

namespace qumo {

class IQumoCommunicationThread {
public:
    // Prepares the handler's threads; nothing by default.
    virtual void Initialize() {}
    // The peer listener thread, started at the end of post-start-up.
    virtual void StartListenerThread() {}
    // Stops the peer listener thread at shutdown.
    virtual void StopListenerThread() {}
    // The remote-access thread: set up (true when it can run), then started.
    virtual bool InitRasThread() { return false; }
    virtual void StartRasThread() {}
    // Offered every new connection of the HTTP server (when request
    // pre-processing is permitted) before any request is read; true when the
    // handler served the connection itself, which is then closed. The
    // default handler answers false.
    virtual bool HandleRequest(WXNGenericHTTPIStream* istr, WXNGenericHTTPOStream* ostr)
    {
        (void)istr;
        (void)ostr;
        return false;
    }
    // The body of the communication thread; nothing by default.
    virtual void execute() {}
    // Asked by the HTTP client for each server address it is built for (the
    // address text with its port, or "^^KVT^^" for the tunnel transport);
    // true when InitializeSocket supplies the sockets for that address. The
    // default handler answers false.
    virtual bool IsCustomSocket(const WXNString& address)
    {
        (void)address;
        return false;
    }
    // Creates the socket for an address claimed by IsCustomSocket into
    // *socket: a new, not yet connected stream socket (the client connects
    // it) whose time-outs are timeout milliseconds, secured when secure is
    // set. The HTTP client owns it, closes and deletes it; it leaves
    // nothing in *socket when it cannot make one. The client does not look
    // at the result; 0 by convention.
    virtual int InitializeSocket(WXNSocket** socket, const WXNString& address, int timeout,
                                 bool secure)
    {
        (void)socket;
        (void)address;
        (void)timeout;
        (void)secure;
        return 0;
    }
    // The address under which a host named in answers is to be recorded;
    // empty when the environment does not translate it.
    virtual WXNString GetTranslatedSocketAddress(const WXNString& address) = 0;
    virtual ~IQumoCommunicationThread() {}
};

}  // namespace qumo

#endif
