// The steerable context handler plug-in of the tests (see
// TestContextHandler.h). Built several times: the variants without an entry,
// with an entry that answers null and with one that throws serve the
// loader's failure tests.
#include "TestContextHandler.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CWexaProviderException.h"
#include "CWexaValue.h"
#include "FileTransaction.h"
#include "IQumoCommunicationThread.h"
#include "IQumoContextManager.h"
#include "IQumoContextUtilities.h"
#include "IQumoSharedStore.h"
#include "IWexaInvokeMethodOperation.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNSmrPtr.h"
#include "WXNSockAddr.h"
#include "WXNSocket.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace {

struct Record {
    uint32_t code;
    uint32_t severity;
    std::string text;
    uint32_t category;
    uint32_t timeStamp;
};

struct State {
    std::mutex lock;
    std::set<std::string> refused;
    unsigned int spid = 0;
    bool noUtilities = false;
    unsigned int shouldLoadCalls = 0;
    unsigned int spidCalls = 0;
    unsigned int transactions = 0;
    std::vector<Record> records;
    int communication = TCH_NO_COMMUNICATION;
    unsigned int handleRequestCalls = 0;
    bool customSet = false;
    std::string customAddress;
    std::string customHost;
    int customPort = 0;
    unsigned int socketQueries = 0;
    std::string queriedAddress;
    unsigned int socketInits = 0;
    std::string initAddress;
    int initTimeout = 0;
    bool initSecure = false;
    std::vector<std::string> roleFilesToAdd;
    unsigned int roleFilesCalls = 0;
    std::string roleFilesSeen;
    std::vector<std::string> changedFiles;
    bool fileChangeThrows = false;
    int failoverAnswer = TCH_FAILOVER_IGNORE;
    unsigned int failoverCalls = 0;
    std::vector<std::string> audited;
};

std::atomic<unsigned int> g_entryCalls(0);
std::atomic<unsigned int> g_entryDelayMs(0);

State& state()
{
    static State* s = new State();  // outlives every static destructor
    return *s;
}

std::string str(const WXNString& s) { return std::string(s.buffer() ? s.buffer() : "", s.length()); }

// Copies at most textSize - 1 bytes and a NUL; answers the full length.
long copyOut(const std::string& from, char* text, size_t textSize)
{
    if (text != nullptr && textSize > 0) {
        size_t n = std::min(textSize - 1, from.size());
        std::memcpy(text, from.data(), n);
        text[n] = '\0';
    }
    return static_cast<long>(from.size());
}

class TestContextUtilities : public qumo::IQumoContextUtilities {
public:
    bool ShouldLoadProvider(const WXNString& providerKey) override {
        State& s = state();
        std::lock_guard<std::mutex> g(s.lock);
        ++s.shouldLoadCalls;
        return s.refused.count(str(providerKey)) == 0;
    }
    void LogAuditMessage(uint32_t code, uint32_t severity, const WXNString& text, uint32_t category,
                         uint32_t timeStamp) override {
        State& s = state();
        std::lock_guard<std::mutex> g(s.lock);
        s.records.push_back(Record{code, severity, str(text), category, timeStamp});
    }
    // As the default context handler: no dictated port; a peer is "known"
    // but nothing is written.
    bool getRemoteCIMPort(int&, bool) override { return false; }
    bool getPeerIPInformation(WXNString&, WXNString&, bool&) override { return true; }
    void AddProviderRoleFiles(WXNValSlist<WXNString>& files) override {
        State& s = state();
        std::lock_guard<std::mutex> g(s.lock);
        ++s.roleFilesCalls;
        s.roleFilesSeen.clear();
        WXNValSlistIterator<WXNString> it(files);
        while (it())
            s.roleFilesSeen += str(it.key()) + "\n";
        for (const std::string& name : s.roleFilesToAdd)
            files.append(WXNString(name.c_str()));
    }
    void AuditTransaction(IWexaOperation& operation,
                          const WXNSmrPtr<IWexaTransaction>& transaction) override {
        std::string entry = str(operation.getOperationName());
        if (transaction.IsNull())
            entry += " without transaction";
        State& s = state();
        std::lock_guard<std::mutex> g(s.lock);
        s.audited.push_back(entry);
    }
    void handleFailoverException(const qumo::IProvider*, IWexaOperation& operation,
                                 const CWexaProviderFailOverException&) override {
        int mode;
        {
            State& s = state();
            std::lock_guard<std::mutex> g(s.lock);
            ++s.failoverCalls;
            mode = s.failoverAnswer;
        }
        switch (mode) {
        case TCH_FAILOVER_ERROR:
            operation.setErrorContext(WexaBaseException("", "handleFailoverException", "",
                                                        TEST_CONTEXT_HANDLER_PEER_TEXT, 1));
            break;
        case TCH_FAILOVER_RETURN: {
            IWexaInvokeMethodOperation* method =
                dynamic_cast<IWexaInvokeMethodOperation*>(&operation);
            if (method != nullptr)
                method->setReturn(WXNSmrPtr<IWexaValue>(
                    new CWexaValue(WXNString(TEST_CONTEXT_HANDLER_PEER_TEXT))));
            break;
        }
        case TCH_FAILOVER_THROW:
            throw CWexaProviderException("handleFailoverException",
                                         "the test handler has no peer", 1);
        default:
            break;
        }
    }
    void fileChangeNotification(const WXNString& path) override {
        State& s = state();
        std::lock_guard<std::mutex> g(s.lock);
        s.changedFiles.push_back(str(path));
        if (s.fileChangeThrows)
            throw CWexaProviderException("fileChangeNotification",
                                         "the test handler cannot copy the file", 1);
    }
    unsigned int GetSPID() override {
        State& s = state();
        std::lock_guard<std::mutex> g(s.lock);
        ++s.spidCalls;
        return s.spid;
    }
};

