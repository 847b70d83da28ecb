#include "translator/Property.h"
