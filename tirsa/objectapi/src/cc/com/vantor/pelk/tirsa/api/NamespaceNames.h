// The dotted names of the value layer's namespaces, used in call markers
// and log module names. The metadata and core namespaces keep theirs beside
// their own classes.
#ifndef COM_VANTOR_PELK_TIRSA_API_NAMESPACENAMES_H
#define COM_VANTOR_PELK_TIRSA_API_NAMESPACENAMES_H

namespace com::vantor::pelk::tirsa {
namespace api {
extern const char* const NAMESPACE_NAME;  // "com.vantor.pelk.tirsa.api"
namespace internal {
extern const char* const NAMESPACE_NAME;  // "com.vantor.pelk.tirsa.api.internal"
}
}  // namespace api
namespace serial {
extern const char* const NAMESPACE_NAME;  // "com.vantor.pelk.tirsa.serial"
}
}  // namespace com::vantor::pelk::tirsa

#endif
