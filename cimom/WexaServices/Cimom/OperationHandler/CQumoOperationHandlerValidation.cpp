// Validation of a request's namespace and classes and the caller's access
// checks, before any provider is called.
#include "CQumoOperationHandler.h"

#include "IQumoServer.h"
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
