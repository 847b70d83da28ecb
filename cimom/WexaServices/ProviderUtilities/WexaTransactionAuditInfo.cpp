#include "WexaTransactionAuditInfo.h"

WexaTransactionAuditInfo::WexaTransactionAuditInfo(WXNString auditObject, WXNString auditOperation,
                                                   WXNString auditDescription)
    : _auditObject(auditObject), _auditOperation(auditOperation),
      _auditDescription(auditDescription), _isNonNative(false)
{
}

WexaTransactionAuditInfo::WexaTransactionAuditInfo(const AuditPropertyLists& propertyList)
    : _auditProperties(propertyList), _isNonNative(true)
{
}

WexaTransactionAuditInfo::WexaTransactionAuditInfo(const WexaTransactionAuditInfo& other)
    : _auditObject(other._auditObject), _auditOperation(other._auditOperation),
      _auditDescription(other._auditDescription), _auditResult(other._auditResult),
      _auditProperties(other._auditProperties), _isNonNative(other._isNonNative)
{
}

WexaTransactionAuditInfo& WexaTransactionAuditInfo::operator=(const WexaTransactionAuditInfo& other)
{
    if (this != &other) {
        _auditObject = other._auditObject;
        _auditOperation = other._auditOperation;
        _auditDescription = other._auditDescription;
        _auditResult = other._auditResult;
        _auditProperties = other._auditProperties;
        _isNonNative = other._isNonNative;
    }
    return *this;
}

WexaTransactionAuditInfo::~WexaTransactionAuditInfo() {}

const WXNString& WexaTransactionAuditInfo::getAuditObject() const
{
    return _auditObject;
}

const WXNString& WexaTransactionAuditInfo::getAuditOperation() const
{
    return _auditOperation;
}

const WXNString& WexaTransactionAuditInfo::getAuditDescription() const
{
    return _auditDescription;
}

const WXNString& WexaTransactionAuditInfo::getAuditResult() const
{
    return _auditResult;
}

WexaTransactionAuditInfo::AuditPropertyLists WexaTransactionAuditInfo::getAuditProperties() const
{
    return _auditProperties;
}

bool WexaTransactionAuditInfo::isNonNativeTransaction() const
{
    return _isNonNative;
}

void WexaTransactionAuditInfo::setAuditObject(WXNString auditObject)
{
    _auditObject = auditObject;
}

void WexaTransactionAuditInfo::setAuditOperation(WXNString auditOperation)
{
    _auditOperation = auditOperation;
}

void WexaTransactionAuditInfo::setAuditDescription(WXNString auditDescription)
{
    _auditDescription = auditDescription;
}

void WexaTransactionAuditInfo::setAuditResult(WXNString auditResult)
{
    _auditResult = auditResult;
}
