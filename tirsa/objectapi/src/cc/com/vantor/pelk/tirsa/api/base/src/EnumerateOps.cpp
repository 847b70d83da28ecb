#include "com/vantor/pelk/tirsa/api/base/EnumerateOps.h"

#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/base/NamespaceNames.h"
#include "com/vantor/pelk/tirsa/api/meta/AssociatedClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Iterators.h"

namespace com::vantor::pelk::tirsa::api::meta {

AssociatedClassDef::~AssociatedClassDef() {}

}  // namespace com::vantor::pelk::tirsa::api::meta

namespace com::vantor::pelk::tirsa::api::base {

using bexl::sys::StackTrack;

const char* const EnumerateOps::CLASS_NAME = "EnumerateOps";

void getRelatedInstances(Value::InstanceVector& result,
                         const EnumerateOps::ConstInstanceVector& origins,
                         const api::ClassDef& remoteConcrete, const api::ClassDef& assocClass,
                         const std::string& role, const api::ClassDef& remoteFilter)
{
    const meta::AssociatedClassDef* related =
        dynamic_cast<const meta::AssociatedClassDef*>(&remoteConcrete);
    if (related == nullptr)
        return;
    CI_AutoPtr_U<api::InstanceIterator> found =
        related->getRelatedInstances(origins, assocClass, role);
    while (found->hasNext()) {
        InstanceRef instance = found->next();
        if (instance->getClass().isA(remoteFilter))
            result.push_back(instance);
    }
}

EnumerateOps::InstanceIteratorRef EnumerateOps::relatedInstances(
    const api::ConstInstanceRef& origin, const api::ClassDef& remoteConcrete,
    const api::ClassDef& assocClass, const std::string& role, const api::ClassDef& remoteFilter)
{
    return relatedInstances(ConstInstanceVector(1, origin), remoteConcrete, assocClass, role,
                            remoteFilter);
}

EnumerateOps::InstanceIteratorRef EnumerateOps::relatedInstances(
    const ConstInstanceVector& origins, const api::ClassDef& remoteConcrete,
    const api::ClassDef& assocClass, const std::string& role, const api::ClassDef& remoteFilter)
{
    StackTrack mark("relatedInstances()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    meta::InstanceVectorIterator* iterator = new meta::InstanceVectorIterator;
    InstanceIteratorRef result(iterator);
    getRelatedInstances(iterator->getVector(), origins, remoteConcrete, assocClass, role,
                        remoteFilter);
    iterator->setBegin();
    return result;
}

}  // namespace com::vantor::pelk::tirsa::api::base
