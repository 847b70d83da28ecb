#include "TavraWexaClass.h"

#include "TavraVisitor.h"

namespace tavra {
namespace visitors {

TavraWexaClass::TavraWexaClass(const WXNSmrPtr<IWexaClass>& cls) : cls(cls) {}

TavraWexaClass::~TavraWexaClass() {}

void TavraWexaClass::accept(TavraVisitor& visitor)
{
    visitor.visit(*cls);
}

}  // namespace visitors
}  // namespace tavra
