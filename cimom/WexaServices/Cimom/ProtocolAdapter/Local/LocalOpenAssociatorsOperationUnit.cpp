// The LocalOpenAssociatorsOperation unit of the local operation library.
#include "LocalOpenAssociatorsOperation.h"
