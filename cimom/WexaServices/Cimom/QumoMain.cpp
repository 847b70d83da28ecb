// The server program qumo.
#include "QumoStartup.h"
#include "dv_si_init.h"

int main(int argc, char** argv)
{
    dv_si_callmain(startup, argc, argv);
    return 0;
}
