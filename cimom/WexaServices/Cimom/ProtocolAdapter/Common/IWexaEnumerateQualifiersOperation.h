// IWexaEnumerateQualifiersOperation: the view the operation handler has of
// an EnumerateQualifiers request; its result is one list handed over at
// once. The definitions in the list belong to the server's qualifier table
// and are never freed through it. No data.
#ifndef IWEXA_ENUMERATE_QUALIFIERS_OPERATION_H
#define IWEXA_ENUMERATE_QUALIFIERS_OPERATION_H

#include <list>

#include "IWexaOperation.h"
#include "WXNSmrPtr.h"

namespace qumo {
class IQualifierDef;
}

class IWexaEnumerateQualifiersOperation : public virtual IWexaOperation {
public:
    typedef WXNSmrPtr<std::list<const qumo::IQualifierDef*> > QualifierList;

    virtual void setQualifierList(QualifierList qualifierList) = 0;
    ~IWexaEnumerateQualifiersOperation() override {}
};

#endif
