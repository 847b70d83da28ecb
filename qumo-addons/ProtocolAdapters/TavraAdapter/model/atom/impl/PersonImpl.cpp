#include "PersonImpl.h"

#include "Constants.h"
#include "Factory.h"

namespace tavra {
namespace atom {

PersonImpl::PersonImpl(Factory& factory, const std::string& localName) : atomElement(factory) {
    WXNSmrPtr<xml::QName> qname(new xml::QName(Constants::ATOM_URI, localName, Constants::ATOM_PREFIX));
    atomElement.setElement(factory.newElement(qname));
}

WXNSmrPtr<Person> PersonImpl::toPersonPtr(const WXNSmrPtr<PersonImpl>& person) {
    WXNSmrPtr<Person> result;
    ForceCopySmrPtr(result, person);
    return result;
}

}  // namespace atom
}  // namespace tavra
