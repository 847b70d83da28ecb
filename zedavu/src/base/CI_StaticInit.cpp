// The library's own static start-up objects, in one unit so that their
// order is fixed: the platform's registrars, the platform start-up, then the
// class library's registrars. In a running process they all find their work
// done.
#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#define CI_ERRORS_NO_STATIC_REGISTRARS
#include "dv_si_error.h"
#include "dv_si_init.h"

#include "CI_Errors.h"

namespace {

RTLD_error_table_initializer rtld_registrar;
DNS_error_table_initializer dns_registrar;
PIPE_error_table_initializer pipe_registrar;
BNUM_error_table_initializer bnum_registrar;
CRPT_error_table_initializer crpt_registrar;
si_init_initializer zedavu_start;
CI_error_table_initializer ci_registrar;
UCNF_error_table_initializer ucnf_registrar;
AUTH_error_table_initializer auth_registrar;
MAPP_error_table_initializer mapp_registrar;

} // namespace
