// tavra::vsxml::VSCRelationshipImpl: one relationship of a vs-xml type
// (vsc:relationship).
#ifndef TAVRA_VSXML_VSCRELATIONSHIPIMPL_H
#define TAVRA_VSXML_VSCRELATIONSHIPIMPL_H

#include "QName.h"
#include "VSCElementImpl.h"
#include "VSCRelationship.h"

namespace tavra {
namespace vsxml {

class VSCRelationshipImpl : public VSCRelationship {
public:
    VSCRelationshipImpl(Factory& factory, const WXNSmrPtr<xml::QName>& qname);

    VSCElement& setElement(const WXNSmrPtr<xml::Element>& e) override { return vsxmlElement.setElement(e); }
    WXNSmrPtr<xml::Element> getElement() const override { return vsxmlElement.getElement(); }
    Factory& getFactory() const override { return vsxmlElement.getFactory(); }

    void setName(const std::string& name) override { _name = name; }
    void setType(const std::string& type) override { _type = type; }
    void setRelType(const std::string& relType) override { _relType = relType; }
    void setDescription(const std::string& description) override { _description = description; }

private:
    VSCRelationshipImpl(const VSCRelationshipImpl&) = delete;
    VSCRelationshipImpl& operator=(const VSCRelationshipImpl&) = delete;

    VSCElementImpl vsxmlElement;
    std::string _name;
    std::string _type;
    std::string _relType;
    std::string _description;
};

}  // namespace vsxml
}  // namespace tavra

#endif
