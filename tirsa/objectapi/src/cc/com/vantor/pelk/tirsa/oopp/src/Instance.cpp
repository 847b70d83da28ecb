#include "com/vantor/pelk/tirsa/oopp/Instance.h"

#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/Session.h"

namespace com::vantor::pelk::tirsa::oopp {

const char* const Instance::CLASS_NAME = "Instance";

Instance::Instance(const api::SessionRef& session, const api::ClassDef& cls)
    : api::base::InstanceOps(session), classDef(&cls), complete(false)
{
}

Instance::~Instance() = default;

void Instance::populated()
{
    complete = true;
    assurePopulated();  // clears the sparse mark without fetching
}

void Instance::privilegedPopulate()
{
    if (complete)
        return;
    api::InstanceRef full = getSession()->getInstance(instanceName(), api::PropertySet::EMPTY);
    if (!full || full.get() == this)
        return;
    CI_AutoPtr_U<api::ConstPropertyIterator> it = full->getProperties(false);
    while (it->hasNext()) {
        const api::Property& p = it->next();
        if (!p.getDefinition().isKey())
            privilegedSetProperty(p.getName(), p.getValue());
    }
    complete = true;
}

}  // namespace com::vantor::pelk::tirsa::oopp
