#include "translator/String.h"
