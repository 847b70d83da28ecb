// tavra::vsxml::VSCElement: what every vs-xml type object shares: the
// element it wraps and the factory that made it (a plain reference; the
// factory must outlive the object).
#ifndef TAVRA_VSXML_VSCELEMENT_H
#define TAVRA_VSXML_VSCELEMENT_H

#include "Element.h"
#include "WXNSmrPtr.h"

namespace tavra {

class Factory;

namespace vsxml {

class VSCElement {
public:
    virtual ~VSCElement() {}

    virtual VSCElement& setElement(const WXNSmrPtr<xml::Element>& element) = 0;
    // Null while none is set.
    virtual WXNSmrPtr<xml::Element> getElement() const = 0;
    virtual Factory& getFactory() const = 0;
};

}  // namespace vsxml
}  // namespace tavra

#endif
