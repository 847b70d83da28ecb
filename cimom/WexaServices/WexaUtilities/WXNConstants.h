// Named constants shared across the library. The library only defines them.
#ifndef WXNCONSTANTS_H
#define WXNCONSTANTS_H

#include <cstdint>

#include "WXNString.h"

class WXNConstants {
public:
    static const WXNString TransactMutexName;            // "Q71_ADMIN_TRANSACT_MUTEX"
    static constexpr uint32_t TransactMutexTimeout = 180000;
    static constexpr uint32_t AdminRequestTimeout = 660000;
};

class WexaNonlocalizedStrings {
public:
    static const WXNString WexaJrSnapshotPrefix;         // "Snapshot of "
};

#endif
