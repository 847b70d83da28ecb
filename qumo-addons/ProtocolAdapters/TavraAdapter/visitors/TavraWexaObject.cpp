#include "TavraWexaObject.h"

#include "TavraVisitor.h"

namespace tavra {
namespace visitors {

TavraWexaObject::TavraWexaObject(IWexaObject& object) : CWexaObject(object, true) {}

// Dereferencing first makes a null object fail before anything is copied.
TavraWexaObject::TavraWexaObject(const WXNSmrPtr<IWexaObject>& object, const std::string& etag)
    : CWexaObject(*object, true), wexaObject(object), etag(etag)
{
}

TavraWexaObject::~TavraWexaObject() {}

void TavraWexaObject::accept(TavraVisitor& visitor)
{
    visitor.visit(static_cast<IWexaObject&>(*this));
}

}  // namespace visitors
}  // namespace tavra
