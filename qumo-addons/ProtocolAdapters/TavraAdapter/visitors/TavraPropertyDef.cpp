#include "TavraPropertyDef.h"

#include "TavraVisitor.h"

namespace tavra {
namespace visitors {

TavraPropertyDef::TavraPropertyDef(const WXNString& name, const WXNString& type,
                                   const WXNString& propTypeName)
    : name(name), type(type), propTypeName(propTypeName)
{
}

TavraPropertyDef::~TavraPropertyDef() {}

void TavraPropertyDef::accept(TavraVisitor& visitor)
{
    visitor.visit(name, type, propTypeName);
}

}  // namespace visitors
}  // namespace tavra
