// Client changes of a storage volume or a device masking group are copied
// onto the instance the session holds under the same name, so that the
// simulated element and what later reads return stay in step; a volume's
// change is also announced. A client changes only what its class marks
// writable, and its change reaches the instance cache, or is undone and
// fails the client's call when it cannot be stored; the array's own
// writes need no such mark.
#include <functional>
#include <string>
#include <vector>

#include "CallStores.h"
#include "Instance/Instance.h"
#include "Instance/InstanceLog.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace {

using com::vantor::pelk::bexl::sys::StackTrack;

const char VOLUME_FRAGMENT[] = "_StorageVolume";
const char MASKING_GROUP_FRAGMENT[] = "_DeviceMaskingGroup";

// A step of keeping a client's change, its failure logged as it is raised.
void stored(const std::function<void()>& step)
{
    try {
        step();
    } catch (const api::Exception& e) {
        methodlog::exception(__FILE__, __LINE__, "setProperties: ", e);
        throw;
    }
}

}  // namespace

void Instance::setProperty(const std::string& name, const api::Value& value)
{
    // The object layer's own path refuses a key.
    if (getClass().getProperty(name, false).isKey()) {
        const NotedChange noted;
        api::base::InstanceOps::setProperty(name, value);
        return;
    }
    privilegedSetProperty(name, value);
}

void Instance::setProperties(const api::PropertySet& properties)
{
    StackTrack track("setProperties()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const NotedChange noted;
    Session& session = simulatedSession(getSession());
    // A change that is not stored is not made: the change takes both
    // instances back, and the client's call fails.
    CallStores change(session);
    setProperties(change, properties);
    stored([&change] { change.commit(); });
}

void Instance::setProperties(CallStores& change, const api::PropertySet& properties)
{
    const NotedChange noted;
    api::base::InstanceOps::setProperties(change.drafts(), properties, [this, &change](std::vector<api::Property>& work) {
        interceptSetProperties(change, work);
    });
    if (!Session::getPersistOperation())
        return;
    // What later reads return is the registered instance, which the
    // interception changed too; a next start reads it from the cache.
    Session& session = simulatedSession(getSession());
    api::InstanceRef changed =
        session.GetInstanceRefFromInstIDMap(session.registeredIdOf(instanceName()));
    if (!changed)
        changed = api::InstanceRef(this);
    stored([&] {
        session.cacheInstance(change, changed, true, 1);
        session.flushCachedInstances(change);
    });
}

void Instance::interceptSetProperties(std::vector<api::Property>& properties)
{
    CallStores change(simulatedSession(getSession()));
    interceptSetProperties(change, properties);
    change.commit();
}

void Instance::interceptSetProperties(CallStores& change, std::vector<api::Property>& properties)
{
    StackTrack track("interceptSetProperties()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    for (const api::Property& property : properties) {
        if (methodlog::debugging())
            methodlog::debug(__FILE__, __LINE__,
                             "interceptSetProperties " + property.getName() + " "
                                 + property.getValue().toString());
        interceptSetProperty(change, property.getName(), property.getValue());
    }
}

void Instance::interceptSetProperty(CallStores& change, const std::string& name, const api::Value& value)
{
    StackTrack track("interceptSetProperty()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        const std::string myName = instanceName();
        if (myName.find(VOLUME_FRAGMENT) != std::string::npos) {
            const api::SessionRef session = getSession();
            Session& simulated = simulatedSession(session);
            // A data volume is registered under its record's name.
            const api::InstanceRef registered =
                simulated.GetInstanceRefFromInstIDMap(simulated.registeredIdOf(myName));
            if (registered) {
                if (methodlog::debugging())
                    methodlog::debug(__FILE__, __LINE__,
                                     "interceptSetProperty  " + name + " " + value.toString());
                change.set(registered, name, value);
                registered->assurePopulated();
                Session::sendIndication(change, Session::LifeCycle::Modification, session, registered);
            }
        }
        if (myName.find(MASKING_GROUP_FRAGMENT) != std::string::npos) {
            Session& simulated = simulatedSession(getSession());
            const api::InstanceRef registered =
                simulated.GetInstanceRefFromInstIDMap(simulated.registeredIdOf(myName));
            // The group's own value must be a string, or the step ends
            // here; it is still the value before the change, as the
            // object layer applies the list only after this hook.
            getProperty(name).getValue().getString();
            if (registered) {
                const std::string old = registered->getProperty(name).getValue().getString();
                if (methodlog::debugging())
                    methodlog::debug(__FILE__, __LINE__,
                                     "interceptSetProperty  " + name + " " + old + " to "
                                         + value.toString());
                change.set(registered, name, value);
                registered->assurePopulated();
            }
        }
    } catch (const api::Exception& e) {
        methodlog::exception(__FILE__, __LINE__, "interceptSetProperty: ", e);
    }
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
