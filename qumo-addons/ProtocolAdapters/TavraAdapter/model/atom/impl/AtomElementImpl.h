// tavra::atom::AtomElementImpl: the element holder embedded first in every
// Atom model implementation: the factory (not owned) and the wrapped element.
#ifndef TAVRA_ATOM_ATOMELEMENTIMPL_H
#define TAVRA_ATOM_ATOMELEMENTIMPL_H

#include "AtomElement.h"

namespace tavra {
namespace atom {

class AtomElementImpl : public AtomElement {
public:
    explicit AtomElementImpl(Factory& factory) : factory(factory) {}

    AtomElement& setElement(const WXNSmrPtr<xml::Element>& e) override {
        element = e;
        return *this;
    }
    WXNSmrPtr<xml::Element> getElement() const override { return element; }
    Factory& getFactory() const override { return factory; }

private:
    AtomElementImpl(const AtomElementImpl&) = delete;
    AtomElementImpl& operator=(const AtomElementImpl&) = delete;

    Factory& factory;
    WXNSmrPtr<xml::Element> element;
};

}  // namespace atom
}  // namespace tavra

#endif
