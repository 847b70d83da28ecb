// qumo::IQualified: the base of class metadata that carries qualifiers
// (classes, property and method definitions). The iterator references below
// own the iterator they hold; the elements they hand out belong to the
// metadata and live as long as it does.
//
// Metadata is built once by the class repository and then only read, by any
// number of threads.
#ifndef QUMO_IQUALIFIED_H
#define QUMO_IQUALIFIED_H

#include "CI_AutoPtr_U.h"
#include "Iterator.h"
#include "WXNString.h"

namespace qumo {

class IQualifier;
class IPropertyDef;
class IMethodDef;

typedef CI_AutoPtr_U<Iterator<WXNString> > StringIteratorRef;

}  // namespace qumo

typedef CI_AutoPtr_U<qumo::Iterator<const qumo::IQualifier&> > IQualifierIteratorRef;
typedef CI_AutoPtr_U<qumo::Iterator<const qumo::IPropertyDef&> > IPropertyDefIteratorRef;
typedef CI_AutoPtr_U<qumo::Iterator<const qumo::IMethodDef&> > IMethodDefIteratorRef;

namespace qumo {

class IQualified {
public:
    IQualified();
    virtual ~IQualified();

    // inherited: also the qualifiers that the element takes over from the
    // element it overrides in a base class.
    virtual StringIteratorRef getQualifierNames(bool inherited) const = 0;
    virtual IQualifierIteratorRef getQualifiers(bool inherited) const = 0;
    // Null when the element has no such qualifier; the caller does not own it.
    virtual const IQualifier* findQualifier(const WXNString& name, bool inherited) const = 0;

private:
    IQualified(const IQualified&);
    IQualified& operator=(const IQualified&);
};

}  // namespace qumo

#endif
