#include "QueryInstanceSource.h"

#include "IQumoServer.h"
#include "IWexaEnumerateInstancesOperation.h"
#include "LocalEnumerateInstancesOperation.h"
#include "WXNQL_Exception.h"

QueryInstanceSource::QueryInstanceSource(qumo::IQumoServer& server, IWexaOperationHandler& handler,
                                         const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : _server(server), _handler(handler), _token(token)
{
}

QueryInstanceSource::~QueryInstanceSource() {}

WXNSmrPtr<IWexaClass> QueryInstanceSource::getClass(const WXNString& nameSpace,
                                                    const WXNString& className)
{
    try {
        return _server.getClass(nameSpace, className);
    } catch (const WexaBaseException&) {
        // Unknown namespace or class: the statement names no class.
        return WXNSmrPtr<IWexaClass>();
    }
}

WXNQL_InstanceSource::InstanceList QueryInstanceSource::enumerateInstances(
    const WXNString& nameSpace, const WXNString& className)
{
    // Unbounded, with every property: the condition may read any of them.
    WXNSmrPtr<qumo::LocalEnumerateInstancesOperation> op(new qumo::LocalEnumerateInstancesOperation(
        nameSpace, className, _token, 0, true, false, WXNSmrPtr<WXNValSlist<WXNString> >()));
    WXNSmrPtr<IWexaEnumerateInstancesOperation> typed;
    CopySmrPtr(typed, op);
    _handler.handleEnumerateInstances(typed);
    InstanceList instances(new WXNValSlist<WXNSmrPtr<IWexaObject> >());
    while (op->hasNext())
        instances->append(op->next());
    op->signalProcessCompletion();
    WXNSmrPtr<WexaBaseException> error = op->getErrorContext();
    if (!error.IsNull() && error->getCode() != 0)
        throw WXNQL_Exception("QueryInstanceSource", error->getMessage(), WXNQL_Exception::FETCH,
                              error->getCode());
    return instances;
}
