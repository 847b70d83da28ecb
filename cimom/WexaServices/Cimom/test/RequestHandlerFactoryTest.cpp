// The request handler factory makes a new handler on the server for every
// request; the caller owns each.
#include <memory>

#include "CimomTestSupport.h"
#include "RequestHandler.h"
#include "RequestHandlerFactory.h"

namespace {

TEST(RequestHandlerFactory, OneNewHandlerPerRequest)
{
    qumo::IQumoServer server;
    RequestHandlerFactory factory(server);
    std::unique_ptr<WXNHTTPRequestProcessor> first(factory.createRequestProcessor());
    std::unique_ptr<WXNHTTPRequestProcessor> second(factory.createRequestProcessor());
    ASSERT_NE(nullptr, first.get());
    ASSERT_NE(nullptr, second.get());
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(nullptr, dynamic_cast<RequestHandler*>(first.get()));
    EXPECT_NE(nullptr, dynamic_cast<RequestHandler*>(second.get()));
}

}  // namespace
