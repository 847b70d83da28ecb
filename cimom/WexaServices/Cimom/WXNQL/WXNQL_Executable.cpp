#include "WXNQL_Executable.h"

WXNQL_Executable::~WXNQL_Executable() {}
