// The object layer's core namespace: its dotted name and the names that the
// layer's own concrete classes take: their MOF class-name prefix and their
// CIM namespace. Both texts are made once, safe under concurrent first use.
#ifndef COM_VANTOR_PELK_TIRSA_API_CORE_NAMESPACES_H
#define COM_VANTOR_PELK_TIRSA_API_CORE_NAMESPACES_H

#include <string>

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
}

namespace com::vantor::pelk::tirsa::api::core {

extern const char* const NAMESPACE_NAME;  // "com.vantor.pelk.tirsa.api.core"

// "TIRSA_"
std::string tirsaMofNamespace();
// "root/vantor", whatever the class; a class definition's namespace function.
std::string defaultNamespace(const api::ClassDef& type);

}  // namespace com::vantor::pelk::tirsa::api::core

#endif
