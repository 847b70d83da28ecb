#include "translator/Instance.h"
