#include "translator/Parameter.h"
