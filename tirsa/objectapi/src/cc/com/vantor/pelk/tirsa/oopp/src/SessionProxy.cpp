#include "com/vantor/pelk/tirsa/oopp/SessionProxy.h"

#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"

namespace com::vantor::pelk::tirsa::oopp {

SessionProxy::SessionProxy(const std::string& instanceId, const bexl::io::Properties& config,
                           const std::string& persistPath, const ClassDefVector& defs,
                           const OOPPSessionRef& s, bool transactions)
    : AnyClassDefSession(instanceId, instanceId, config, persistPath),
      classes(defs),
      oopp_session(s),
      transactionSupport(transactions)
{
}

SessionProxy::~SessionProxy() = default;

void SessionProxy::getClassDefs(ClassDefVector& classdefs) const
{
    classdefs.insert(classdefs.end(), classes.begin(), classes.end());
}

api::Transaction::ContextManager::TransactionRef SessionProxy::getTransaction(
    const api::Transaction::Argument& argument) const
{
    // An argument made from flags alone carries key 0: the default key.
    return api::Transaction::ContextManager::get(argument.getKey() != 0 ? argument.getKey()
                                                                         : api::Transaction::KEY);
}

void SessionProxy::setProperties(const std::string& instanceName, const api::PropertySet& properties)
{
    oopp_session->setProperties(instanceName, properties);
}

api::Value SessionProxy::invokeMethod(const api::ClassDef& cls, const std::string& instanceName,
                                      const std::string& method, api::ParameterSet& parameters)
{
    return oopp_session->invokeMethod(cls, instanceName, method, parameters);
}

const OOPPSessionRef& SessionProxy::getOOPPSession() const
{
    return oopp_session;
}

void SessionProxy::release()
{
    oopp_session.clear();
}

}  // namespace com::vantor::pelk::tirsa::oopp
