// tavra::vsxml::VSCElementImpl: the element holder embedded first in every
// vs-xml model implementation: the factory (not owned) and the element.
#ifndef TAVRA_VSXML_VSCELEMENTIMPL_H
#define TAVRA_VSXML_VSCELEMENTIMPL_H

#include "VSCElement.h"

namespace tavra {
namespace vsxml {

class VSCElementImpl : public VSCElement {
public:
    explicit VSCElementImpl(Factory& factory) : factory(factory) {}

    VSCElement& setElement(const WXNSmrPtr<xml::Element>& e) override {
        element = e;
        return *this;
    }
    WXNSmrPtr<xml::Element> getElement() const override { return element; }
    Factory& getFactory() const override { return factory; }

private:
    VSCElementImpl(const VSCElementImpl&) = delete;
    VSCElementImpl& operator=(const VSCElementImpl&) = delete;

    Factory& factory;
    WXNSmrPtr<xml::Element> element;
};

}  // namespace vsxml
}  // namespace tavra

#endif
