// tavra::atom::Link: an Atom link: href, rel and type in members, and a
// title text construct that is attached to no element.
#ifndef TAVRA_ATOM_LINK_H
#define TAVRA_ATOM_LINK_H

#include <string>

#include "AtomElement.h"
#include "TextConstruct.h"

namespace tavra {
namespace atom {

class Link : public AtomElement {
public:
    virtual std::string getHRef() const = 0;
    virtual void setHRef(const std::string& href) = 0;
    virtual std::string getRel() const = 0;
    virtual void setRel(const std::string& rel) = 0;
    virtual std::string getType() const = 0;
    virtual void setType(const std::string& type) = 0;
    // Null until set.
    virtual WXNSmrPtr<TextConstruct> getTitle() const = 0;
    // Replaces an earlier title.
    virtual void setTitle(const std::string& title) = 0;
};

}  // namespace atom
}  // namespace tavra

#endif
