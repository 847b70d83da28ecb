// Start-up of the file component.
#include "dv_si_glob.h"

// Globbing and file-name parsing keep no state that needs setting up here;
// the subtype pattern of the parser is compiled by the misc component.
extern "C" dv_err_t dv_si_fileio_component_init(void)
{
    return 0;
}
