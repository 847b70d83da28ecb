// tavra::atom::Person: an Atom author: name, e-mail address and URI, held in
// members.
#ifndef TAVRA_ATOM_PERSON_H
#define TAVRA_ATOM_PERSON_H

#include <string>

#include "AtomElement.h"

namespace tavra {
namespace atom {

class Person : public AtomElement {
public:
    virtual std::string getName() const = 0;
    virtual std::string getEmail() const = 0;
    virtual std::string getUri() const = 0;
    virtual void setName(std::string name) = 0;
    virtual void setEmail(std::string email) = 0;
    virtual void setUri(std::string uri) = 0;
};

}  // namespace atom
}  // namespace tavra

#endif
