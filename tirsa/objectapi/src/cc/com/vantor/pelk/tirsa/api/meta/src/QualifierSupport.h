// The qualifier lookups that property, method and parameter definitions
// share: each keeps its qualifiers as a linked list head or an owned
// iterator and a name map filled on first use.
#ifndef COM_VANTOR_PELK_TIRSA_API_META_SRC_QUALIFIERSUPPORT_H
#define COM_VANTOR_PELK_TIRSA_API_META_SRC_QUALIFIERSUPPORT_H

#include <string>

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/meta/Iterators.h"
#include "com/vantor/pelk/tirsa/api/meta/MetaNames.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/meta/src/MetaSupport.h"

namespace com::vantor::pelk::tirsa::api::meta::internal {

// Linked form: the list from its head; otherwise the (completed) map.
inline CI_AutoPtr_U<api::ConstQualifierIterator> listQualifiers(bool linked, const void* head,
                                                                const QualifierMap& map)
{
    if (linked)
        return CI_AutoPtr_U<api::ConstQualifierIterator>(
            new ConstQualifierIterator(static_cast<const Qualifier*>(head)));
    return CI_AutoPtr_U<api::ConstQualifierIterator>(new ConstQualifierMapIterator(map));
}

// The definition's qualifier of that name; Exception (not found) without.
template <class Def>
const api::Qualifier& requireQualifier(const Def& def, const std::string& name)
{
    bexl::sys::StackTrack marker("getQualifier()", Def::CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::Qualifier* found = def.findQualifier(name);
    if (found == nullptr)
        throwNotFound("Qualifier", name);
    return *found;
}

// The boolean value of the named qualifier; false without one.
template <class Def>
bool qualifierFlag(const Def& def, const std::string& name)
{
    const api::Qualifier* qualifier = def.findQualifier(name);
    return qualifier != nullptr && qualifier->getValue().getBoolean();
}

}  // namespace com::vantor::pelk::tirsa::api::meta::internal

#endif
