#include "translator/InstanceName.h"
