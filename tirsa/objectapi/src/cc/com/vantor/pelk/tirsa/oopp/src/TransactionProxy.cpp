#include "com/vantor/pelk/tirsa/oopp/TransactionProxy.h"

namespace com::vantor::pelk::tirsa::oopp {

const uint32_t TransactionProxy::KEY = api::Transaction::ContextManager::allocateKey();

TransactionProxy::TransactionProxy(const api::SessionRef& session, const Argument& argument)
    : api::Transaction(session, argument)
{
}

TransactionProxy::~TransactionProxy() = default;

uint32_t TransactionProxy::key() const
{
    return KEY;
}

std::string TransactionProxy::name() const
{
    return "OOPP::TransactionProxy";
}

// The host's provider runs each request in a transaction of its own, made
// from the request operation this one carries.
void TransactionProxy::start2() {}

void TransactionProxy::end2() {}

}  // namespace com::vantor::pelk::tirsa::oopp
