#include "WXNConstants.h"

const WXNString WXNConstants::TransactMutexName("Q71_ADMIN_TRANSACT_MUTEX");
constexpr uint32_t WXNConstants::TransactMutexTimeout;
constexpr uint32_t WXNConstants::AdminRequestTimeout;

const WXNString WexaNonlocalizedStrings::WexaJrSnapshotPrefix("Snapshot of ");
