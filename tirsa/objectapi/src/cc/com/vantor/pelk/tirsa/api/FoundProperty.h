// com::vantor::pelk::tirsa::api::FoundProperty: a property found in an
// instance by name (Instance::findProperty, getProperty), with what keeps
// it as found. An instance whose values are copied on write hands over a
// share of the values it held at the find, which never change: the
// property stays as found for as long as this (or a copy of it) lives,
// whatever the instance, or another find on it on any thread, does
// meanwhile. Another instance lends a property of its own, as found while
// that instance lives unchanged. Empty when nothing was found.
//
// Used like a pointer: test it, then read through -> or *; the accessors
// of Property are forwarded for the calls that read one thing and go.
// What it gives by reference lives no longer than it does: keep the found
// property itself, by value, to keep what it found. A value, copied and
// read from any thread; its property never changes.
#ifndef COM_VANTOR_PELK_TIRSA_API_FOUNDPROPERTY_H
#define COM_VANTOR_PELK_TIRSA_API_FOUNDPROPERTY_H

#include <cstddef>
#include <memory>
#include <utility>

#include "com/vantor/pelk/tirsa/api/LifetimeBound.h"
#include "com/vantor/pelk/tirsa/api/Property.h"

namespace com::vantor::pelk::tirsa::api {

class FoundProperty {
public:
    FoundProperty() = default;
    FoundProperty(std::nullptr_t) {}
    // A property its instance keeps itself.
    FoundProperty(const Property* property) : property(property) {}
    // A property that lives in what holder keeps.
    FoundProperty(const Property* property, std::shared_ptr<const void> holder)
        : property(property), holder(property != nullptr ? std::move(holder) : nullptr)
    {
    }

    explicit operator bool() const { return property != nullptr; }
    const Property* get() const TIRSA_LIFETIMEBOUND { return property; }
    // The foundation's null-reference error when empty.
    const Property& operator*() const TIRSA_LIFETIMEBOUND { return bound(); }
    const Property* operator->() const TIRSA_LIFETIMEBOUND { return &bound(); }

    const Value& getValue() const TIRSA_LIFETIMEBOUND { return bound().getValue(); }
    const PropertyDef& getDefinition() const { return bound().getDefinition(); }
    const Type::String& getName() const { return bound().getName(); }
    bool isKey() const { return bound().isKey(); }
    Type::String toString() const { return bound().toString(); }

    friend bool operator==(const FoundProperty& found, std::nullptr_t) { return !found.property; }
    friend bool operator==(std::nullptr_t, const FoundProperty& found) { return !found.property; }
    friend bool operator!=(const FoundProperty& found, std::nullptr_t) { return found.property != nullptr; }
    friend bool operator!=(std::nullptr_t, const FoundProperty& found) { return found.property != nullptr; }

private:
    const Property& bound() const;

    const Property* property = nullptr;
    std::shared_ptr<const void> holder;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
