// libFuzzer target of the server's provider registration files (*_prg.xml)
// through the provider manager's reader (ProviderRegistration.h). Seeds:
// registration_seeds/, the shipped providers' registrations among them.
#include <cstddef>
#include <cstdint>

#include "../../../WexaUtilities/fuzz/fuzz_log.h"
#include "ProviderRegistration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        wxnfuzz::quietServerLog();
        return true;
    }();
    (void)ready;
    registrationfuzz::load(data, size);
    return 0;
}
