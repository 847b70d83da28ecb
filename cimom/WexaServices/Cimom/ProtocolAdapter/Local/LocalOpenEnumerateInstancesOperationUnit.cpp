// The LocalOpenEnumerateInstancesOperation unit of the local operation library.
#include "LocalOpenEnumerateInstancesOperation.h"
