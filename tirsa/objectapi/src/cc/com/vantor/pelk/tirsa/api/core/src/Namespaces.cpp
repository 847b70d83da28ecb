#include "com/vantor/pelk/tirsa/api/core/Namespaces.h"

namespace com::vantor::pelk::tirsa::api::core {

const char* const NAMESPACE_NAME = "com.vantor.pelk.tirsa.api.core";

std::string tirsaMofNamespace()
{
    static const std::string prefix("TIRSA_");
    return prefix;
}

std::string defaultNamespace(const api::ClassDef&)
{
    static const std::string ns("root/vantor");
    return ns;
}

}  // namespace com::vantor::pelk::tirsa::api::core
