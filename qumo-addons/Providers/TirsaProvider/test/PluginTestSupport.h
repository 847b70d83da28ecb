// What the plug-in tests share: the bridge provider over the plug-in test
// session with a provider context of the test (its profile manager is the
// server's own), and the server log's lines of every source, kept as
// "source|severity|text". Header only.
#ifndef TIRSA_PROVIDER_TEST_PLUGINTESTSUPPORT_H
#define TIRSA_PROVIDER_TEST_PLUGINTESTSUPPORT_H

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "ILogDestination.h"
#include "IProviderContext.h"
#include "ISMISSubscriptionManager.h"
#include "Manager.h"
#include "PluginSession.h"
#include "WXNLog.h"
#include "WexaProviderArgument.h"
#include "manager/Container.h"
#include "manager/TirsaProvider.h"
#include "translator/Namespace.h"

namespace pltest {

class Log : public qumo::log::ILogDestination {
public:
    void log(const char* source, Severity severity, uint32_t, const char* msg) override
    {
        std::lock_guard<std::mutex> guard(lock);
        lines.push_back(std::string(source ? source : "") + "|" + std::to_string(severity) + "|" + (msg ? msg : ""));
    }
    Severity getSeverity() const override { return LOGSEV_TRACE; }
    void setSeverity(Severity) override {}
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }

private:
    std::mutex lock;
    std::vector<std::string> lines;
};

inline Log& serverLog()
{
    static Log* log = [] {
        Log* made = new Log();
        WXNLog::Initialize(WXNLog::CIMOMLOG, made, "cimomlog.txt");
        return made;
    }();
    return *log;
}

class Context : public qumo::IProviderContext {
public:
    explicit Context(bool withProfiles = true)
    {
        if (withProfiles)
            profiles = WXNSmrPtr<qumo::profile::IManager>(new qumo::profile::Manager());
    }
    void deliverIndication(const WXNString&, const WXNSmrPtr<IWexaObject>&) override {}
    void deliverLegacyIndication(const WXNSmrPtr<IWexaIndication>&) override {}
    WXNSmrPtr<qumo::profile::IManager> getProfileManager() override { return profiles; }
    WXNSmrPtr<IWexaRepository> getCimomOperationInterface() const override { return WXNSmrPtr<IWexaRepository>(); }
    WXNString getAdvertisedHostName() const override { return WXNString("advertised.host"); }
    qumo::IQumoServer& getQumoServer() const override { throw std::logic_error("no server"); }
    WXNString getListeningUrl() const override { return WXNString(); }
    void setListeningUrl(const WXNString&) override {}

    WXNSmrPtr<qumo::profile::IManager> profiles;

protected:
    WXNSmrPtr<qumo::ISMISSubscriptionManager> getSMISSubscriptionManager() override
    {
        return WXNSmrPtr<qumo::ISMISSubscriptionManager>();
    }
};

// A bridge provider whose container holds the test session and context,
// as start-up leaves them.
struct Bridge {
    explicit Bridge(const WXNSmrPtr<qumo::IProviderContext>& context, const char* instanceId = "pltest:plugin")
    {
        WexaProviderArgument argument;
        argument.setString(instanceId);
        provider.reset(new qumo::provider::tirsa::manager::TirsaProvider(&argument));
        qumo::provider::tirsa::manager::Container& c = container();
        c.f_session = Session::ref();
        c.n_indicationManager = context;
        c.f_sessionId = "pltest";
        c.f_providerId = "plugin";
        qumo::provider::tirsa::translator::C::Namespace::setDefaultHost(context->getAdvertisedHostName());
        c.state.shutdown.store(false);
    }
    ~Bridge() { container().f_session.clear(); }
    qumo::provider::tirsa::manager::Container& container() { return provider->getContainer(); }

    std::unique_ptr<qumo::provider::tirsa::manager::TirsaProvider> provider;
};

}  // namespace pltest

#endif
