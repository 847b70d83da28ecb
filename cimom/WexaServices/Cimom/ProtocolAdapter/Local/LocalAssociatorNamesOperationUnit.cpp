// The LocalAssociatorNamesOperation unit of the local operation library.
#include "LocalAssociatorNamesOperation.h"
