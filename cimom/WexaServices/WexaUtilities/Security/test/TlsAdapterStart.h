// Starts the TLS adapter plug-in, for tests that compare the server log:
// the adapter reports its start there when first used (a temporary file
// name, a session token), and a test that starts it up front can drop that
// report with the rest of its set-up lines. Run it once the settings the
// test needs are in the store: the adapter reads the security settings.
#ifndef TLS_ADAPTER_START_H
#define TLS_ADAPTER_START_H

#include <memory>

#include "QumoSecurityHelper.h"
#include "SSLManager.h"
#include "SecurityTestLog.h"
#include "WXNLog.h"

namespace sectest {

inline void startTlsAdapter()
{
    std::unique_ptr<ISSLEntropy>(SSLManager::createEntropy(SSL_RAND_ALG_RANDOM));
}

// A recording server log, then the security helper and the adapter
// started and their lines dropped; the log table owns the log.
inline RecordingLog* recordServerLogAndStartTlsAdapter()
{
    RecordingLog* log = new RecordingLog();
    WXNLog::Initialize(WXNLog::CIMOMLOG, log, "cimomlog.txt");
    QumoSecurityHelper::getInstance();
    startTlsAdapter();
    log->take();
    return log;
}

}  // namespace sectest

#endif
