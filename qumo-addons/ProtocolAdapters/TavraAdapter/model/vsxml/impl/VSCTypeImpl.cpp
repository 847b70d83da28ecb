#include "VSCTypeImpl.h"

#include "Factory.h"

namespace tavra {
namespace vsxml {

VSCTypeImpl::VSCTypeImpl(Factory& factory, const WXNSmrPtr<xml::QName>& qname) : vsxmlElement(factory) {
    vsxmlElement.setElement(factory.newElement(qname));
}

WXNSmrPtr<VSCAttribute> VSCTypeImpl::addAttribute() {
    WXNSmrPtr<VSCAttribute> attribute = getFactory().newVSCAttribute(getElement());
    m_attributes.push_back(attribute);
    return attribute;
}

WXNSmrPtr<VSCRelationship> VSCTypeImpl::addRelationship() {
    WXNSmrPtr<VSCRelationship> relationship = getFactory().newVSCRelationship(getElement());
    m_relationships.push_back(relationship);
    return relationship;
}

}  // namespace vsxml
}  // namespace tavra
