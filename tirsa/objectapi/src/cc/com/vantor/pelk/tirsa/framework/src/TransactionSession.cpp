#include "com/vantor/pelk/tirsa/framework/TransactionSession.h"

#include "com/vantor/pelk/tirsa/api/Transaction.h"
#include "com/vantor/pelk/tirsa/framework/AutoTransactionIterator.h"
#include "com/vantor/pelk/tirsa/framework/OperationFactory.h"

namespace com::vantor::pelk::tirsa::framework {

const char* const TransactionSession::CLASS_NAME = "TransactionSession";

namespace {

typedef api::Transaction Txn;

Txn::Argument pluginArgument(const OperationFactory::OperationRef& operation)
{
    return Txn::Argument(0, Txn::Flag_CalledByPlugin, operation);
}

}  // namespace

TransactionSession::TransactionSession(const std::string& instName, const std::string& sessionId,
                                       const bexl::io::Properties& configData,
                                       const std::string& persistPath)
    : api::base::StaticClassDefSession(instName, sessionId, configData, persistPath)
{
}

TransactionSession::~TransactionSession() {}

bool TransactionSession::calledByClient() const
{
    // Only looked at: neither started nor ended here.
    const Txn::TransactionRef current = getTransaction(Txn::Argument(0, Txn::Flag_Get));
    return current && (current->getFlag() & Txn::Flag_CalledByClient) != 0;
}

api::Session::InstanceIteratorRef TransactionSession::getInstances(
    const api::ClassDef& classDef, const api::PropertySet& constraints) const
{
    Txn::Auto scope(
        getTransaction(pluginArgument(OperationFactory::createEnumerateInstancesOperation(classDef))));
    return AnyClassDefSession::getInstances(classDef, constraints);
}

api::InstanceRef TransactionSession::findInstance(const std::string& name,
                                                  const api::PropertySet& constraints) const
{
    Txn::Auto scope(getTransaction(pluginArgument(OperationFactory::createGetInstanceOperation(name))));
    return AnyClassDefSession::findInstance(name, constraints);
}

api::InstanceRef TransactionSession::createInstance(const std::string& name,
                                                    const api::PropertySet& constraints)
{
    Txn::Auto scope(
        getTransaction(pluginArgument(OperationFactory::createCreateInstanceOperation(name))));
    return AnyClassDefSession::createInstance(name, constraints);
}

api::InstanceRef TransactionSession::createInstance(const api::ClassDef& classDef,
                                                    const api::PropertySet& properties,
                                                    const api::PropertySet& constraints)
{
    Txn::Auto scope(
        getTransaction(pluginArgument(OperationFactory::createCreateInstanceOperation(classDef))));
    return AnyClassDefSession::createInstance(classDef, properties, constraints);
}

void TransactionSession::deleteInstance(const std::string& name)
{
    Txn::Auto scope(
        getTransaction(pluginArgument(OperationFactory::createDeleteInstanceOperation(name))));
    AnyClassDefSession::deleteInstance(name);
}

api::Session::InstanceIteratorRef TransactionSession::getAssociators(
    const api::ConstInstanceRef& instance, const api::ClassDef& assocClass,
    const api::ClassDef& resultClass, const std::string& roleName,
    const std::string& resultRoleName, const api::PropertySet& constraints) const
{
    const bool client = calledByClient();
    InstanceIteratorRef found = AnyClassDefSession::getAssociators(
        instance, assocClass, resultClass, roleName, resultRoleName, constraints);
    if (!client)
        return found;
    return AutoTransactionIterator::getAutoTransactionIterator(
        found, AutoTransactionIterator::ConstOperationRef());
}

api::Session::InstanceIteratorRef TransactionSession::getReferences(
    const api::ConstInstanceRef& instance, const api::ClassDef& remoteClass,
    const api::ClassDef& resultClass, const std::string& roleName,
    const api::PropertySet& constraints) const
{
    const bool client = calledByClient();
    InstanceIteratorRef found = AnyClassDefSession::getReferences(instance, remoteClass,
                                                                  resultClass, roleName, constraints);
    if (!client)
        return found;
    return AutoTransactionIterator::getAutoTransactionIterator(
        found, AutoTransactionIterator::ConstOperationRef());
}

}  // namespace com::vantor::pelk::tirsa::framework
