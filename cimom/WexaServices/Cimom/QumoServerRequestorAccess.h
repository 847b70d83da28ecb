// The server object's requestor access checks (qumo::IQumoServer): the
// switch of the security settings, the resource names, the leaf-class rule
// and what a missing token or authenticator means around the security
// plug-in's authenticator, which decides. Settings are read on every call;
// nothing is locked or kept. Included by IQumoServer.h.
#ifndef QUMO_SERVER_REQUESTOR_ACCESS_H
#define QUMO_SERVER_REQUESTOR_ACCESS_H

#include "IQumoServer.h"

#include "IWexaOperation.h"
#include "WexaProviderClassList.h"
#include "WexaProviderList.h"
#include "WexaProviderPluginManager.h"

namespace qumo {
namespace serverrules {

inline bool authenticationEnabled(bool bCIMRequest)
{
    QumoSecurityHelper* helper = QumoSecurityHelper::getInstance();
    return bCIMRequest ? helper->isCIMRequestAuthenticationEnabled()
                       : helper->isNonCIMRequestAuthenticationEnabled();
}

// A log that cannot be written must not turn a refusal into an error.
inline void securityLog(const WXNString& source, const WXNString& text,
                        WexaTraceLog::Verbosity verbosity)
{
    try {
        QumoSecurityHelper::log(source, text, WexaTraceLog::WEXA_WARNING, verbosity);
    } catch (...) {
    }
}

inline bool refuseNullToken()
{
    securityLog("CIMOM", "Null security token. Access denied.", WexaTraceLog::WEXA_DEBUG_HIGH);
    return false;
}

inline void logSecurityException(const security::SecurityException& e)
{
    securityLog("QUMO", e.getMessage(), WexaTraceLog::WEXA_DEBUG_LOW);
}

}  // namespace serverrules

inline WXNSmrPtr<security::IAuthenticator> IQumoServer::getAuthenticator() const
{
    WXNSmrPtr<security::ISecurityManager> manager =
        security::QumoSecurityManager::getSecurityManager();
    return manager.IsNull() ? WXNSmrPtr<security::IAuthenticator>() : manager->getAuthenticator();
}

inline bool IQumoServer::checkRequestorAccess(const WXNString& authType,
                                              const WXNString& nameSpace,
                                              const WXNString& className, const WXNString& opName,
                                              const SecurityToken& securityToken,
                                              bool bCIMRequest) const
{
    if (!serverrules::authenticationEnabled(bCIMRequest))
        return true;
    WXNString resource = className;
    if (authType.equalsIgnoreCase("method")) {
        resource += ".";
        resource += opName;
    }
    if (securityToken.IsNull())
        return serverrules::refuseNullToken();
    WXNSmrPtr<security::IAuthenticator> authenticator = getAuthenticator();
    if (authenticator.IsNull())
        return false;
    try {
        return authenticator->authorize(nameSpace, resource, authType, *securityToken);
    } catch (const security::SecurityException& e) {
        serverrules::logSecurityException(e);
        return false;
    }
}

inline bool IQumoServer::checkRequestorAccess(const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                              const SecurityToken& securityToken,
                                              WXNSmrPtr<IWexaOperation>& operation,
                                              bool bCIMRequest) const
{
    if (!serverrules::authenticationEnabled(bCIMRequest))
        return true;
    if (securityToken.IsNull())
        return serverrules::refuseNullToken();
    WXNSmrPtr<security::IAuthenticator> authenticator = getAuthenticator();
    if (authenticator.IsNull())
        return false;
    try {
        return authenticator->authorize(instanceName, securityToken, operation);
    } catch (const security::SecurityException& e) {
        serverrules::logSecurityException(e);
        return false;
    }
}

inline bool IQumoServer::authorize(const WXNString& authType,
                                   const WXNSmrPtr<IWexaOperation>& operation,
                                   bool bCIMRequest) const
{
    bool leafClasses = true;
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    if (settings != nullptr)
        settings->getBool("QUMO", "AuthorizeLeafClass", leafClasses);
    return leafClasses ? _checkRequestorAccessToConcreteClass(authType, operation, bCIMRequest)
                       : _checkRequestorAccess(authType, operation, bCIMRequest);
}

inline bool IQumoServer::_checkRequestorAccess(const WXNString& authType,
                                               const WXNSmrPtr<IWexaOperation>& operation,
                                               bool bCIMRequest) const
{
    return checkRequestorAccess(authType, operation->getNameSpace(), operation->getClassName(),
                                operation->getOperationName(), operation->getAuthorization(),
                                bCIMRequest);
}

inline bool IQumoServer::_checkRequestorAccessToConcreteClass(
    const WXNString& authType, const WXNSmrPtr<IWexaOperation>& operation,
    bool bCIMRequest) const
{
    if (!serverrules::authenticationEnabled(bCIMRequest))
        return true;
    const SecurityToken token = operation->getAuthorization();
    const WXNString opName = operation->getOperationName();
    const WXNString className = operation->getClassName();
    const WXNString nameSpace = operation->getNameSpace();
    WexaProviderPluginManager* manager = WexaProviderPluginManager::getWexaProviderPluginManager();
    if (manager == nullptr)
        return false;
    WXNSmrPtr<WexaProviderClassList> leaves = manager->findLeafClassList(nameSpace, className);
    bool granted = true;
    if (leaves.IsNull())
        return granted;
    WXNValMapIterator<WXNString, WXNSmrPtr<WexaProviderList> > it(leaves->getClassList());
    while (granted && it()) {
        granted = checkRequestorAccess(authType, nameSpace, it.value()->getClassName(), opName,
                                       token, bCIMRequest);
    }
    return granted;
}

}  // namespace qumo

#endif
