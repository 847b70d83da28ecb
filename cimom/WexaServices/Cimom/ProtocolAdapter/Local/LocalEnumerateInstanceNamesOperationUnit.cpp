// The LocalEnumerateInstanceNamesOperation unit of the local operation library.
#include "LocalEnumerateInstanceNamesOperation.h"
