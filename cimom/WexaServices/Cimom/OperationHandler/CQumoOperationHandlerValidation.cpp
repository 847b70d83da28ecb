// Validation of a request's namespace and classes and the caller's access
// checks, before any provider is called.
#include "CQumoOperationHandler.h"

#include "IQumoServer.h"
#include "IWexaActualParameter.h"
#include "IWexaClass.h"
#include "IWexaInstanceName.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "KeyBindingCheck.h"
#include "OperationHandlerSupport.h"
#include "WexaProviderPluginManager.h"

void CQumoOperationHandler::_validateNameSpace(const WXNString& nameSpace) const
{
    if (!_server.isValidNameSpace(nameSpace))
        throw OperationHandlerSupport::error(moduleName, "Invalid namespace " + nameSpace, 3);
}

void CQumoOperationHandler::_validateClassName(const WXNString& nameSpace,
                                               const WXNString& className) const
{
    if (!_server.classExists(nameSpace, className))
        throw OperationHandlerSupport::error(
            moduleName, className + " is not a valid className for namespace " + nameSpace, 5);
}

void CQumoOperationHandler::_validateClassName(const WXNString& className) const
{
    WexaProviderPluginManager* manager = WexaProviderPluginManager::getWexaProviderPluginManager();
    WXNSmrPtr<WXNValSlist<WXNString> > names;
    if (manager != nullptr)
        names = manager->getNamespaceList();
    if (!names.IsNull()) {
        WXNValSlistIterator<WXNString> it(*names);
        while (it()) {
            if (_server.classExists(it.key(), className))
                return;
        }
    }
    throw OperationHandlerSupport::error(
        moduleName, className + " is not a valid className in any namespace", 5);
}

void CQumoOperationHandler::_authorize(const WXNString& authType,
                                       const WXNSmrPtr<IWexaOperation>& op) const
{
    if (!_server.checkRequestorAccess(authType, op->getNameSpace(), op->getClassName(),
                                      op->getOperationName(), op->getAuthorization(), true))
        throw OperationHandlerSupport::error(moduleName, "Access denied", 2);
}

bool CQumoOperationHandler::_checkRequestorAccess(WXNString authType,
                                                  const WXNSmrPtr<IWexaOperation>& op,
                                                  bool bCIMRequest) const
{
    return _server.checkRequestorAccess(authType, op->getNameSpace(), op->getClassName(),
                                        op->getOperationName(), op->getAuthorization(),
                                        bCIMRequest);
}

namespace {

// The class whose property names a name's keys are checked against: one
// the repository describes with its properties, else none.
KeyBindingCheck::ClassLookup describedClasses(const qumo::IQumoServer& server)
{
    return [&server](const WXNString& nameSpace, const WXNString& className) {
        WXNSmrPtr<IWexaClass> cls;
        try {
            cls = server.getClass(nameSpace, className);
        } catch (const WexaBaseException&) {
            // A class the repository does not know: its keys are the
            // provider's to judge.
            return WXNSmrPtr<IWexaClass>();
        }
        return cls.IsNull() || !cls->hasFullMetadata() ? WXNSmrPtr<IWexaClass>() : cls;
    };
}

}  // namespace

void CQumoOperationHandler::_validateKeys(const WXNString& nameSpace,
                                          const WXNSmrPtr<IWexaInstanceName>& name,
                                          const WXNString& where) const
{
    if (name.IsNull())
        return;
    const char* kind = nullptr;
    const WXNString fault = KeyBindingCheck::fault(*name, nameSpace, describedClasses(_server), &kind);
    if (fault.length() > 0)
        throw WexaBaseException(kind == nullptr ? "" : kind, where, "", fault, 4);
}

void CQumoOperationHandler::_validateParameterKeys(
    const WXNString& nameSpace,
    const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > >& parameters,
    const WXNString& where) const
{
    if (parameters.IsNull())
        return;
    const KeyBindingCheck::ClassLookup lookup = describedClasses(_server);
    const auto check = [&](const WXNString& parameter, const WXNSmrPtr<IWexaValue>& value) {
        if (value.IsNull() || !value->isAssigned())
            return;
        const WXNSmrPtr<IWexaInstanceName> name = value->getReference();
        if (name.IsNull())
            return;
        const WXNString fault = KeyBindingCheck::fault(*name, nameSpace, lookup);
        if (fault.length() > 0)
            throw OperationHandlerSupport::error(where, fault + " in the parameter " + parameter, 4);
    };
    WXNValSlistIterator<WXNSmrPtr<IWexaActualParameter> > it(*parameters);
    while (it()) {
        const WXNSmrPtr<IWexaActualParameter>& parameter = it.key();
        const WXNSmrPtr<IWexaValue> value = parameter.IsNull() ? WXNSmrPtr<IWexaValue>() : parameter->getValue();
        const WXNSmrPtr<IWexaType> type = value.IsNull() ? WXNSmrPtr<IWexaType>() : value->getType();
        if (type.IsNull() || !type->isReference())
            continue;
        if (!type->isArray()) {
            check(parameter->getName(), value);
            continue;
        }
        const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > elements =
            value->isAssigned() ? value->getArray() : WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > >();
        if (elements.IsNull())
            continue;
        WXNValSlistIterator<WXNSmrPtr<IWexaValue> > element(*elements);
        while (element())
            check(parameter->getName(), element.key());
    }
}
