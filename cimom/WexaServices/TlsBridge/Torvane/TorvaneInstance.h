// TorvaneInstance: the process-wide owner of the toolkit's library context
// (an OpenSSL library context), to which every object of the plug-in binds.
//
// Created once, by the first getInstance(), in FIPS 140 mode (OpenSSL's
// "fips" provider) or in the normal mode (the default provider, with the
// legacy provider for DES, RC2 and RC4), as setFIPS140Mode chose before.
// Never destroyed. getInstance may be called from any thread: concurrent
// first callers wait for one creation; a failed creation throws and leaves
// no instance, so a later call tries again.
#ifndef TORVANE_INSTANCE_H
#define TORVANE_INSTANCE_H

#include <atomic>
#include <mutex>

typedef struct ossl_lib_ctx_st OSSL_LIB_CTX;

class TorvaneInstance {
public:
    // Throws WexaBaseException (type "TlsBridge") when the library context
    // cannot be created.
    static TorvaneInstance* getInstance();

    // The shared context, or null; not owned by the caller.
    OSSL_LIB_CTX* getTorvaneLibraryContext();

    // Takes effect only before the instance exists.
    static void setFIPS140Mode(bool fips140);
    // True exactly when the instance exists and runs on the FIPS provider
    // with FIPS-only algorithm fetching.
    static bool getFIPSMode();

    virtual ~TorvaneInstance();

    TorvaneInstance(const TorvaneInstance&) = delete;
    TorvaneInstance& operator=(const TorvaneInstance&) = delete;

private:
    TorvaneInstance();
    static void createInstance();
    void createLibraryContext();
    void logLibraryInformation();
    void logFIPSInformation();

    // A lock rather than std::call_once: a creation that throws must leave
    // the next caller free to try again, which call_once does not do
    // reliably.
    static std::atomic<TorvaneInstance*> instance;
    static std::mutex createLock;
    static OSSL_LIB_CTX* lib_ctx;
    static bool fips140;
};

#endif
