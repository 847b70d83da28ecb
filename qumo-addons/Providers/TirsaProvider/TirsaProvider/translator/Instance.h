// C::Instance: whole instances between the server's IWexaObject and the
// object layer's Instance. Stateless; every result is new (an object-layer
// instance found by name is the session's own) but for shared(), whose
// object is kept with the object-layer instance.
#ifndef TIRSA_TRANSLATOR_INSTANCE_H
#define TIRSA_TRANSLATOR_INSTANCE_H

#include <string>
#include <vector>

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"

class IWexaInstanceName;
class IWexaObject;
class IWexaValue;
template <class T>
class WXNValSlist;

namespace com::vantor::pelk::tirsa::api {
class PropertySet;
class SessionRef;
}  // namespace com::vantor::pelk::tirsa::api

namespace qumo::provider::tirsa::translator::C {

class Instance {
public:
    typedef com::vantor::pelk::tirsa::api::InstanceRef FInstance;
    typedef WXNSmrPtr<IWexaObject> NObject;
    typedef WXNSmrPtr<IWexaInstanceName> NName;

    // The same instance, populated.
    static FInstance f2f(const FInstance& instance);
    // The instance the name designates; raises family 6 (External) with the
    // name when no session has it.
    static FInstance f2f(const std::string& name,
                         const com::vantor::pelk::tirsa::api::SessionRef& session,
                         const com::vantor::pelk::tirsa::api::PropertySet& constraints);
    // A null reference gives an object with an empty name and no properties.
    static NObject f2n(const FInstance& instance);
    // The same object, which may be shared with other readers of an
    // unchanged instance and must not be changed: for answers only.
    static NObject shared(const FInstance& instance);
    // shared() as a value, itself shared as the object is.
    typedef WXNSmrPtr<IWexaValue> NValue;
    static NValue sharedValue(const FInstance& instance);
    static WXNSmrPtr<WXNValSlist<NObject> > f2n(const std::vector<FInstance>& instances);

    // Null when neither object nor name is given. nameOnly finds the
    // existing instance; otherwise a new one is built (userCreation: made
    // through the class's session).
    static FInstance n2f(const NObject& object, const NName& name,
                         const com::vantor::pelk::tirsa::api::SessionRef& session,
                         const WXNString& ns, bool nameOnly, bool userCreation);
    static FInstance n2f(const NObject& object,
                         const com::vantor::pelk::tirsa::api::SessionRef& session,
                         const WXNString& ns, bool userCreation);
    static FInstance n2f(const NName& name,
                         const com::vantor::pelk::tirsa::api::SessionRef& session,
                         const WXNString& ns);

    Instance() = delete;
};

}  // namespace qumo::provider::tirsa::translator::C

#endif
