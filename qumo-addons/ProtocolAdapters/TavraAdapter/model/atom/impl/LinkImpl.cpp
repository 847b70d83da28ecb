#include "LinkImpl.h"

#include "Factory.h"

namespace tavra {
namespace atom {

LinkImpl::LinkImpl(Factory& factory, const WXNSmrPtr<xml::QName>& qname) : atomElement(factory) {
    atomElement.setElement(factory.newElement(qname));
}

void LinkImpl::setTitle(const std::string& title) { m_title = getFactory().newTitle(title); }
}  // namespace atom
}  // namespace tavra
