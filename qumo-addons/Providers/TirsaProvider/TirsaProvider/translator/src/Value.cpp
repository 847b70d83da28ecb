#include "translator/Value.h"
