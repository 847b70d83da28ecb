// The dotted names of the out-of-process namespaces, for call markers.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_CONF_NAMESPACENAMES_H
#define COM_VANTOR_PELK_TIRSA_OOPP_CONF_NAMESPACENAMES_H

namespace com::vantor::pelk::tirsa::oopp {
extern const char* const NAMESPACE_NAME;  // "com.vantor.pelk.tirsa.oopp"
}

namespace com::vantor::pelk::tirsa::oopp::conf {
extern const char* const NAMESPACE_NAME;  // "com.vantor.pelk.tirsa.oopp.conf"
}

namespace com::vantor::pelk::tirsa::oopp::provider {
extern const char* const NAMESPACE_NAME;  // "com.vantor.pelk.tirsa.oopp.provider"
}

#endif
