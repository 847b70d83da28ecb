#include "Change.h"

#include "Instance/Instance.h"
#include "Session.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"

namespace com::vantor::pelk::tirsa::xmlreader {

void Change::set(api::Instance& instance, const std::string& name, const api::Value& value)
{
    auto* values = dynamic_cast<api::base::InstanceOps*>(&instance);
    if (values == nullptr)
        throw api::LogicException(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0,
                                  "Not an instance of the simulated array: " + instance.instanceName());
    if (const auto* owner = dynamic_cast<const Session*>(instance.getSession().get()))
        enter(*owner);
    // The object layer's own path refuses a key.
    if (instance.getClass().getProperty(name, false).isKey()) {
        instance.setProperty(name, value);
        return;
    }
    if (auto* simulated = dynamic_cast<Instance*>(&instance))
        simulated->changeProperty(drafts(), name, value);
    else
        values->changeProperty(drafts(), name, value);
}

void Change::set(const api::InstanceRef& instance, const std::string& name, const api::Value& value)
{
    // An empty one fails as its dereference does.
    set(*instance.operator->(), name, value);
}

api::InstanceRef Change::make(const api::ClassDef& type, const api::SessionRef& session, const api::PropertySet& keys)
{
    if (const auto* owner = dynamic_cast<const Session*>(session.get()))
        enter(*owner);
    // Made with nothing written, so that nothing but this change's writes
    // ever touched its values.
    api::InstanceRef made = type.newInstance(session, api::PropertySet::EMPTY, api::PropertySet::EMPTY);
    auto* values = dynamic_cast<api::base::InstanceOps*>(made.get());
    if (values == nullptr)
        throw api::LogicException(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0,
                                  "Not an instance of the simulated array: " + type.getName());
    CI_AutoPtr_U<api::ConstPropertyIterator> given = keys.getAll();
    while (given->hasNext()) {
        const api::Property& key = given->next();
        const api::PropertyDef& def = type.getProperty(key.getName(), false);
        if (def.isKey())
            values->api::base::InstanceOps::changeProperty(drafts(), def.getName(), key.getValue());
    }
    return made;
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
