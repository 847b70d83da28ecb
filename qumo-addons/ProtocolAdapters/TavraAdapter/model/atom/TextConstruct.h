// tavra::atom::TextConstruct: an Atom title or summary: its kind and its
// text, held in members (never written into the element tree).
#ifndef TAVRA_ATOM_TEXTCONSTRUCT_H
#define TAVRA_ATOM_TEXTCONSTRUCT_H

#include <string>

#include "AtomElement.h"

namespace tavra {
namespace atom {

class TextConstruct : public AtomElement {
public:
    enum Type { TEXT = 0, HTML = 1, XHTML = 2 };

    virtual Type getType() const = 0;
    virtual void setType(Type type) = 0;
    virtual std::string getValue() const = 0;
    virtual void setValue(const std::string& value) = 0;
};

}  // namespace atom
}  // namespace tavra

#endif
