// Helpers shared by the filter tree's sources. Private to the library.
#ifndef COM_VANTOR_PELK_TIRSA_API_FILT_SRC_FILTINTERNAL_H
#define COM_VANTOR_PELK_TIRSA_API_FILT_SRC_FILTINTERNAL_H

#include <cstdint>

#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::api::filt {

bool isIntegerType(Type::TypeE type);

// An integer scalar read by its own getter (so a null one throws): true
// with s set for a signed type, false with u set for an unsigned one.
bool readInteger(const Value& v, int64_t& s, uint64_t& u);

}  // namespace com::vantor::pelk::tirsa::api::filt

#endif
