// libFuzzer target of the roles files the server reads (QumoRoles.xml and
// the authorization files *_Roles.xml) through the security helper
// (RolesFiles.h). Seeds: roles_seeds/ and the shipped config/*Roles.xml.
#include <cstddef>
#include <cstdint>

#include "../../fuzz/fuzz_log.h"
#include "RolesFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        wxnfuzz::quietServerLog();
        rolesfuzz::settings();
        return true;
    }();
    (void)ready;
    rolesfuzz::exchange(data, size, QUMO_SHIPPED_CONFIG);
    return 0;
}
