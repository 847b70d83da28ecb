// The LocalReferenceNamesOperation unit of the local operation library.
#include "LocalReferenceNamesOperation.h"
