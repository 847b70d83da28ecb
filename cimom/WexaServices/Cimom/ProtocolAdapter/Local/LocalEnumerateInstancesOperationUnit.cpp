// The LocalEnumerateInstancesOperation unit of the local operation library.
#include "LocalEnumerateInstancesOperation.h"
