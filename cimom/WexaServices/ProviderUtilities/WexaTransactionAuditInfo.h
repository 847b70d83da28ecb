// WexaTransactionAuditInfo: what a provider reports for the audit log about
// a change it made: texts (object, operation, description, result), or, for
// records built from the object layer's out-of-band data, lists of
// properties. A plain value; no lock.
#ifndef WEXA_TRANSACTION_AUDIT_INFO_H
#define WEXA_TRANSACTION_AUDIT_INFO_H

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "IWexaProperty.h"

class WexaTransactionAuditInfo {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > > >
        AuditPropertyLists;

    WexaTransactionAuditInfo(WXNString auditObject, WXNString auditOperation,
                             WXNString auditDescription);
    explicit WexaTransactionAuditInfo(const AuditPropertyLists& propertyList);
    WexaTransactionAuditInfo(const WexaTransactionAuditInfo& other);
    WexaTransactionAuditInfo& operator=(const WexaTransactionAuditInfo& other);
    ~WexaTransactionAuditInfo();

    const WXNString& getAuditObject() const;
    const WXNString& getAuditOperation() const;
    const WXNString& getAuditDescription() const;
    const WXNString& getAuditResult() const;
    AuditPropertyLists getAuditProperties() const;
    // True for a record built from property lists.
    bool isNonNativeTransaction() const;

    void setAuditObject(WXNString auditObject);
    void setAuditOperation(WXNString auditOperation);
    void setAuditDescription(WXNString auditDescription);
    void setAuditResult(WXNString auditResult);

private:
    WXNString _auditObject;
    WXNString _auditOperation;
    WXNString _auditDescription;
    WXNString _auditResult;
    AuditPropertyLists _auditProperties;
    bool _isNonNative;
};

#endif
