#include "VSCRelationshipImpl.h"

#include "Factory.h"

namespace tavra {
namespace vsxml {

VSCRelationshipImpl::VSCRelationshipImpl(Factory& factory, const WXNSmrPtr<xml::QName>& qname) : vsxmlElement(factory) {
    vsxmlElement.setElement(factory.newElement(qname));
}

}  // namespace vsxml
}  // namespace tavra
