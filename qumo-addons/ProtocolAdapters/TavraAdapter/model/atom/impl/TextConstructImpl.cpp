#include "TextConstructImpl.h"

#include "Factory.h"

namespace tavra {
namespace atom {

TextConstructImpl::TextConstructImpl(Factory& factory, const WXNSmrPtr<xml::QName>& qname)
    : atomElement(factory), type(TEXT) {
    atomElement.setElement(factory.newElement(qname));
}

}  // namespace atom
}  // namespace tavra
