// tavra::vsxml::VSCTypeNameImpl: a vs-xml type name (vsc:typeName).
#ifndef TAVRA_VSXML_VSCTYPENAMEIMPL_H
#define TAVRA_VSXML_VSCTYPENAMEIMPL_H

#include "QName.h"
#include "VSCElementImpl.h"
#include "VSCTypeName.h"

namespace tavra {
namespace vsxml {

class VSCTypeNameImpl : public VSCTypeName {
public:
    VSCTypeNameImpl(Factory& factory, const WXNSmrPtr<xml::QName>& qname);

    VSCElement& setElement(const WXNSmrPtr<xml::Element>& e) override { return vsxmlElement.setElement(e); }
    WXNSmrPtr<xml::Element> getElement() const override { return vsxmlElement.getElement(); }
    Factory& getFactory() const override { return vsxmlElement.getFactory(); }

    void setName(const std::string& name) override { _name = name; }
    std::string getName() override { return _name; }
    void setNamespace(const std::string& ns) override { _namespace = ns; }

private:
    VSCTypeNameImpl(const VSCTypeNameImpl&) = delete;
    VSCTypeNameImpl& operator=(const VSCTypeNameImpl&) = delete;

    VSCElementImpl vsxmlElement;
    std::string _name;
    std::string _namespace;
};

}  // namespace vsxml
}  // namespace tavra

#endif
