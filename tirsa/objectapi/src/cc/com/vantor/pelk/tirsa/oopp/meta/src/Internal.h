// The dotted name of the registration-file reader's namespace, used in its
// call markers. Private to the library.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_META_SRC_INTERNAL_H
#define COM_VANTOR_PELK_TIRSA_OOPP_META_SRC_INTERNAL_H

namespace com::vantor::pelk::tirsa::oopp::meta {

extern const char* const NAMESPACE_NAME;  // "com.vantor.pelk.tirsa.oopp.meta"

}  // namespace com::vantor::pelk::tirsa::oopp::meta

#endif
