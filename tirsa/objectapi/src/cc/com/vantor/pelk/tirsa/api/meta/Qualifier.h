// com::vantor::pelk::tirsa::api::meta::Qualifier: a qualifier in the chain of
// one class, property, method or parameter. Chains are kept in static
// storage by the code that made them; definitions borrow them.
#ifndef COM_VANTOR_PELK_TIRSA_API_META_QUALIFIER_H
#define COM_VANTOR_PELK_TIRSA_API_META_QUALIFIER_H

#include "com/vantor/pelk/tirsa/api/Qualifier.h"

namespace com::vantor::pelk::tirsa::api::meta {

class Qualifier : public api::Qualifier {
public:
    // An empty qualifier followed by nextInst.
    explicit Qualifier(const Qualifier* nextInst) : next(nextInst) {}
    Qualifier(const api::QualifierDef& qualDef, const Value& value,
              const Qualifier* nextInst = nullptr)
        : api::Qualifier(qualDef, value), next(nextInst)
    {
    }
    // A copy of qual followed by nextInst, or by qual's own successor when
    // nextInst is null.
    Qualifier(const Qualifier& qual, const Qualifier* nextInst)
        : api::Qualifier(qual), next(nextInst != nullptr ? nextInst : qual.next)
    {
    }
    Qualifier& operator=(const Qualifier&) = delete;

    const Qualifier* getNext() const { return next; }

private:
    const Qualifier* const next;
};

}  // namespace com::vantor::pelk::tirsa::api::meta

#endif
