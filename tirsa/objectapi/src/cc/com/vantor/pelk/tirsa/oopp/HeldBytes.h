// com::vantor::pelk::tirsa::oopp::heldBytes: the bytes an instance keeps
// in memory, for the tables that keep instances to bound them by what
// they hold: the object, a node of its property map per property, the
// texts and arrays of its values as allocated, and every instance its
// values hold (an embedded source instance, a reference), each once. The
// session an instance belongs to is not its own and is not counted. Reads
// the properties as they are (no population); the instance must not be
// changing meanwhile.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_HELDBYTES_H
#define COM_VANTOR_PELK_TIRSA_OOPP_HELDBYTES_H

#include <cstddef>

#include "com/vantor/pelk/tirsa/api/Instance.h"

namespace com::vantor::pelk::tirsa::oopp {

std::size_t heldBytes(const api::Instance& instance);

}  // namespace com::vantor::pelk::tirsa::oopp

#endif
