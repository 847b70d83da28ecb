// com::vantor::pelk::bexl::sys::UniqueID: process-unique numbers, from a
// base fixed once per process plus a counter per width; and numbers that
// no run gives twice (nextAcrossRuns). Any thread.
#ifndef COM_VANTOR_PELK_BEXL_SYS_UNIQUEID_H
#define COM_VANTOR_PELK_BEXL_SYS_UNIQUEID_H

#include <cstdint>

namespace com::vantor::pelk::bexl::sys {

class UniqueID {
public:
    static uint32_t nextUid32();
    static uint64_t nextUid64();
    // Never behind the clock (microseconds since 1970) and one past the
    // last at least: a later run starts past what an earlier one gave, as
    // long as the clock does not go back between them and a run gives no
    // more than one a microsecond on the whole.
    static uint64_t nextAcrossRuns();
    UniqueID() = delete;
};

}  // namespace com::vantor::pelk::bexl::sys

#endif
