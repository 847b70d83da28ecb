#include "translator/Namespace.h"