class TestSharedStore : public qumo::IQumoSharedStore {
public:
    FileTransaction* createSharedStoreTransaction(const WXNString& temporaryFile,
                                                  const WXNString& commitFile) override {
        {
            State& s = state();
            std::lock_guard<std::mutex> g(s.lock);
            ++s.transactions;
        }
        return new FileTransaction(temporaryFile, commitFile);
    }
};

class TestCommunicationThread : public qumo::IQumoCommunicationThread {
public:
    WXNString GetTranslatedSocketAddress(const WXNString&) override { return WXNString(); }

    bool HandleRequest(WXNGenericHTTPIStream*, WXNGenericHTTPOStream* ostr) override {
        int mode;
        {
            State& s = state();
            std::lock_guard<std::mutex> g(s.lock);
            ++s.handleRequestCalls;
            mode = s.communication;
        }
        switch (mode) {
        case TCH_HANDLE: {
            static const char text[] = TEST_CONTEXT_HANDLER_HANDLED_TEXT;
            ostr->setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
            ostr->write(text, sizeof(text) - 1);
            ostr->flush();
            return true;
        }
        case TCH_THROW_WEXA:
            throw CWexaProviderException("HandleRequest", "the test handler refuses the connection", 1);
        case TCH_THROW_OTHER:
            throw std::runtime_error("the test handler refuses the connection");
        default:
            return false;
        }
    }

    bool IsCustomSocket(const WXNString& address) override {
        State& s = state();
        std::lock_guard<std::mutex> g(s.lock);
        ++s.socketQueries;
        s.queriedAddress = str(address);
        return s.customSet && s.customAddress == s.queriedAddress;
    }

    int InitializeSocket(WXNSocket** socket, const WXNString& address, int timeout, bool secure) override {
        std::string host;
        int port;
        {
            State& s = state();
            std::lock_guard<std::mutex> g(s.lock);
            ++s.socketInits;
            s.initAddress = str(address);
            s.initTimeout = timeout;
            s.initSecure = secure;
            host = s.customHost;
            port = s.customPort;
        }
        if (host.empty())
            return 0;
        WXNSmrPtr<WXNSockAddr> to(new WXNSockAddr(WXNString(host.c_str()), port, 0, 1, 0, false));
        WXNSocket* made = new WXNSocket(to, timeout, 1);
        made->setConnectTimeout(timeout);
        made->setSndTimeout(timeout);
        *socket = made;
        return 0;
    }
};

class TestContextManager : public qumo::IQumoContextManager {
public:
    void getPluginName(WXNString& rPluginName) const override { rPluginName = "Test ContextManager Plugin"; }
    qumo::IQumoCommunicationThread* getCommunicationThread() override {
        State& s = state();
        std::lock_guard<std::mutex> g(s.lock);
        return s.communication == TCH_NO_COMMUNICATION ? nullptr : &_communication;
    }
    qumo::IQumoSharedStore* getSharedStore() override { return &_store; }
    qumo::IQumoContextUtilities* getContextUtilities() override {
        State& s = state();
        std::lock_guard<std::mutex> g(s.lock);
        return s.noUtilities ? nullptr : &_utilities;
    }
    void shutdown() override {}

private:
    TestContextUtilities _utilities;
    TestSharedStore _store;
    TestCommunicationThread _communication;
};

}  // namespace

