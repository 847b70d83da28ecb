#include "com/vantor/pelk/tirsa/oopp/OOPPSessionContext.h"

#include "com/vantor/pelk/bexl/type/ContainerContext.h"
#include "com/vantor/pelk/tirsa/oopp/SessionProxy.h"

namespace com::vantor::pelk::tirsa::oopp {

namespace bt = bexl::type;

const char* const OOPPSessionContext::CLASS_NAME = "OOPPSessionContext";
// Attributes 0: a new thread's container never inherits a call context.
const uint32_t OOPPSessionContext::KEY = bt::Context::allocateKey(0);

OOPPSessionContext::OOPPSessionContext() = default;

OOPPSessionContext::~OOPPSessionContext() = default;

bexl::mem::RcoRef<OOPPSessionContext> OOPPSessionContext::instance()
{
    const bexl::mem::RcoRef<bt::ContainerContext> container = bt::ContainerContext::current();
    const bt::ContainerContext::ContentRef& found = container->find(KEY);
    if (!!found)
        return bexl::mem::RcoRef<OOPPSessionContext>::cast(found);
    bexl::mem::RcoRef<OOPPSessionContext> made(new OOPPSessionContext);
    container->add(bt::ContainerContext::ContentRef(made.get()), KEY);
    return made;
}

void OOPPSessionContext::removeInstance()
{
    bt::ContainerContext::current()->remove(KEY);
}

void OOPPSessionContext::setSessionProxy(const SessionProxyRef& proxy)
{
    sessionProxy = proxy;
}

SessionProxyRef OOPPSessionContext::getSessionProxy() const
{
    return sessionProxy;
}

uint32_t OOPPSessionContext::key() const
{
    return KEY;
}

}  // namespace com::vantor::pelk::tirsa::oopp
