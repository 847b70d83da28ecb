#include "RequestHandlerFactory.h"

#include "IQumoServer.h"
#include "RequestHandler.h"

RequestHandlerFactory::RequestHandlerFactory(qumo::IQumoServer& qumoServer) : _qumoServer(qumoServer) {}

RequestHandlerFactory::~RequestHandlerFactory() {}

WXNHTTPRequestProcessor* RequestHandlerFactory::createRequestProcessor() const
{
    return new RequestHandler(_qumoServer);
}
