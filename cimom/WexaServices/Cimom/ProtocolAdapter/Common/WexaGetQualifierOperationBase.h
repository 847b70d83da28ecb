// WexaGetQualifierOperationBase: the abstract base of the operation objects
// of GetQualifier: a qualifier name in, its definition out. The definition
// belongs to the server's qualifier table; the operation never frees it, and
// the handler leaves it null when no definition has the name. The adapter's
// class supplies isValid and writeResponse; callHandler hands the operation
// to the handler's handleGetQualifier. Shared through WXNSmrPtr and never
// copied; no locking: inputs are set before process, results by the handler
// before writeResponse reads them.
#ifndef WEXA_GET_QUALIFIER_OPERATION_BASE_H
#define WEXA_GET_QUALIFIER_OPERATION_BASE_H

#include "IQualifierDef.h"
#include "IWexaGetQualifierOperation.h"
#include "WexaOperationBase.h"

class WexaGetQualifierOperationBase : public IWexaGetQualifierOperation, public WexaOperationBase {
public:
    explicit WexaGetQualifierOperationBase(IWexaOperationHandlerContext* opHandlerContext);
    ~WexaGetQualifierOperationBase() override;

    WXNString getQualifierName() const override;
    void setQualifierDef(const qumo::IQualifierDef* value) override;

    virtual void setQualifierName(WXNString value);
    virtual const qumo::IQualifierDef* getQualifierDef() const;

protected:
    void callHandler(const WXNSmrPtr<WexaOperationBase>& opBase) override;

    WXNString _qualifierName;
    const qumo::IQualifierDef* _qualifierDef;

private:
    WexaGetQualifierOperationBase(const WexaGetQualifierOperationBase&) = delete;
    WexaGetQualifierOperationBase& operator=(const WexaGetQualifierOperationBase&) = delete;
};

#endif
