// qumo::srvprof::SPBuilder: the steps every builder of the server profile
// provider shares: the advertised host, references to instance names, the
// naming and registration of a new instance in "interop", the keyed
// creation of an association and its role-based removal. Static functions
// only; they run on the pass's thread like the builders.
#ifndef QUMO_SRVPROF_SP_BUILDER_H
#define QUMO_SRVPROF_SP_BUILDER_H

#include <initializer_list>

#include "ClassBinding.h"
#include "Context.h"
#include "IWexaInstanceName.h"
#include "IWexaValue.h"
#include "Instance.h"
#include "InstanceManager.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {
namespace srvprof {

using bindings::ClassBinding;

class SPBuilder {
public:
    // The host name the server advertises in object paths.
    static WXNString advertisedHost(qumo::pf::InstanceManager& manager);
    // A framework reference naming the instance (no object behind it).
    static WXNSmrPtr<IWexaValue> referenceTo(const WXNSmrPtr<IWexaInstanceName>& name);
    static void addStringKey(ClassBinding::PropertyList& keys, const char* name, const WXNString& value);
    // A new reference value holding what the reference value names.
    static void addReferenceKey(ClassBinding::PropertyList& keys, const char* name,
                                const WXNSmrPtr<IWexaValue>& reference);
    // Names the instance (its own class name, the keys, the interop path)
    // and registers it.
    static void nameAndRegister(const WXNSmrPtr<qumo::pf::Instance>& instance,
                                const ClassBinding::PropertyList& keys,
                                qumo::pf::InstanceManager& manager);
    // Creation of an association whose keys hold the two ends' paths:
    // update, link the ends, store the references, name and register.
    template <class T>
    static WXNSmrPtr<qumo::pf::Instance> createAssociation(
        WXNSmrPtr<IWexaValue>& firstRef, WXNSmrPtr<IWexaValue>& secondRef,
        qumo::pf::InstanceManager& manager, bool resolveFirst, bool resolveSecond,
        qumo::pf::Context* context, const char* firstName, const char* secondName)
    {
        T* object = new T(manager);
        WXNSmrPtr<qumo::pf::Instance> result(object);
        result->update(context);
        manager.associate(firstRef, secondRef, result, T::ClassName, resolveFirst, resolveSecond);
        object->setRefs(firstRef, secondRef);
        ClassBinding::PropertyList keys = ClassBinding::newKeys();
        addReferenceKey(keys, firstName, firstRef);
        addReferenceKey(keys, secondName, secondRef);
        nameAndRegister(result, keys, manager);
        return result;
    }
    // Unlinks the end the role names, or both ends for an empty role, then
    // deregisters the association.
    static void destroyAssociation(qumo::pf::Instance& association, const WXNString& role,
                                   const char* firstName, const char* secondName,
                                   const WXNString& className);
    // The change list ends every refresh: announce it (nothing when empty).
    static void announce(qumo::pf::Instance& instance, const WXNValSlist<WXNString>& changed);
    static ClassBinding::ValueList uint16List(std::initializer_list<unsigned short> values);
    static ClassBinding::ValueList stringList(std::initializer_list<WXNString> values);
};

}  // namespace srvprof
}  // namespace qumo

#endif
