#include "com/vantor/pelk/tirsa/api/Iterator.h"

#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"

namespace com::vantor::pelk::tirsa::api {

Iterator::~Iterator() {}

void Iterator::throwNoMoreElements()
{
    throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_LOGICAL, 0, 0,
                         "Attempt to iterate beyond end of collection.");
}

InstanceCollector::~InstanceCollector() {}

ConstInstanceCollector::~ConstInstanceCollector() {}

}  // namespace com::vantor::pelk::tirsa::api
