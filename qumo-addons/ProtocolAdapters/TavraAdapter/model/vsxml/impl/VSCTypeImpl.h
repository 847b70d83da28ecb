// tavra::vsxml::VSCTypeImpl: a vs-xml type (vsc:Type); attributes and
// relationships it adds hang under its element in call order.
#ifndef TAVRA_VSXML_VSCTYPEIMPL_H
#define TAVRA_VSXML_VSCTYPEIMPL_H

#include "QName.h"
#include "VSCElementImpl.h"
#include "VSCType.h"

namespace tavra {
namespace vsxml {

class VSCTypeImpl : public VSCType {
public:
    VSCTypeImpl(Factory& factory, const WXNSmrPtr<xml::QName>& qname);

    VSCElement& setElement(const WXNSmrPtr<xml::Element>& e) override { return vsxmlElement.setElement(e); }
    WXNSmrPtr<xml::Element> getElement() const override { return vsxmlElement.getElement(); }
    Factory& getFactory() const override { return vsxmlElement.getFactory(); }

    void setTypeName(const WXNSmrPtr<VSCTypeName>& typeName) override { m_typeName = typeName; }
    WXNSmrPtr<VSCTypeName> getTypeName() const override { return m_typeName; }
    WXNSmrPtr<VSCAttribute> addAttribute() override;
    std::list<WXNSmrPtr<VSCAttribute> > getAttributes() const override { return m_attributes; }
    WXNSmrPtr<VSCRelationship> addRelationship() override;
    std::list<WXNSmrPtr<VSCRelationship> > getRelationships() const override { return m_relationships; }

private:
    VSCTypeImpl(const VSCTypeImpl&) = delete;
    VSCTypeImpl& operator=(const VSCTypeImpl&) = delete;

    VSCElementImpl vsxmlElement;
    WXNSmrPtr<VSCTypeName> m_typeName;
    std::list<WXNSmrPtr<VSCAttribute> > m_attributes;
    std::list<WXNSmrPtr<VSCRelationship> > m_relationships;
};

}  // namespace vsxml
}  // namespace tavra

#endif
