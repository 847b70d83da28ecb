// Runs dv_si_server_shutdown with the code given as the only argument, so a
// test can watch the process end from outside.
#include <cstdlib>

#include "dv_si_shutdown.h"

int main(int argc, char **argv)
{
    if (argc != 2)
        return 100;
    dv_si_server_shutdown(std::atoi(argv[1]));
}
