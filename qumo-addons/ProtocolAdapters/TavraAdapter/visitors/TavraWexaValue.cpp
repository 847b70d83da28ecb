#include "TavraWexaValue.h"

#include "TavraVisitor.h"

namespace tavra {
namespace visitors {

TavraWexaValue::TavraWexaValue(IWexaProperty& property, IWexaValue& value)
    : CWexaValue(static_cast<const IWexaValue&>(value)), property(property)
{
}

TavraWexaValue::~TavraWexaValue() {}

void TavraWexaValue::accept(TavraVisitor& visitor)
{
    visitor.visit(property, static_cast<IWexaValue&>(*this));
}

}  // namespace visitors
}  // namespace tavra
