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
// FileTransaction objects, there is no communication thread and no address
// gets a custom socket, AddProviderRoleFiles adds nothing,
// fileChangeNotification only records the path, AuditTransaction only
// records the operation, and handleFailoverException answers nothing.
//
// The communication thread, when chosen (setCommunication), answers
// HandleRequest as its mode says, and answers IsCustomSocket true for the
// one address named by setCustomSocket; InitializeSocket then supplies a
// plain stream socket towards the host and port given there (none when the
// host is empty).
#ifndef TEST_CONTEXT_HANDLER_H
#define TEST_CONTEXT_HANDLER_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#define TEST_CONTEXT_HANDLER_LIBRARY "testcontexthandler"
// What HandleRequest writes to a connection it handles.
#define TEST_CONTEXT_HANDLER_HANDLED_TEXT "served by the test context handler\n"

// The modes of the communication thread.
enum TchCommunication {
    TCH_NO_COMMUNICATION = 0,  // getCommunicationThread() answers null
    TCH_DECLINE = 1,           // HandleRequest answers false
    TCH_HANDLE = 2,            // writes the handled text and answers true
    TCH_THROW_WEXA = 3,        // throws a WexaBaseException
    TCH_THROW_OTHER = 4        // throws a std::runtime_error
};

// How handleFailoverException answers.
enum TchFailover {
    TCH_FAILOVER_IGNORE = 0,  // sets nothing, as the default handler
    TCH_FAILOVER_ERROR = 1,   // stores the error TEST_CONTEXT_HANDLER_PEER_TEXT, code 1
    TCH_FAILOVER_RETURN = 2,  // sets the method's return value to TEST_CONTEXT_HANDLER_PEER_TEXT
    TCH_FAILOVER_THROW = 3    // sets nothing and throws a WexaBaseException
};
// What the peer's answer carries.
#define TEST_CONTEXT_HANDLER_PEER_TEXT "served by the peer"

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
// One of TchCommunication.
void tch_set_communication(int mode);
// Calls of HandleRequest.
unsigned int tch_handle_request_calls(void);
// IsCustomSocket answers true for exactly this address text (null: for
// none); InitializeSocket connects towards host and port (no socket when
// host is null or empty).
void tch_set_custom_socket(const char* address, const char* host, int port);
// Calls of IsCustomSocket and of InitializeSocket.
unsigned int tch_custom_socket_queries(void);
unsigned int tch_initialize_socket_calls(void);
// The last address asked about (queried non-zero) or given to
// InitializeSocket, with the latter's time-out and secure flag; copies as
// tch_audit_record does; -1 when there was no such call.
long tch_last_socket_call(int initialized, char* address, size_t addressSize, int* timeout,
                          int* secure);
// AddProviderRoleFiles appends this name too from now on, after those
// added before.
void tch_add_role_file(const char* name);
// Calls of AddProviderRoleFiles, and the list the last one was handed
// (each name followed by a line feed), copied as tch_audit_record does; -1
// when there was no call.
unsigned int tch_role_files_calls(void);
long tch_role_files_seen(char* text, size_t textSize);
// The paths given to fileChangeNotification, oldest first; copied as
// tch_audit_record does; -1 when there is no such call.
unsigned int tch_file_change_count(void);
long tch_file_change(unsigned int index, char* path, size_t pathSize);
// fileChangeNotification throws a WexaBaseException (after recording the
// path) while set (non-zero).
void tch_set_file_change_throws(int set);
// One of TchFailover.
void tch_set_failover_answer(int mode);
// Calls of handleFailoverException.
unsigned int tch_failover_calls(void);
// The transactions AuditTransaction was told of, oldest first: the
// operation's name, followed by " without transaction" when the
// transaction was null; copied as tch_audit_record does; -1 when there is
// no such call.
unsigned int tch_audited_count(void);
long tch_audited(unsigned int index, char* text, size_t textSize);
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
inline void setCommunication(TchCommunication mode) { fn<void (*)(int)>("tch_set_communication")(mode); }
inline unsigned int handleRequestCalls() { return fn<unsigned int (*)()>("tch_handle_request_calls")(); }
inline void setCustomSocket(const char* address, const char* host, int port)
{
    fn<void (*)(const char*, const char*, int)>("tch_set_custom_socket")(address, host, port);
}
inline unsigned int customSocketQueries() { return fn<unsigned int (*)()>("tch_custom_socket_queries")(); }
inline unsigned int initializeSocketCalls() { return fn<unsigned int (*)()>("tch_initialize_socket_calls")(); }

