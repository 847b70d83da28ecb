// WexaEnumerateQualifiersOperationBase: the abstract base of the operation
// objects of EnumerateQualifiers. Its result is one list of qualifier
// definitions that the handler hands over at once; the list is shared, and
// the definitions belong to the server's qualifier table and are never
// freed through it. Status and error context are those of
// WexaOperationBase. Shared through WXNSmrPtr and never copied; the list is
// set and read on the request thread.
#ifndef WEXA_ENUMERATE_QUALIFIERS_OPERATION_BASE_H
#define WEXA_ENUMERATE_QUALIFIERS_OPERATION_BASE_H

#include "IWexaEnumerateQualifiersOperation.h"
#include "WexaOperationBase.h"

class WexaEnumerateQualifiersOperationBase : public IWexaEnumerateQualifiersOperation,
                                             public WexaOperationBase {
public:
    explicit WexaEnumerateQualifiersOperationBase(IWexaOperationHandlerContext* opHandlerContext);
    ~WexaEnumerateQualifiersOperationBase() override;

    void setQualifierList(QualifierList qualList) override;
    // Null until the handler has set it.
    virtual const QualifierList getQualifierList() const;

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

private:
    WexaEnumerateQualifiersOperationBase(const WexaEnumerateQualifiersOperationBase&) = delete;
    WexaEnumerateQualifiersOperationBase&
    operator=(const WexaEnumerateQualifiersOperationBase&) = delete;

    QualifierList _qualifierList;
};

#endif
