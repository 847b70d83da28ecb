#include "translator/EmbeddedInstance.h"
