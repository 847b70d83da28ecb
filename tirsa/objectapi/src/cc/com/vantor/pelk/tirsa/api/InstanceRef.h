// Counted references to instances, the form in which every instance of the
// object layer is handed around.
#ifndef COM_VANTOR_PELK_TIRSA_API_INSTANCEREF_H
#define COM_VANTOR_PELK_TIRSA_API_INSTANCEREF_H

#include "com/vantor/pelk/bexl/mem/RcoRef.h"

namespace com::vantor::pelk::tirsa::api {

class Instance;

typedef bexl::mem::RcoRef<Instance> InstanceRef;
typedef bexl::mem::ConstRcoRef<Instance> ConstInstanceRef;

// Raised by code that meets an empty reference where it needs an instance.
[[noreturn]] void throwNullInstanceRefException();

}  // namespace com::vantor::pelk::tirsa::api

#endif
