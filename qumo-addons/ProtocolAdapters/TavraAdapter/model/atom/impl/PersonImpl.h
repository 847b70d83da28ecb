// tavra::atom::PersonImpl: an author (or another Atom person construct) in
// the Atom namespace under the local name it is given.
#ifndef TAVRA_ATOM_PERSONIMPL_H
#define TAVRA_ATOM_PERSONIMPL_H

#include <string>
#include <utility>

#include "AtomElementImpl.h"
#include "Person.h"

namespace tavra {
namespace atom {

class PersonImpl : public Person {
public:
    PersonImpl(Factory& factory, const std::string& localName);

    AtomElement& setElement(const WXNSmrPtr<xml::Element>& e) override { return atomElement.setElement(e); }
    WXNSmrPtr<xml::Element> getElement() const override { return atomElement.getElement(); }
    Factory& getFactory() const override { return atomElement.getFactory(); }

    std::string getName() const override { return name; }
    std::string getEmail() const override { return email; }
    std::string getUri() const override { return uri; }
    void setName(std::string n) override { name = std::move(n); }
    void setEmail(std::string e) override { email = std::move(e); }
    void setUri(std::string u) override { uri = std::move(u); }

    // The same object as a Person, sharing its count; null for null.
    static WXNSmrPtr<Person> toPersonPtr(const WXNSmrPtr<PersonImpl>& person);

private:
    PersonImpl(const PersonImpl&) = delete;
    PersonImpl& operator=(const PersonImpl&) = delete;

    AtomElementImpl atomElement;
    std::string name;
    std::string email;
    std::string uri;
};

}  // namespace atom
}  // namespace tavra

#endif
