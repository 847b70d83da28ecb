// tavra::vsxml::VSCType: a vs-xml type description: its type name, and its
// attributes and relationships in the order added. The children made by
// addAttribute and addRelationship hang under the type's element.
#ifndef TAVRA_VSXML_VSCTYPE_H
#define TAVRA_VSXML_VSCTYPE_H

#include <list>

#include "VSCAttribute.h"
#include "VSCElement.h"
#include "VSCRelationship.h"
#include "VSCTypeName.h"

namespace tavra {
namespace vsxml {

class VSCType : public VSCElement {
public:
    virtual void setTypeName(const WXNSmrPtr<VSCTypeName>& typeName) = 0;
    // Null until set.
    virtual WXNSmrPtr<VSCTypeName> getTypeName() const = 0;
    virtual WXNSmrPtr<VSCAttribute> addAttribute() = 0;
    virtual std::list<WXNSmrPtr<VSCAttribute> > getAttributes() const = 0;
    virtual WXNSmrPtr<VSCRelationship> addRelationship() = 0;
    virtual std::list<WXNSmrPtr<VSCRelationship> > getRelationships() const = 0;
};

}  // namespace vsxml
}  // namespace tavra

#endif
