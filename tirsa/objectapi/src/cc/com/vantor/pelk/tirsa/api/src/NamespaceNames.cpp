#include "com/vantor/pelk/tirsa/api/NamespaceNames.h"

namespace com::vantor::pelk::tirsa {
const char* const api::NAMESPACE_NAME = "com.vantor.pelk.tirsa.api";
const char* const api::internal::NAMESPACE_NAME = "com.vantor.pelk.tirsa.api.internal";
const char* const serial::NAMESPACE_NAME = "com.vantor.pelk.tirsa.serial";
}  // namespace com::vantor::pelk::tirsa
