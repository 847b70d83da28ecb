#include "IndicationSubscriptionProviderTransaction.h"

namespace qumo {
namespace isubp {

IndicationSubscriptionProviderTransaction::IndicationSubscriptionProviderTransaction(
    const WXNSmrPtr<WexaTransactionInfo>& transactionInfo)
    : _lockType(LOCK_TYPE_INVALID), _trans(transactionInfo)
{
}

IndicationSubscriptionProviderTransaction::~IndicationSubscriptionProviderTransaction() {}

WXNSmrPtr<WexaTransactionAuditInfo> IndicationSubscriptionProviderTransaction::getAuditInfo()
{
    return _directoryAuditInfo;
}

WXNSmrPtr<WexaTransactionInfo> IndicationSubscriptionProviderTransaction::getTransactionInfo()
{
    return _trans;
}

void IndicationSubscriptionProviderTransaction::setAuditDescription(const WXNString& description)
{
    if (description.isNull())
        return;
    _auditDescription += description;
    _auditDescription += "\n";
}

void IndicationSubscriptionProviderTransaction::setAuditInfo(
    WXNSmrPtr<WexaTransactionAuditInfo> auditInfo)
{
    _directoryAuditInfo = auditInfo;
}

}  // namespace isubp
}  // namespace qumo
