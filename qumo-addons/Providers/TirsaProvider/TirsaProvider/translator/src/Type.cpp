#include "translator/Type.h"
