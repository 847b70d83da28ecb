// tavra::atom::AtomElement: what every Atom model object shares: the one
// element of the REST element model that it wraps, and the factory that made
// it (a plain reference; the factory must outlive the object).
#ifndef TAVRA_ATOM_ATOMELEMENT_H
#define TAVRA_ATOM_ATOMELEMENT_H

#include "Element.h"
#include "WXNSmrPtr.h"

namespace tavra {

class Factory;

namespace atom {

class AtomElement {
public:
    virtual ~AtomElement() {}

    virtual AtomElement& setElement(const WXNSmrPtr<xml::Element>& element) = 0;
    // Null while none is set.
    virtual WXNSmrPtr<xml::Element> getElement() const = 0;
    virtual Factory& getFactory() const = 0;
};

}  // namespace atom
}  // namespace tavra

#endif
