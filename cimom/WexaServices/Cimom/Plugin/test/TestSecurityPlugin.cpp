// The test security plug-in (libtestsecurityplugin.so, entry
// getQumoSecurityManager): the in-memory services of FakeSecurity.h with
// one administrator account taken from settings "AdminUser" and
// "AdminPassword" of category "TestSecurityPlugin" when the entry runs.
// Built several times: the variants without an entry, with an entry that
// answers null, one that throws a security exception and one that throws
// something else serve the loader's failure tests.
#include <atomic>
#include <chrono>
#include <thread>

#include "FakeSecurity.h"
#include "QumoConfigManager.h"

namespace {

std::atomic<unsigned int> g_entryCalls(0);
std::atomic<unsigned int> g_entryDelayMs(0);

}  // namespace

extern "C" {

#ifndef TSP_NO_ENTRY
__attribute__((visibility("default"))) qumo::IPlugin* getQumoSecurityManager(void)
{
    ++g_entryCalls;
    // Widens the window in which a second first caller could slip in.
    if (g_entryDelayMs.load() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(g_entryDelayMs.load()));
#if defined(TSP_ENTRY_RETURNS_NULL)
    return nullptr;
#elif defined(TSP_ENTRY_THROWS)
    throw qumo::security::AccessDeniedException("TestSecurityPlugin.cpp", "getQumoSecurityManager",
                                                "security plug-in refuses to start");
#elif defined(TSP_ENTRY_THROWS_UNKNOWN)
    throw 42;
#else
    fakesec::StatePtr state = std::make_shared<fakesec::FakeSecurityState>();
    WXNString user = QumoConfigManager::getProperty("AdminUser", "TestSecurityPlugin");
    WXNString password = QumoConfigManager::getProperty("AdminPassword", "TestSecurityPlugin");
    if (!user.isNull() && !password.isNull()) {
        state->adminUser = fakesec::str(user);
        state->accounts[state->adminUser] = fakesec::Account{fakesec::str(password), "administrator"};
    }
    return new fakesec::FakeSecurityManager(state);
#endif
}
#endif

__attribute__((visibility("default"))) unsigned int tsp_entry_calls(void) { return g_entryCalls.load(); }

__attribute__((visibility("default"))) void tsp_set_entry_delay_ms(unsigned int ms) { g_entryDelayMs = ms; }

}  // extern "C"