struct SocketCall {
    std::string address;
    int timeout = 0;
    bool secure = false;
};

// The last IsCustomSocket (initialized false) or InitializeSocket call;
// false when there was none.
inline bool lastSocketCall(bool initialized, SocketCall& out)
{
    typedef long (*F)(int, char*, size_t, int*, int*);
    F get = fn<F>("tch_last_socket_call");
    int secure = 0;
    long len = get(initialized ? 1 : 0, nullptr, 0, &out.timeout, &secure);
    if (len < 0)
        return false;
    std::string text(static_cast<size_t>(len) + 1, '\0');
    len = get(initialized ? 1 : 0, &text[0], text.size(), &out.timeout, &secure);
    if (len < 0)
        return false;
    text.resize(static_cast<size_t>(len));
    out.address = text;
    out.secure = secure != 0;
    return true;
}

// Reads one text through a copy-out function of the plug-in that takes
// (text, size); false when it answers -1.
template <class F>
inline bool copiedText(F get, std::string& out)
{
    long len = get(nullptr, 0);
    if (len < 0)
        return false;
    std::string text(static_cast<size_t>(len) + 1, '\0');
    len = get(&text[0], text.size());
    if (len < 0)
        return false;
    text.resize(static_cast<size_t>(len));
    out = text;
    return true;
}

inline void addRoleFile(const char* name) { fn<void (*)(const char*)>("tch_add_role_file")(name); }
inline unsigned int roleFilesCalls() { return fn<unsigned int (*)()>("tch_role_files_calls")(); }
// The list the last AddProviderRoleFiles was handed, a line per name;
// "<no call>" when there was none.
inline std::string roleFilesSeen()
{
    typedef long (*F)(char*, size_t);
    F get = fn<F>("tch_role_files_seen");
    std::string text;
    return copiedText(get, text) ? text : "<no call>";
}
inline void setFileChangeThrows(bool set) { fn<void (*)(int)>("tch_set_file_change_throws")(set ? 1 : 0); }
inline void setFailoverAnswer(TchFailover mode)
{
    fn<void (*)(int)>("tch_set_failover_answer")(mode);
}
inline unsigned int failoverCalls() { return fn<unsigned int (*)()>("tch_failover_calls")(); }
// The transactions AuditTransaction was told of, oldest first.
inline std::vector<std::string> audited()
{
    typedef long (*F)(unsigned int, char*, size_t);
    F get = fn<F>("tch_audited");
    const unsigned int count = fn<unsigned int (*)()>("tch_audited_count")();
    std::vector<std::string> operations;
    for (unsigned int i = 0; i < count; ++i) {
        std::string text;
        if (copiedText([get, i](char* t, size_t n) { return get(i, t, n); }, text))
            operations.push_back(text);
    }
    return operations;
}
// The paths fileChangeNotification was given, oldest first.
inline std::vector<std::string> changedFiles()
{
    typedef long (*F)(unsigned int, char*, size_t);
    F get = fn<F>("tch_file_change");
    const unsigned int count = fn<unsigned int (*)()>("tch_file_change_count")();
    std::vector<std::string> paths;
    for (unsigned int i = 0; i < count; ++i) {
        std::string path;
        if (copiedText([get, i](char* t, size_t n) { return get(i, t, n); }, path))
            paths.push_back(path);
    }
    return paths;
}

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
