// qumo::isubp::IndicationSubscriptionProviderTransaction: the transaction of
// one call into the indication subscription provider. It shares the
// request's record and says which part of the provider lock the call holds,
// so that the end of the call releases exactly that.
//
// Shared through WXNSmrPtr by the server for the length of the call; one
// call's thread uses it, no lock.
#ifndef QUMO_ISUBP_INDICATION_SUBSCRIPTION_PROVIDER_TRANSACTION_H
#define QUMO_ISUBP_INDICATION_SUBSCRIPTION_PROVIDER_TRANSACTION_H

#include "IWexaTransaction.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WexaTransactionAuditInfo.h"
#include "WexaTransactionInfo.h"

namespace qumo {
namespace isubp {

class IndicationSubscriptionProviderTransaction : public IWexaTransaction {
public:
    // LOCK_TYPE_REENTERED: a call on the thread that holds the write lock,
    // let in again without taking anything.
    enum LOCK_TYPE {
        LOCK_TYPE_INVALID = 0,
        LOCK_TYPE_READER = 1,
        LOCK_TYPE_WRITER = 2,
        LOCK_TYPE_REENTERED = 3
    };

    explicit IndicationSubscriptionProviderTransaction(
        const WXNSmrPtr<WexaTransactionInfo>& transactionInfo);
    ~IndicationSubscriptionProviderTransaction() override;

    WXNSmrPtr<WexaTransactionAuditInfo> getAuditInfo() override;
    WXNSmrPtr<WexaTransactionInfo> getTransactionInfo() override;

    LOCK_TYPE getLockType() const { return _lockType; }
    void setLockType(LOCK_TYPE lockType) { _lockType = lockType; }
    WXNString& getMethodName() { return _methodName; }
    void setMethodName(const WXNString& methodName) { _methodName = methodName; }
    WXNString& getAuditDescription() { return _auditDescription; }
    // Appends the text and a line feed; a null text adds nothing.
    void setAuditDescription(const WXNString& description);
    void setAuditInfo(WXNSmrPtr<WexaTransactionAuditInfo> auditInfo);

private:
    IndicationSubscriptionProviderTransaction(const IndicationSubscriptionProviderTransaction&) =
        delete;
    IndicationSubscriptionProviderTransaction& operator=(
        const IndicationSubscriptionProviderTransaction&) = delete;

    WXNSmrPtr<WexaTransactionAuditInfo> _directoryAuditInfo;
    WXNString _auditDescription;
    LOCK_TYPE _lockType;
    WXNString _methodName;
    WXNSmrPtr<WexaTransactionInfo> _trans;
};

}  // namespace isubp
}  // namespace qumo

#endif
