// RequestHandlerFactory: the request processor factory of the server's HTTP
// listeners. The listener set hands it to every listener, and each HTTP
// worker asks it for a new RequestHandler for every request it reads.
//
// Ownership: the server object creates one and holds it through a shared
// pointer for its own life; the caller of createRequestProcessor owns the
// handler it gets. Called from many worker threads at once; keeps only the
// reference to the server and takes no lock.
#ifndef REQUEST_HANDLER_FACTORY_H
#define REQUEST_HANDLER_FACTORY_H

#include "WXNHTTPRequestProcessorFactory.h"

namespace qumo {
class IQumoServer;
}

class RequestHandlerFactory : public WXNHTTPRequestProcessorFactory {
public:
    explicit RequestHandlerFactory(qumo::IQumoServer& qumoServer);
    ~RequestHandlerFactory() override;

    // A new RequestHandler on the server, for one request.
    WXNHTTPRequestProcessor* createRequestProcessor() const override;

private:
    qumo::IQumoServer& _qumoServer;
};

#endif
