// com::vantor::pelk::tirsa::api::base::EnumerateOps: the instances related
// to given ones, computed by a class definition that is also a
// meta::AssociatedClassDef, kept when their class is the filter class or
// below it. A plain class definition relates nothing. The iterator is the
// caller's.
#ifndef COM_VANTOR_PELK_TIRSA_API_BASE_ENUMERATEOPS_H
#define COM_VANTOR_PELK_TIRSA_API_BASE_ENUMERATEOPS_H

#include <string>
#include <vector>

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
}

namespace com::vantor::pelk::tirsa::api::base {

class EnumerateOps {
public:
    static const char* const CLASS_NAME;  // "EnumerateOps"
    typedef CI_AutoPtr_U<api::InstanceIterator> InstanceIteratorRef;
    typedef std::vector<api::ConstInstanceRef> ConstInstanceVector;

    static InstanceIteratorRef relatedInstances(const api::ConstInstanceRef& origin,
                                                const api::ClassDef& remoteConcrete,
                                                const api::ClassDef& assocClass,
                                                const std::string& role,
                                                const api::ClassDef& remoteFilter);
    static InstanceIteratorRef relatedInstances(const ConstInstanceVector& origins,
                                                const api::ClassDef& remoteConcrete,
                                                const api::ClassDef& assocClass,
                                                const std::string& role,
                                                const api::ClassDef& remoteFilter);
};

// Appends to result the related instances that pass the filter.
void getRelatedInstances(Value::InstanceVector& result,
                         const EnumerateOps::ConstInstanceVector& origins,
                         const api::ClassDef& remoteConcrete, const api::ClassDef& assocClass,
                         const std::string& role, const api::ClassDef& remoteFilter);

}  // namespace com::vantor::pelk::tirsa::api::base

#endif
