#include "VSCTypeNameImpl.h"

#include "Factory.h"

namespace tavra {
namespace vsxml {

VSCTypeNameImpl::VSCTypeNameImpl(Factory& factory, const WXNSmrPtr<xml::QName>& qname) : vsxmlElement(factory) {
    vsxmlElement.setElement(factory.newElement(qname));
}

}  // namespace vsxml
}  // namespace tavra
