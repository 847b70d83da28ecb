#include "MultiResponseRefResolvingValueCollector.h"

#include <typeinfo>

#include "CIMOMException.h"
#include "CWexaValue.h"
#include "CollectorAccess.h"
#include "IWexaClass.h"
#include "IWexaGetInstanceOperation.h"
#include "IWexaNameSpacePath.h"
#include "IWexaType.h"
#include "LocalGetInstanceOperation.h"
#include "OperationHandlerSupport.h"

namespace qumo {

MultiResponseRefResolvingValueCollector::MultiResponseRefResolvingValueCollector(
    const WXNSmrPtr<IMultiResponse<WXNSmrPtr<IWexaValue> > >& response,
    const WXNSmrPtr<IWexaOperation>& op, IWexaOperationHandler& opHandler, IQumoServer* server)
    : response(response), _op(op), _opHandler(opHandler), _server(server)
{
}

MultiResponseRefResolvingValueCollector::~MultiResponseRefResolvingValueCollector() {}

// A resolved instance is checked in the namespace it was read from: an
// association may name an instance of another namespace (a profile in
// "interop" names the system it describes), and its class is known, and
// granted, only there. Embedded instances and classes are checked in the
// request's namespace.
void MultiResponseRefResolvingValueCollector::add(const WXNSmrPtr<IWexaValue>& value)
{
    if (value.IsNull())
        return;
    WXNSmrPtr<IWexaType> type = value->getType();
    if (type.IsNull())
        return;
    WXNSmrPtr<IWexaObject> instance;
    WXNString nameSpace = _op->getNameSpace();
    if (type->isReference()) {
        instance = _resolve(value->getReference(), nameSpace);
    } else if (type->isClass()) {
        WXNSmrPtr<IWexaClass> classDef = value->getClass();
        const WXNString name = classDef.IsNull() ? WXNString() : classDef->getName();
        if (CollectorAccess::classAllowed(*_server, _op, name))
            response->add(value, true);
        else
            CollectorAccess::logDenied(name);
        return;
    } else if (!type->isAtomic() && !type->isArray()) {
        instance = value->getObject();
        if (instance.IsNull())
            return;
        // An instance the provider gave as the object model's own value is
        // handed on as it came: a new value of it would say the same.
        const IWexaValue& given = *value;
        if (typeid(given) == typeid(CWexaValue) && type->isObject() && !type->isClass()) {
            if (_instanceAllowed(nameSpace, instance->getClassName()))
                response->add(value, true);
            return;
        }
    }
    if (instance.IsNull())
        return;
    if (_instanceAllowed(nameSpace, instance->getClassName()))
        response->add(WXNSmrPtr<IWexaValue>(new CWexaValue(instance)), true);
}

bool MultiResponseRefResolvingValueCollector::_instanceAllowed(const WXNString& nameSpace,
                                                               const WXNString& className)
{
    if (_haveLast && className == _lastClassName && nameSpace == _lastNameSpace)
        return _lastAllowed;
    _lastAllowed = CollectorAccess::classAllowed(*_server, _op, nameSpace, className);
    _lastNameSpace = nameSpace;
    _lastClassName = className;
    _haveLast = true;
    return _lastAllowed;
}

WXNSmrPtr<IWexaObject> MultiResponseRefResolvingValueCollector::_resolve(
    const WXNSmrPtr<IWexaInstanceName>& path, WXNString& nameSpace)
{
    if (path.IsNull())
        return WXNSmrPtr<IWexaObject>();
    WXNSmrPtr<IWexaNameSpacePath> nameSpacePath = path->getNameSpacePath();
    if (!nameSpacePath.IsNull()) {
        const WXNString named = nameSpacePath->getLocalNameSpacePath();
        if (!named.isNull())
            nameSpace = named;
    }
    OperationHandlerSupport::trace("add", "Creating GetInstance operation to resolve a reference");
    WXNSmrPtr<LocalGetInstanceOperation> local(new LocalGetInstanceOperation(
        nameSpace, path, _op->getAuthorization(), false, WXNSmrPtr<WXNValSlist<WXNString> >()));
    WXNSmrPtr<IWexaObject> instance;
    try {
        WXNSmrPtr<IWexaGetInstanceOperation> getInstance;
        ForceCopySmrPtr(getInstance, local);
        _opHandler.handleGetInstance(getInstance);
        instance = local->getInstance();
        local->signalProcessCompletion();
    } catch (const CIMOMException&) {
        // An unresolvable reference is left out; the GetInstance logged it.
    }
    return instance;
}

}  // namespace qumo
