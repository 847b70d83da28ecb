// The LocalReferencesOperation unit of the local operation library.
#include "LocalReferencesOperation.h"
