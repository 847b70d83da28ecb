#include "SetupWebProviderTransaction.h"

SetupWebProviderTransaction::SetupWebProviderTransaction(const WXNSmrPtr<WexaTransactionInfo>& info)
    : _wexaTransactionInfo(info)
{
}

SetupWebProviderTransaction::~SetupWebProviderTransaction() {}

WXNSmrPtr<WexaTransactionInfo> SetupWebProviderTransaction::getTransactionInfo()
{
    return _wexaTransactionInfo;
}
