#include "CollectionAccessRule.h"

#include "IQumoServer.h"
#include "IWexaOperation.h"
#include "QumoConfigManager.h"
#include "WexaProviderAuthorization.h"
#include "WexaTransactionInfo.h"

namespace qumo {
namespace isubp {

const char* const CollectionAccessRule::CreateOperation = "CreateInstance";
const char* const CollectionAccessRule::DeleteOperation = "DeleteInstance";

bool CollectionAccessRule::clientCollectionsAllowed()
{
    bool allowed = false;
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    if (settings == nullptr ||
        !settings->getBool("Indication", "AllowClientFilterCollection", allowed))
        return false;
    return allowed;
}

bool CollectionAccessRule::isServerCall(const WXNSmrPtr<IWexaTransaction>& transaction)
{
    if (transaction.IsNull())
        return false;
    WXNSmrPtr<WexaTransactionInfo> info = transaction->getTransactionInfo();
    return !info.IsNull() && info->getOperation().IsNull();
}

bool CollectionAccessRule::allows(const WXNSmrPtr<IWexaTransaction>& transaction,
                                  const WXNString& className, const char* operation,
                                  bool settingApplies, const qumo::IQumoServer& server)
{
    if (isServerCall(transaction))
        return true;
    if (settingApplies && clientCollectionsAllowed())
        return true;
    qumo::IQumoServer::SecurityToken token;
    WXNSmrPtr<WexaTransactionInfo> info;
    if (!transaction.IsNull())
        info = transaction->getTransactionInfo();
    if (!info.IsNull()) {
        WXNSmrPtr<WexaProviderAuthorization> authorization = info->getProviderAuthorization();
        if (!authorization.IsNull())
            token = authorization->getSecurityToken();
    }
    return server.checkRequestorAccess(WXNString("method"), WXNString("interop"), className,
                                       WXNString(operation), token, true);
}

}  // namespace isubp
}  // namespace qumo
