// The LocalCloseEnumerationOperation unit of the local operation library.
#include "LocalCloseEnumerationOperation.h"
