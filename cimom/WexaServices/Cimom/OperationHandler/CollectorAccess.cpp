#include "CollectorAccess.h"

#include "CQumoOperationHandler.h"
#include "IQumoServer.h"
#include "OperationHandlerSupport.h"

namespace qumo {

bool CollectorAccess::pathAllowed(IQumoServer& server, WXNSmrPtr<IWexaOperation>& operation,
                                  const WXNSmrPtr<IWexaInstanceName>& path,
                                  const WXNString& className)
{
    if (server.checkRequestorAccess(path, operation->getAuthorization(), operation, true))
        return true;
    logDenied(className);
    return false;
}

bool CollectorAccess::classAllowed(IQumoServer& server, const WXNSmrPtr<IWexaOperation>& operation,
                                   const WXNString& className)
{
    return server.checkRequestorAccess(CQumoOperationHandler::authTypeClass,
                                       operation->getNameSpace(), className,
                                       operation->getOperationName(),
                                       operation->getAuthorization(), true);
}

bool CollectorAccess::checksAccess()
{
    return serverrules::authenticationEnabled(true);
}

void CollectorAccess::logDenied(const WXNString& className)
{
    OperationHandlerSupport::log("add", "Denied user access to class: " + className,
                                 WexaTraceLog::WEXA_INFORMATION);
}

}  // namespace qumo
