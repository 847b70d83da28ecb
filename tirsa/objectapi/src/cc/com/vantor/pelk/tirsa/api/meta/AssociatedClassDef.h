// com::vantor::pelk::tirsa::api::meta::AssociatedClassDef: implemented,
// beside api::ClassDef, by class definitions that can compute the instances
// related to given ones through an association. The iterators are the
// caller's.
#ifndef COM_VANTOR_PELK_TIRSA_API_META_ASSOCIATEDCLASSDEF_H
#define COM_VANTOR_PELK_TIRSA_API_META_ASSOCIATEDCLASSDEF_H

#include <string>
#include <vector>

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
}

namespace com::vantor::pelk::tirsa::api::meta {

class AssociatedClassDef {
public:
    typedef CI_AutoPtr_U<api::InstanceIterator> InstanceIteratorRef;

    virtual InstanceIteratorRef getRelatedInstances(const api::ConstInstanceRef& origin,
                                                    const api::ClassDef& assocClass,
                                                    const std::string& role) const = 0;
    virtual InstanceIteratorRef getRelatedInstances(
        const std::vector<api::ConstInstanceRef>& origins, const api::ClassDef& assocClass,
        const std::string& role) const = 0;
    virtual ~AssociatedClassDef();
};

}  // namespace com::vantor::pelk::tirsa::api::meta

#endif
