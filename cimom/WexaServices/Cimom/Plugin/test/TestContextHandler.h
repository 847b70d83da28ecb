// A context handler plug-in for tests (libtestcontexthandler.so, entry
// getQumoContextManager) whose answers tests steer and whose audit records
// tests read back.
//
// Use: call TestContextHandler::install() before the first
// QumoPluginLoader::getContextManager() of the process; it points setting
// "PluginName" of category "QumoContextManager" at this plug-in. The steering
// functions below live in the plug-in; the inline wrappers in namespace
// TestContextHandler find them through the loader, so a test program needs
// no link against the plug-in. Every function is thread-safe.
//
// Defaults (and after reset()): every provider may be loaded, GetSPID()
// answers 0, no audit records, shared-store transactions are plain
// FileTransaction objects.
#ifndef TEST_CONTEXT_HANDLER_H
#define TEST_CONTEXT_HANDLER_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#define TEST_CONTEXT_HANDLER_LIBRARY "testcontexthandler"

extern "C" {
// Calls of the entry function so far.
unsigned int tch_entry_calls(void);
// The entry function sleeps this long before it answers (0: not at all).
void tch_set_entry_delay_ms(unsigned int ms);
// Back to the defaults; forgets records and counters.
void tch_reset(void);
// ShouldLoadProvider answers false for this exact key from now on.
void tch_refuse_provider(const char* key);
// The answer of GetSPID().
void tch_set_spid(unsigned int spid);
// getContextUtilities() answers null while set (non-zero).
void tch_set_no_context_utilities(int set);
// Calls of ShouldLoadProvider, GetSPID and createSharedStoreTransaction.
unsigned int tch_should_load_calls(void);
unsigned int tch_spid_calls(void);
unsigned int tch_transactions_created(void);
// Audit records taken by LogAuditMessage, oldest first.
unsigned int tch_audit_count(void);
// Copies record index; text gets at most textSize - 1 bytes and a NUL.
// Returns the full text length, or -1 when there is no such record.
long tch_audit_record(unsigned int index, uint32_t* code, uint32_t* severity, char* text,
                      size_t textSize, uint32_t* category, uint32_t* timeStamp);
}

#include "QumoConfigManager.h"
#include "dv_si_module.h"

namespace TestContextHandler {

inline void* symbol(const char* name)
{
    // Kept loaded: the loader's own load of the same library shares it.
    static dv_lhandle_t handle = nullptr;
    if (handle == nullptr && dv_si_library_nload(TEST_CONTEXT_HANDLER_LIBRARY, nullptr, &handle) != 0)
        std::abort();
    void* sym = dv_si_lib_entry(handle, name);
    if (sym == nullptr)
        std::abort();
    return sym;
}

template <class F>
inline F fn(const char* name) { return reinterpret_cast<F>(symbol(name)); }

// Points the context manager setting at this plug-in (in memory only).
inline void install()
{
    QumoConfigManager::getInstance()->setString("QumoContextManager", "PluginName",
                                                TEST_CONTEXT_HANDLER_LIBRARY);
}

inline unsigned int entryCalls() { return fn<unsigned int (*)()>("tch_entry_calls")(); }
inline void setEntryDelayMs(unsigned int ms) { fn<void (*)(unsigned int)>("tch_set_entry_delay_ms")(ms); }
inline void reset() { fn<void (*)()>("tch_reset")(); }
inline void refuseProvider(const char* key) { fn<void (*)(const char*)>("tch_refuse_provider")(key); }
inline void setSPID(unsigned int spid) { fn<void (*)(unsigned int)>("tch_set_spid")(spid); }
inline void setNoContextUtilities(bool set) { fn<void (*)(int)>("tch_set_no_context_utilities")(set ? 1 : 0); }
inline unsigned int shouldLoadCalls() { return fn<unsigned int (*)()>("tch_should_load_calls")(); }
inline unsigned int spidCalls() { return fn<unsigned int (*)()>("tch_spid_calls")(); }
inline unsigned int transactionsCreated() { return fn<unsigned int (*)()>("tch_transactions_created")(); }
inline unsigned int auditCount() { return fn<unsigned int (*)()>("tch_audit_count")(); }

struct AuditRecord {
    uint32_t code = 0;
    uint32_t severity = 0;
    std::string text;
    uint32_t category = 0;
    uint32_t timeStamp = 0;
};

// Record index; false when there is none.
inline bool auditRecord(unsigned int index, AuditRecord& out)
{
    typedef long (*F)(unsigned int, uint32_t*, uint32_t*, char*, size_t, uint32_t*, uint32_t*);
    F get = fn<F>("tch_audit_record");
    long len = get(index, &out.code, &out.severity, nullptr, 0, &out.category, &out.timeStamp);
    if (len < 0)
        return false;
    std::string text(static_cast<size_t>(len) + 1, '\0');
    len = get(index, &out.code, &out.severity, &text[0], text.size(), &out.category, &out.timeStamp);
    if (len < 0)
        return false;
    text.resize(static_cast<size_t>(len));
    out.text = text;
    return true;
}

}  // namespace TestContextHandler

#endif
