// SSLManager: the one place that loads the TLS adapter plug-in (TlsBridge)
// and calls its exported C functions.
//
// This build asks only whether the adapter runs in FIPS 140 mode. The
// adapter is loaded once per process, on first use; while it cannot be
// loaded there is no adapter and isFIPSMode answers false. The factories of
// the adapter come with the TLS layer.
//
// Class-wide state only; callable from any thread (the load runs once).
#ifndef SSLMANAGER_H
#define SSLMANAGER_H

#include <mutex>

#include "dv_si_module.h"
#include "WXNString.h"

class SSLManager {
public:
    // The loaded adapter's answer; false when no adapter is loaded. An
    // adapter without the entry "IsFIPSMode" throws WexaBaseException
    // (type "SSLManager", code -1).
    static bool isFIPSMode();

    virtual ~SSLManager();

private:
    // Loads the adapter; throws WexaBaseException when it cannot.
    SSLManager();
    SSLManager(const SSLManager&) = delete;
    SSLManager& operator=(const SSLManager&) = delete;

    // The single object, or null when the adapter could not be loaded.
    static SSLManager* getInstance();
    static void createInstance();
    void loadLibrary();
    void unloadLibrary();

    static SSLManager* instance;
    static std::once_flag once;
    static dv_lhandle_t handle;
};

#endif
