#include "com/vantor/pelk/tirsa/api/meta/ApplyConstraints.h"

#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceConstraints.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"

namespace com::vantor::pelk::tirsa::api::meta {

namespace {

// An unassigned list asks for everything; an assigned one for the non-key
// properties it names that the class has.
bool listNeedsPopulation(const Value& list, const api::ClassDef& type)
{
    if (!list.isAssigned())
        return true;
    for (const Value& element : list.getArray()) {
        const api::PropertyDef* property = type.findProperty(element.getString(), false);
        if (property != nullptr && !property->isKey())
            return true;
    }
    return false;
}

bool needsPopulation(const Instance& target, const api::PropertySet& constraints)
{
    const Property* assure =
        constraints.find(InstanceConstraints::getAssurePopulated().getName());
    if (assure != nullptr && assure->getValue().isAssigned() && assure->getValue().getBoolean())
        return true;
    const Property* list = constraints.find(InstanceConstraints::getPropertyList().getName());
    return list != nullptr && listNeedsPopulation(list->getValue(), target.getClass());
}

}  // namespace

bool applyConstraints(bexl::mem::RcoRef<api::Instance>& target,
                      const api::PropertySet& constraints)
{
    if (!target)
        return false;
    if (needsPopulation(*target, constraints))
        target->assurePopulated();
    return true;
}

}  // namespace com::vantor::pelk::tirsa::api::meta
