// The dotted name of the metadata namespace, used in its call markers.
#ifndef COM_VANTOR_PELK_TIRSA_API_META_METANAMES_H
#define COM_VANTOR_PELK_TIRSA_API_META_METANAMES_H

namespace com::vantor::pelk::tirsa::api::meta {
extern const char* const NAMESPACE_NAME;  // "com.vantor.pelk.tirsa.api.meta"
}

#endif
