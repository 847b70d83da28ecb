#include "VSCAttributeImpl.h"

#include "Factory.h"

namespace tavra {
namespace vsxml {

VSCAttributeImpl::VSCAttributeImpl(Factory& factory, const WXNSmrPtr<xml::QName>& qname) : vsxmlElement(factory) {
    vsxmlElement.setElement(factory.newElement(qname));
}

}  // namespace vsxml
}  // namespace tavra
