// SetupWebProviderTransaction: the transaction of one web request on the
// setup web provider; it keeps the record the server built for the
// request (the caller's authorization with its security token, the
// provider as class, the request URI as method, the time-out).
#ifndef SETUP_WEB_PROVIDER_TRANSACTION_H
#define SETUP_WEB_PROVIDER_TRANSACTION_H

#include "IWexaTransaction.h"
#include "WXNSmrPtr.h"
#include "WexaTransactionInfo.h"

class SetupWebProviderTransaction : public IWexaTransaction {
public:
    explicit SetupWebProviderTransaction(const WXNSmrPtr<WexaTransactionInfo>& info);
    ~SetupWebProviderTransaction() override;

    WXNSmrPtr<WexaTransactionInfo> getTransactionInfo() override;

private:
    WXNSmrPtr<WexaTransactionInfo> _wexaTransactionInfo;
};

#endif
