// com::vantor::pelk::tirsa::api::meta::applyConstraints: populates an
// instance fully when a request's constraints ask for it. Runs in the
// caller's thread and takes no lock.
#ifndef COM_VANTOR_PELK_TIRSA_API_META_APPLYCONSTRAINTS_H
#define COM_VANTOR_PELK_TIRSA_API_META_APPLYCONSTRAINTS_H

#include "com/vantor/pelk/bexl/mem/RcoRef.h"

namespace com::vantor::pelk::tirsa::api {
class Instance;
class PropertySet;
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::api::meta {

// Calls target->assurePopulated() for a true AssurePopulated constraint, an
// unassigned PropertyList or one naming a non-key property of the class.
// Answers whether target refers to an instance.
bool applyConstraints(bexl::mem::RcoRef<api::Instance>& target,
                      const api::PropertySet& constraints);

}  // namespace com::vantor::pelk::tirsa::api::meta

#endif