extern "C" {

#ifndef TCH_NO_ENTRY
__attribute__((visibility("default"))) qumo::IPlugin* getQumoContextManager(void)
{
    ++g_entryCalls;
    // Widens the window in which a second first caller could slip in.
    if (g_entryDelayMs.load() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(g_entryDelayMs.load()));
#if defined(TCH_ENTRY_RETURNS_NULL)
    return nullptr;
#elif defined(TCH_ENTRY_THROWS)
    throw CWexaProviderException("getQumoContextManager", "context handler refuses to start", 6);
#else
    return new TestContextManager();
#endif
}
#endif

unsigned int tch_entry_calls(void) { return g_entryCalls.load(); }

void tch_set_entry_delay_ms(unsigned int ms) { g_entryDelayMs = ms; }

void tch_reset(void)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.refused.clear();
    s.spid = 0;
    s.noUtilities = false;
    s.shouldLoadCalls = 0;
    s.spidCalls = 0;
    s.transactions = 0;
    s.records.clear();
    s.communication = TCH_NO_COMMUNICATION;
    s.handleRequestCalls = 0;
    s.customSet = false;
    s.customAddress.clear();
    s.customHost.clear();
    s.customPort = 0;
    s.socketQueries = 0;
    s.queriedAddress.clear();
    s.socketInits = 0;
    s.initAddress.clear();
    s.initTimeout = 0;
    s.initSecure = false;
    s.roleFilesToAdd.clear();
    s.roleFilesCalls = 0;
    s.roleFilesSeen.clear();
    s.changedFiles.clear();
    s.fileChangeThrows = false;
    s.failoverAnswer = TCH_FAILOVER_IGNORE;
    s.failoverCalls = 0;
    s.audited.clear();
}

void tch_refuse_provider(const char* key)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.refused.insert(key != nullptr ? key : "");
}

void tch_set_spid(unsigned int spid)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.spid = spid;
}

void tch_set_no_context_utilities(int set)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.noUtilities = set != 0;
}

unsigned int tch_should_load_calls(void)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    return s.shouldLoadCalls;
}

unsigned int tch_spid_calls(void)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    return s.spidCalls;
}

unsigned int tch_transactions_created(void)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    return s.transactions;
}

unsigned int tch_audit_count(void)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    return static_cast<unsigned int>(s.records.size());
}

long tch_audit_record(unsigned int index, uint32_t* code, uint32_t* severity, char* text,
                      size_t textSize, uint32_t* category, uint32_t* timeStamp)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    if (index >= s.records.size())
        return -1;
    const Record& r = s.records[index];
    if (code != nullptr)
        *code = r.code;
    if (severity != nullptr)
        *severity = r.severity;
    if (category != nullptr)
        *category = r.category;
    if (timeStamp != nullptr)
        *timeStamp = r.timeStamp;
    return copyOut(r.text, text, textSize);
}

void tch_set_communication(int mode)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.communication = mode;
}

unsigned int tch_handle_request_calls(void)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    return s.handleRequestCalls;
}

void tch_set_custom_socket(const char* address, const char* host, int port)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.customSet = address != nullptr;
    s.customAddress = address != nullptr ? address : "";
    s.customHost = host != nullptr ? host : "";
    s.customPort = port;
}

unsigned int tch_custom_socket_queries(void)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    return s.socketQueries;
}

unsigned int tch_initialize_socket_calls(void)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    return s.socketInits;
}

long tch_last_socket_call(int initialized, char* address, size_t addressSize, int* timeout,
                          int* secure)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    if (initialized != 0) {
        if (s.socketInits == 0)
            return -1;
        if (timeout != nullptr)
            *timeout = s.initTimeout;
        if (secure != nullptr)
            *secure = s.initSecure ? 1 : 0;
        return copyOut(s.initAddress, address, addressSize);
    }
    if (s.socketQueries == 0)
        return -1;
    return copyOut(s.queriedAddress, address, addressSize);
}

void tch_add_role_file(const char* name)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.roleFilesToAdd.push_back(name != nullptr ? name : "");
}

unsigned int tch_role_files_calls(void)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    return s.roleFilesCalls;
}

long tch_role_files_seen(char* text, size_t textSize)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    if (s.roleFilesCalls == 0)
        return -1;
    return copyOut(s.roleFilesSeen, text, textSize);
}

unsigned int tch_file_change_count(void)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    return static_cast<unsigned int>(s.changedFiles.size());
}

long tch_file_change(unsigned int index, char* path, size_t pathSize)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    if (index >= s.changedFiles.size())
        return -1;
    return copyOut(s.changedFiles[index], path, pathSize);
}

void tch_set_file_change_throws(int set)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.fileChangeThrows = set != 0;
}

void tch_set_failover_answer(int mode)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.failoverAnswer = mode;
}

unsigned int tch_failover_calls(void)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    return s.failoverCalls;
}

unsigned int tch_audited_count(void)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    return static_cast<unsigned int>(s.audited.size());
}

long tch_audited(unsigned int index, char* text, size_t textSize)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    if (index >= s.audited.size())
        return -1;
    return copyOut(s.audited[index], text, textSize);
}

}  // extern "C"
