// IWexaGetQualifierOperation: the view the operation handler has of a
// GetQualifier request. The definition handed in belongs to the server's
// qualifier table and is never freed by the operation. No data.
#ifndef IWEXA_GET_QUALIFIER_OPERATION_H
#define IWEXA_GET_QUALIFIER_OPERATION_H

#include "IWexaOperation.h"
#include "WXNString.h"

namespace qumo {
class IQualifierDef;
}

class IWexaGetQualifierOperation : public virtual IWexaOperation {
public:
    virtual WXNString getQualifierName() const = 0;
    virtual void setQualifierDef(const qumo::IQualifierDef* qualifierDef) = 0;
    ~IWexaGetQualifierOperation() override {}
};

#endif
