// The provider library of the registry tests: fixture sessions behind
// session managers, with switches in the settings for failures and a
// count of what was made.
#include "RegistryFixture.h"

#include <atomic>
#include <mutex>
#include <stdexcept>

#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/base/SessionManager.h"
#include "support/FixtureClasses.h"
#include "support/FixtureSession.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
using com::vantor::pelk::bexl::io::Properties;

std::atomic<unsigned> factories(0);
std::atomic<unsigned> managersAlive(0);
std::atomic<unsigned> sessionsMade(0);
std::atomic<unsigned> sessionsAlive(0);
std::atomic<unsigned> starts(0);
std::atomic<unsigned> doubleStarts(0);
std::atomic<unsigned> maxPerEntry(0);
std::mutex perEntryLock;
// Sessions that keep themselves after a failed start, so that their entry
// is not given back at once.
std::mutex keptLock;
std::vector<api::SessionRef> kept;
unsigned perEntry[2] = {0, 0};

const std::string LIST_KEY = "/com.vantor.pelk.tirsa.api.Session.providers";

// One class C of root/n, on no host or on host H1 or h2.
const api::ClassDef* hostClass(const std::string& which)
{
    static const tirsatest::FixtureClass plain("root/n:C", nullptr,
                                               {{"Id", api::Type::TYPE_UINT32, true, false,
                                                 nullptr}});
    static const tirsatest::FixtureClass h1("//H1/root/n:C", nullptr,
                                            {{"Id", api::Type::TYPE_UINT32, true, false,
                                              nullptr}});
    static const tirsatest::FixtureClass h2("//h2/root/n:C", nullptr,
                                            {{"Id", api::Type::TYPE_UINT32, true, false,
                                              nullptr}});
    return which == "h1" ? &h1.def() : which == "h2" ? &h2.def() : &plain.def();
}

// A provider's own failure type: its code goes with the library.
class FixtureException : public api::Exception {
public:
    explicit FixtureException(const char* what)
        : api::Exception(3, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 4, what)
    {
    }
    com::vantor::pelk::bexl::type::Cloneable* clone(bool) const override { return new FixtureException(*this); }
    [[noreturn]] void raise() const override { throw *this; }
};

[[noreturn]] void fail(const std::string& how, const char* what)
{
    if (how == "own")
        throw FixtureException(what);
    if (how == "object")
        throw api::Exception(1, api::ERROR_CLASS_SECURITY, api::ERROR_FAMILY_ACCESS_DENIED, 0, 2,
                             what);
    if (how == "runtime")
        throw std::runtime_error(what);
    throw 7;
}

class ProviderSession : public tirsatest::FixtureSession {
public:
    ProviderSession(std::vector<const api::ClassDef*> classes, const std::string& sid,
                    const Properties& config)
        : FixtureSession(std::move(classes), sid), config(config)
    {
        ++sessionsMade;
        ++sessionsAlive;
    }

    const Properties getConfigProperties() const override { return config; }

    void start() override
    {
        ++starts;
        if (started.exchange(true))
            ++doubleStarts;
        const std::string how = setting("fixture.start");
        if (how.empty())
            return;
        if (setting("fixture.start.keep") == "true") {
            std::lock_guard<std::mutex> hold(keptLock);
            kept.push_back(api::SessionRef(this));
        }
        fail(how, "start failed");
    }

    InstanceIteratorRef getInstances(const api::ClassDef& type,
                                     const api::PropertySet& constraints) const override
    {
        const std::string peer = setting("fixture.peer");
        if (!peer.empty()) {
            // A provider hook that opens and drops another session.
            api::SessionRef other = api::Session::getSession(peer, config);
            other.clear();
        }
        return FixtureSession::getInstances(type, constraints);
    }

    InstanceIteratorRef getCachedInstances(const api::ClassDef& type,
                                           const api::PropertySet& constraints) const override
    {
        const std::string how = setting("fixture.cache");
        if (!how.empty())
            fail(how, "cache failed");
        return FixtureSession::getCachedInstances(type, constraints);
    }

protected:
    ~ProviderSession() override { --sessionsAlive; }

private:
    std::string setting(const char* tag) const
    {
        return config.getProperty(getConfigInstanceId() + "/" + tag);
    }

    const Properties config;
    std::atomic<bool> started{false};
};

class Manager : public api::base::SessionManager {
public:
    explicit Manager(int which) : entry(which)
    {
        ++factories;
        ++managersAlive;
        std::lock_guard<std::mutex> hold(perEntryLock);
        const unsigned now = ++perEntry[entry];
        if (now > maxPerEntry)
            maxPerEntry = now;
    }

protected:
    ~Manager() override
    {
        --managersAlive;
        std::lock_guard<std::mutex> hold(perEntryLock);
        --perEntry[entry];
    }

    api::SessionRef getSession(const std::string& instanceId, const Properties& config) override
    {
        const std::string acquire = config.getProperty(instanceId + "/fixture.acquire");
        if (!acquire.empty())
            fail(acquire, "acquire failed");
        // The registry puts the session's own provider first in the list.
        const std::string listed = config.getProperty(instanceId + LIST_KEY);
        const std::string provider = listed.substr(0, listed.find(' '));
        const std::string classes = config.getProperty(instanceId + "/fixture.classes");
        std::vector<const api::ClassDef*> served;
        if (classes == "plain" || classes == "h1" || classes == "h2")
            served = {hostClass(classes)};
        else if (classes != "none")
            served = tirsatest::classes::all();
        return api::SessionRef(
            new ProviderSession(served, instanceId + ":" + provider, config));
    }

private:
    const int entry;
};

}  // namespace

extern "C" {

api::base::SessionManager* tirsatest_fixture_SessionManager()
{
    return new Manager(0);
}

api::base::SessionManager* tirsatest_fixture_OtherManager()
{
    return new Manager(1);
}

api::base::SessionManager* tirsatest_fixture_NullManager()
{
    return nullptr;
}

api::base::SessionManager* tirsatest_fixture_ThrowingManager()
{
    throw std::logic_error("factory failed");
}

void tirsatest_fixture_release_kept()
{
    std::vector<api::SessionRef> going;
    {
        std::lock_guard<std::mutex> hold(keptLock);
        going.swap(kept);
    }
}

void tirsatest_fixture_counts(TirsaFixtureCounts* out)
{
    out->factories = factories;
    out->managersAlive = managersAlive;
    out->sessionsMade = sessionsMade;
    out->sessionsAlive = sessionsAlive;
    out->starts = starts;
    out->doubleStarts = doubleStarts;
    out->maxManagersPerEntry = maxPerEntry;
}
}
