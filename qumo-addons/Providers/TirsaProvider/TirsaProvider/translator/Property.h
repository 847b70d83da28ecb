// C::Property: properties between the server's IWexaProperty and the object
// layer's Property, property lists and client queries as constraint sets.
// Stateless; results are new objects.
#ifndef TIRSA_TRANSLATOR_PROPERTY_H
#define TIRSA_TRANSLATOR_PROPERTY_H

#include <string>

#include "WXNSmrPtr.h"
#include "WXNString.h"

class IWexaProperty;
class IWexaTransaction;
class IWexaValue;
template <class T>
class WXNValSlist;

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
class ConstPropertyIterator;
class Property;
class PropertyDef;
class PropertySet;
class SessionRef;
}  // namespace com::vantor::pelk::tirsa::api

namespace qumo::provider::tirsa::translator::C {

class Property {
public:
    typedef WXNSmrPtr<IWexaProperty> NProperty;
    typedef WXNValSlist<NProperty> NPropertyList;

    static NProperty n2n(const WXNString& name, const WXNSmrPtr<IWexaValue>& value, bool key);
    // Inherited definitions included; raises family 6 (Internal)
    // "property <class>::<name>" when the class has none.
    static const com::vantor::pelk::tirsa::api::PropertyDef& f2f(
        const std::string& name, const com::vantor::pelk::tirsa::api::ClassDef& cls);
    // The definition's default value.
    static com::vantor::pelk::tirsa::api::Property n2f(
        const WXNString& name, const com::vantor::pelk::tirsa::api::ClassDef& cls,
        const com::vantor::pelk::tirsa::api::SessionRef& session);
    static com::vantor::pelk::tirsa::api::Property n2f(
        const NProperty& property, const com::vantor::pelk::tirsa::api::ClassDef& cls,
        const com::vantor::pelk::tirsa::api::SessionRef& session);
    // Adds the client-query constraint when the transaction carries both a
    // query and its language.
    static void n2f(const WXNSmrPtr<IWexaTransaction>& transaction,
                    com::vantor::pelk::tirsa::api::PropertySet& constraints);
    // The property-list constraint; empty for a null or empty list.
    static com::vantor::pelk::tirsa::api::PropertySet n2f(
        const WXNSmrPtr<WXNValSlist<WXNString> >& list);
    static NProperty f2n(const com::vantor::pelk::tirsa::api::Property& property,
                         const com::vantor::pelk::tirsa::api::SessionRef& session);
    // In iteration order.
    static WXNSmrPtr<NPropertyList> f2n(const com::vantor::pelk::tirsa::api::ConstPropertyIterator& it,
                                        const com::vantor::pelk::tirsa::api::SessionRef& session);

    Property() = delete;
};

}  // namespace qumo::provider::tirsa::translator::C

#endif
