// The classes of the test provider that the filter tests query: CIM_X with
// properties of every kind the compiler converts (integers of each width,
// reals, a boolean, a datetime, arrays, a reference to an embedded
// instance), its subclasses CIM_A and CIM_B, and CIM_X's producer, which
// makes "x.count" items whose values follow from their index (itemValues).
#ifndef TIRSATEST_PROVIDER_FILTERCLASSES_H
#define TIRSATEST_PROVIDER_FILTERCLASSES_H

#include "com/vantor/pelk/tirsa/api/meta/ClassRegistrar.h"

namespace tirsatest::provider {

// The registrar list of CIM_X, CIM_A and CIM_B.
extern const com::vantor::pelk::tirsa::api::meta::ClassRegistrar* filterList;

}  // namespace tirsatest::provider

#endif
