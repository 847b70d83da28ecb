// CI_Flow_U: start-up of the flow library.
#include "CI_Flow_U.h"

#include "CI_Closure.h"
#include "CI_Exception.h"
#include "CI_FlowEncryptor_IF.h"
#include "CI_FlowTCP_U.h"
#include "CI_ShutdownRegistry.h"
#include "CI_Time.h"
#include "NX_Errors.h"
#include "dv_si_init.h"

namespace {

// Time the shutdown registry allows the TCP flows to wind down.
int32_t const TCP_SHUTDOWN_ALLOWANCE = 120;

}  // namespace

dv_err_t CI_Flow_U::initialize_()
{
    try {
        trace_connection_flows = static_cast<dv_bool_t>(dv_si_option_value("DV_TRACE_CONNECTION_FLOWS"));
        CI_FlowEncryptor_IF::parse("DV_INCOMING_PROTOCOL", "CLEARTEXT",
                                   CI_FlowEncryptor_IF::inKeyExchanges,
                                   CI_FlowEncryptor_IF::inEncryptions);
        CI_FlowEncryptor_IF::parse("DV_OUTGOING_PROTOCOL", "CLEARTEXT",
                                   CI_FlowEncryptor_IF::outKeyExchanges,
                                   CI_FlowEncryptor_IF::outEncryptions);
        CI_ShutdownRegistry* registry = CI_ShutdownRegistry::std();
        // The registry takes over the closure's reference, unless it refuses it.
        CI_Closure* closure = new CI_Closure0(&CI_FlowTCP_U::shutdown);
        try {
            registry->insert(closure, CI_RelTime(TCP_SHUTDOWN_ALLOWANCE, 0));
        } catch (...) {
            closure->detach();
            throw;
        }
    } catch (CI_Exception const& e) {
        e.log(CI_Exception_::QUIET_Level);
        return e.getCode();
    }
    return 0;
}
