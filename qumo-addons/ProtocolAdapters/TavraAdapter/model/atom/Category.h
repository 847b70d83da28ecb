// tavra::atom::Category: an Atom category: term, scheme and label, held in
// members.
#ifndef TAVRA_ATOM_CATEGORY_H
#define TAVRA_ATOM_CATEGORY_H

#include <string>

#include "AtomElement.h"

namespace tavra {
namespace atom {

class Category : public AtomElement {
public:
    virtual std::string getTerm() const = 0;
    virtual void setTerm(const std::string& term) = 0;
    virtual std::string getScheme() const = 0;
    virtual void setScheme(const std::string& scheme) = 0;
    virtual std::string getLabel() const = 0;
    virtual void setLabel(const std::string& label) = 0;
};

}  // namespace atom
}  // namespace tavra

#endif
