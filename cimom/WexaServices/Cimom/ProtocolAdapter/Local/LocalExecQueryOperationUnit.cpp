// The LocalExecQueryOperation unit of the local operation library.
#include "LocalExecQueryOperation.h"
