// tavra::atom::TextConstructImpl: a title or summary; the factory sets its
// type right after construction.
#ifndef TAVRA_ATOM_TEXTCONSTRUCTIMPL_H
#define TAVRA_ATOM_TEXTCONSTRUCTIMPL_H

#include "AtomElementImpl.h"
#include "QName.h"
#include "TextConstruct.h"

namespace tavra {
namespace atom {

class TextConstructImpl : public TextConstruct {
public:
    TextConstructImpl(Factory& factory, const WXNSmrPtr<xml::QName>& qname);

    AtomElement& setElement(const WXNSmrPtr<xml::Element>& e) override { return atomElement.setElement(e); }
    WXNSmrPtr<xml::Element> getElement() const override { return atomElement.getElement(); }
    Factory& getFactory() const override { return atomElement.getFactory(); }

    Type getType() const override { return type; }
    void setType(Type t) override { type = t; }
    std::string getValue() const override { return value; }
    void setValue(const std::string& v) override { value = v; }

private:
    TextConstructImpl(const TextConstructImpl&) = delete;
    TextConstructImpl& operator=(const TextConstructImpl&) = delete;

    AtomElementImpl atomElement;
    Type type;
    std::string value;
};

}  // namespace atom
}  // namespace tavra

#endif
