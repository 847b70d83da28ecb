// Program module run by the entry-closure tests. argv[0] selects what it
// does; an empty vector, like "echo", hands the vector itself back.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Thread.h"

extern "C" void* si_main(char** argv)
{
    if (argv[0] == nullptr || strcmp(argv[0], "echo") == 0)
        return argv;
    if (strcmp(argv[0], "exit") == 0)
        CI_Thread::exit(reinterpret_cast<void*>(strtol(argv[1], nullptr, 10)));
    if (strcmp(argv[0], "throw") == 0)
        throw CI_ExError(CI_ENOTSUP, CI_String(argv[1]));
    intptr_t n = 0;
    while (argv[n] != nullptr)
        n++;
    return reinterpret_cast<void*>(n);
}
