// A second library of the system: it holds its own start-up object, as every
// library does; loading it must not start the layer a second time.
#include "dv_si_init.h"

namespace {

si_init_initializer start;

} // namespace

extern "C" int core_start_probe_loaded(void)
{
    return 1;
}
