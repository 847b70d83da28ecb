#include "TavraWexaProperty.h"

#include "TavraVisitor.h"

namespace tavra {
namespace visitors {

TavraWexaProperty::TavraWexaProperty(IWexaProperty& property) : CWexaProperty(property) {}

TavraWexaProperty::~TavraWexaProperty() {}

void TavraWexaProperty::accept(TavraVisitor& visitor)
{
    visitor.visit(static_cast<IWexaProperty&>(*this));
}

}  // namespace visitors
}  // namespace tavra
