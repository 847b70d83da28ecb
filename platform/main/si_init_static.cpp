// The layer's own static start-up objects. They live in one unit so that
// their order is fixed: the tables of the components that register their
// own, then the start-up, then the rest.
#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_error.h"
#include "dv_si_init.h"

namespace {

RTLD_error_table_initializer rtld_registrar;
DNS_error_table_initializer dns_registrar;
PIPE_error_table_initializer pipe_registrar;
BNUM_error_table_initializer bnum_registrar;
CRPT_error_table_initializer crpt_registrar;
si_init_initializer platform_start;
MAIN_error_table_initializer main_registrar;
MISC_error_table_initializer misc_registrar;
JVMI_error_table_initializer jvmi_registrar;
SGNL_error_table_initializer sgnl_registrar;

} // namespace
