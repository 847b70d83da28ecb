// tavra::atom::Content: an Atom entry's content: src and type in members,
// and the vs-xml type description it may carry. The request's instance
// element hangs under the content's element.
#ifndef TAVRA_ATOM_CONTENT_H
#define TAVRA_ATOM_CONTENT_H

#include <string>

#include "AtomElement.h"
#include "VSCType.h"

namespace tavra {
namespace atom {

class Content : public AtomElement {
public:
    virtual std::string getSrc() const = 0;
    virtual void setSrc(const std::string& src) = 0;
    virtual std::string getType() const = 0;
    virtual void setType(const std::string& type) = 0;
    virtual void setVSCType(const WXNSmrPtr<vsxml::VSCType>& type) = 0;
    // Null until set.
    virtual WXNSmrPtr<vsxml::VSCType> getVSCType() = 0;
};

}  // namespace atom
}  // namespace tavra

#endif
