#include "CategoryImpl.h"

#include "Factory.h"

namespace tavra {
namespace atom {

CategoryImpl::CategoryImpl(Factory& factory, const WXNSmrPtr<xml::QName>& qname) : atomElement(factory) {
    atomElement.setElement(factory.newElement(qname));
}

}  // namespace atom
}  // namespace tavra
