// tavra::vsxml::VSCAttributeImpl: one attribute of a vs-xml type
// (vsc:attribute).
#ifndef TAVRA_VSXML_VSCATTRIBUTEIMPL_H
#define TAVRA_VSXML_VSCATTRIBUTEIMPL_H

#include "QName.h"
#include "VSCAttribute.h"
#include "VSCElementImpl.h"

namespace tavra {
namespace vsxml {

class VSCAttributeImpl : public VSCAttribute {
public:
    VSCAttributeImpl(Factory& factory, const WXNSmrPtr<xml::QName>& qname);

    VSCElement& setElement(const WXNSmrPtr<xml::Element>& e) override { return vsxmlElement.setElement(e); }
    WXNSmrPtr<xml::Element> getElement() const override { return vsxmlElement.getElement(); }
    Factory& getFactory() const override { return vsxmlElement.getFactory(); }

    void setName(const std::string& name) override { _name = name; }
    void setType(const std::string& type) override { _type = type; }

private:
    VSCAttributeImpl(const VSCAttributeImpl&) = delete;
    VSCAttributeImpl& operator=(const VSCAttributeImpl&) = delete;

    VSCElementImpl vsxmlElement;
    std::string _name;
    std::string _type;
};

}  // namespace vsxml
}  // namespace tavra

#endif
