#include "RunTests.h"

void runTests() {}
