// The LocalPullInstancesWithPathOperation unit of the local operation library.
#include "LocalPullInstancesWithPathOperation.h"
