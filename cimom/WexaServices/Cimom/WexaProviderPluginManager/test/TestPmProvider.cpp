// A provider plug-in for the provider manager's tests. Built once per name:
// PM_NAME is the provider name, PM_ENTRY and PM_DELETE its entry and release
// functions. Every call is appended as "<name> <event>" to the file named
// by PM_TEST_EVENTS; PM_FAIL_<name>_<phase> makes that phase throw, and
// PM_HOLD_<name>_<phase> (a FIFO's path) holds it, once recorded, until a
// byte can be read from the FIFO.
// PM_STARTED_VERSION_<name> is the version it reports once started (empty:
// none). PM_NO_ENTRY builds a library without entry, PM_ENTRY_RETURNS_NULL one
// whose entry answers null, PM_CONTROLLING the controlling provider, which
// serves the native provider it is handed.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "CWexaProviderException.h"
#include "IWexaProvider.h"
#include "WexaProviderArgument.h"

namespace {

void record(const std::string& line)
{
    const char* file = getenv("PM_TEST_EVENTS");
    if (file == nullptr || *file == '\0')
        return;
    int fd = ::open(file, O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (fd < 0)
        return;
    std::string text = line + "\n";
    ssize_t written = ::write(fd, text.data(), text.size());
    (void)written;
    ::close(fd);
}

class TestProvider : public IWexaProvider {
public:
    explicit TestProvider(const std::string& name) : _name(name) {}
    ~TestProvider() override {}

    WXNValue deregisterObserver(WXNInstanceName instanceName, WXNSmrPtr<IWexaSubscriber> subscriber,
                                IWexaIndication::IndicationType type,
                                WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                WXNTransaction transaction) override
    {
        return IWexaProvider::deregisterObserver(instanceName, subscriber, type, filter,
                                                 transaction);
    }
    void startup() override
    {
        phase("startup");
        const char* started = getenv(("PM_STARTED_VERSION_" + _name).c_str());
        if (started != nullptr)
            _version = started;
    }
    void postStartup() override { phase("postStartup"); }
    void postStartupIsComplete() override { phase("postStartupIsComplete"); }
    void shutdown() override { phase("shutdown"); }
    void initialize(WXNSmrPtr<IWexaRepository> repository) override
    {
        phase("initialize");
        IWexaProvider::initialize(repository);
    }
    void setWorkArea(const WXNString& workAreaPath) override
    {
        record(_name + " workArea " + workAreaPath.data());
        IWexaProvider::setWorkArea(workAreaPath);
    }
    bool getVersion(WXNString& version) override
    {
        if (_version.empty())
            return false;
        version = WXNString(_version.c_str());
        return true;
    }
    WXNString getProviderName() override { return WXNString(_name.c_str()); }
    void setProviderContext(const WXNSmrPtr<qumo::IProviderContext>& context) override
    {
        record(_name + " context");
        IWexaProvider::setProviderContext(context);
    }

private:
    void phase(const char* name)
    {
        record(_name + " " + name);
        const char* hold = getenv(("PM_HOLD_" + _name + "_" + name).c_str());
        if (hold != nullptr) {
            int fd = ::open(hold, O_RDONLY);
            char byte = 0;
            if (fd >= 0) {
                ssize_t got = ::read(fd, &byte, 1);
                (void)got;
                ::close(fd);
            }
        }
        std::string key = "PM_FAIL_" + _name + "_" + name;
        if (getenv(key.c_str()) != nullptr)
            throw CWexaProviderException("TestProvider",
                                         WXNString((std::string(name) + " refused").c_str()), 1);
    }

    std::string _name;
    std::string _version = "1.2.3";
};

std::vector<std::unique_ptr<TestProvider> >& providers()
{
    static std::vector<std::unique_ptr<TestProvider> > list;
    return list;
}

}  // namespace

#ifndef PM_NO_ENTRY
extern "C" qumo::IProvider* PM_ENTRY(WexaProviderArgument* argument)
{
    WXNString given = argument == nullptr ? WXNString() : argument->getString();
    std::string text(given.isNull() ? "" : given.data());
    record(std::string(PM_NAME) + " entry " + text);
#ifdef PM_ENTRY_RETURNS_NULL
    return nullptr;
#else
    std::string name = PM_NAME;
#ifdef PM_CONTROLLING
    qumo::IProvider* native = argument == nullptr ? nullptr : argument->getProvider();
    if (native == nullptr || text.empty())
        return nullptr;
    WXNValSlist<WXNString> nameSpaces;
    argument->getNamespaces(nameSpaces);
    record(name + " serves " + native->getProviderName().data() + " in " +
           (nameSpaces.isEmpty() ? "" : nameSpaces.at(0).data()));
    name = text;
#endif
    providers().emplace_back(new TestProvider(name));
    return providers().back().get();
#endif
}
#endif

extern "C" void PM_DELETE()
{
    record(std::string(PM_NAME) + " deleted");
    providers().clear();
}
