#include "TavraWexaObject.h"

#include <strings.h>

#include "CIMXMLModelAccess.h"
#include "IWexaInstanceName.h"
#include "IWexaProperty.h"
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

namespace {

typedef cimxmlpa::CIMXMLModelAccess Access;

// readsAsCopy of a model instance with a model name, read from their stored
// members: a feed asks it of every entry, and the counted copies of the
// general way fight over the shared instances' counts.
bool plainReadsAsCopy(const CWexaBaseObject& object, const CWexaInstanceName& name)
{
    const WXNValSlist<WXNSmrPtr<IWexaProperty> >& keys = name.storedKeyProperties();
    const size_t count = object.getNumberOfProperties(true);
    if (keys.entries() > count)
        return false;
    size_t i = 0;
    const IWexaProperty* previous = nullptr;
    WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > next(keys);
    while (next()) {
        const IWexaProperty* key = next.key().Get();
        if (key == nullptr || key != object.storedPropertyAt(i).Get())
            return false;
        if (key->getName().data() == nullptr ||
            (previous != nullptr && strcasecmp(previous->getName().data(), key->getName().data()) >= 0))
            return false;
        previous = key;
        ++i;
    }
    for (; i < count; ++i) {
        const IWexaProperty* property = object.storedPropertyAt(i).Get();
        if (property == nullptr || property->isKey())
            return false;
    }
    return true;
}

}  // namespace

// A copy puts the instance name's keys first, then the other properties in
// their order, each name once, and names itself by its key properties in
// name order. A model instance keeps each name once and its instance name
// shares its key properties, so when those are its first properties, in
// name order, and no later property is a key, the copy reads exactly as
// the instance does.
bool TavraWexaObject::readsAsCopy(IWexaObject& object)
{
    if (const CWexaBaseObject* plain = Access::object(object)) {
        const IWexaInstanceName* held = plain->storedInstanceName().Get();
        if (held == nullptr)
            return false;
        if (const CWexaInstanceName* plainName = Access::name(*held))
            return plainReadsAsCopy(*plain, *plainName);
    }
    // The exact class first: a type check is much cheaper than a cast.
    if (typeid(object) != typeid(CWexaObject) && dynamic_cast<CWexaBaseObject*>(&object) == nullptr)
        return false;
    const WXNSmrPtr<IWexaInstanceName> name = object.getInstanceName();
    if (name.IsNull())
        return false;
    const size_t keys = name->getNumberOfKeyProperties();
    const size_t count = object.getNumberOfProperties(true);
    if (keys > count)
        return false;
    // The name holds its keys: plain pointers to them stay valid (an empty
    // counted pointer would allocate).
    const IWexaProperty* previous = nullptr;
    for (size_t i = 0; i < keys; ++i) {
        const WXNSmrPtr<IWexaProperty> key = name->getKeyPropertyAt(i);
        if (key.IsNull() || key.Get() != object.getPropertyAt(i, true).Get())
            return false;
        if (key->getName().data() == nullptr ||
            (previous != nullptr && strcasecmp(previous->getName().data(), key->getName().data()) >= 0))
            return false;
        previous = key.Get();
    }
    for (size_t i = keys; i < count; ++i) {
        const WXNSmrPtr<IWexaProperty> property = object.getPropertyAt(i, true);
        if (property.IsNull() || property->isKey())
            return false;
    }
    return true;
}

void TavraWexaObject::visitAsCopy(IWexaObject& object, TavraVisitor& visitor)
{
    asShown(object, [&visitor](IWexaObject& shown) { visitor.visit(shown); });
}

void TavraWexaObject::accept(TavraVisitor& visitor)
{
    visitor.visit(static_cast<IWexaObject&>(*this));
}

}  // namespace visitors
}  // namespace tavra
