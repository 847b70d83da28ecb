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
#include <string>
#include <thread>
#include <vector>

#include "FileTransaction.h"
#include "IQumoContextManager.h"
#include "IQumoContextUtilities.h"
#include "IQumoSharedStore.h"
#include "WXNString.h"

#ifdef TCH_ENTRY_THROWS
#include "CWexaProviderException.h"
#endif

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
};

std::atomic<unsigned int> g_entryCalls(0);
std::atomic<unsigned int> g_entryDelayMs(0);

State& state()
{
    static State* s = new State();  // outlives every static destructor
    return *s;
}

std::string str(const WXNString& s) { return std::string(s.buffer() ? s.buffer() : "", s.length()); }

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

class TestContextManager : public qumo::IQumoContextManager {
public:
    void getPluginName(WXNString& rPluginName) const override { rPluginName = "Test ContextManager Plugin"; }
    qumo::IQumoCommunicationThread* getCommunicationThread() override { return nullptr; }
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
    if (text != nullptr && textSize > 0) {
        size_t n = std::min(textSize - 1, r.text.size());
        std::memcpy(text, r.text.data(), n);
        text[n] = '\0';
    }
    return static_cast<long>(r.text.size());
}

}  // extern "C"
