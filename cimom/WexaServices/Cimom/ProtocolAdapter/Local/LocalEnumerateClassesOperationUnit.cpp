// The LocalEnumerateClassesOperation unit of the local operation library.
#include "LocalEnumerateClassesOperation.h"
