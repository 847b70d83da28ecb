#include "com/vantor/pelk/tirsa/api/meta/MetaNames.h"

#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/meta/src/MetaSupport.h"

namespace com::vantor::pelk::tirsa::api::meta {

const char* const NAMESPACE_NAME = "com.vantor.pelk.tirsa.api.meta";

void internal::throwNotFound(const char* kind, const std::string& name)
{
    std::string text(kind);
    text.append(" \"").append(name).append("\" not found.");
    throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NOT_FOUND, 0, 0, text);
}

}  // namespace com::vantor::pelk::tirsa::api::meta
