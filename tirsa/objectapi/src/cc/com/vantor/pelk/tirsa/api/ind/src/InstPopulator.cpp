#include "com/vantor/pelk/tirsa/api/ind/InstPopulator.h"

#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::api::ind {

const char* const NAMESPACE_NAME = "com.vantor.pelk.tirsa.api.ind";
const char* const InstPopulator::CLASS_NAME = "InstPopulator";

InstanceRef InstPopulator::createPopulated(const SessionRef& sess, const ClassDef& type,
                                           const PropertySet& data,
                                           const PropertySet& constraints, bool isUserCreation)
{
    bexl::sys::StackTrack mark("createPopulated()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    InstanceRef made = isUserCreation ? type.createInstance(sess, data, constraints)
                                      : type.newInstance(sess, data, constraints);
    CI_AutoPtr_U<ConstPropertyIterator> props = data.getAll();
    while (props->hasNext()) {
        const Property& prop = props->next();
        if (prop.isKey())
            continue;
        // A class that announces the instance it makes (hands it to other
        // threads) makes it whole first: what it holds already is not
        // written again under their reads.
        const FoundProperty held = made->findProperty(prop.getName());
        if (held != nullptr && held->getValue() == prop.getValue())
            continue;
        made->privilegedSetProperty(prop.getName(), prop.getValue());
    }
    return made;
}

}  // namespace com::vantor::pelk::tirsa::api::ind
