// The dotted name of the provider-side base namespace, used in the call
// markers of every class in it.
#ifndef COM_VANTOR_PELK_TIRSA_API_BASE_NAMESPACENAMES_H
#define COM_VANTOR_PELK_TIRSA_API_BASE_NAMESPACENAMES_H

namespace com::vantor::pelk::tirsa::api::base {

extern const char* const NAMESPACE_NAME;  // "com.vantor.pelk.tirsa.api.base"

}  // namespace com::vantor::pelk::tirsa::api::base

#endif
