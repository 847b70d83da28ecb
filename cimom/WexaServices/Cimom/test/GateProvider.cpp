// A provider library for the server's end-to-end tests: its provider holds
// the server in start-up (in its startup), in post-start-up (in its
// postStartup), in shutdown (in its disableIndications), in the end of its
// background work (stopBackgroundWork), in its own shutdown (shutdown) or
// in a call of the method Hold of its element for as long as the file
// "hold-start", "hold-post-start", "hold-shutdown", "hold-background",
// "hold-provider-shutdown" or "hold-call" exists in the directory named by
// the environment variable QUMO_TEST_GATE_DIR. On entering a hold it
// creates "in-start", "in-post-start", "in-shutdown", "in-background",
// "in-provider-shutdown" or "in-call" there, so the test knows the server
// has reached it. A hold ends after two minutes at most, so a test that
// fails cannot leave the server hanging; Hold then returns 0. Like a
// provider that builds its data as it starts, it holds its one element,
// Gate_Element.Name="gate", only once started. The object is made by the
// library's entry and deleted by its release, as a shipped provider's is,
// so a call after the server released it is one to freed memory; and, as
// a provider keeps its state in objects of static storage, a hold reads
// the directory from one at every turn, so a hold that the process's exit
// runs beside meets it destroyed.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "CWexaNameSpacePath.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaProvider.h"

class WexaProviderArgument;

namespace {

bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string fromEnvironment(const char* name)
{
    const char* value = ::getenv(name);
    return value != nullptr ? value : "";
}

const std::string gateDir = fromEnvironment("QUMO_TEST_GATE_DIR");

void holdWhile(const char* holdFile, const char* reachedFile)
{
    if (gateDir.empty() || !exists(gateDir + "/" + holdFile))
        return;
    std::ofstream(gateDir + "/" + reachedFile) << "reached\n";
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (exists(gateDir + "/" + holdFile) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

class GateProvider : public IWexaProvider {
public:
    void startup() override
    {
        holdWhile("hold-start", "in-start");
        _started = true;
    }
    void postStartup() override { holdWhile("hold-post-start", "in-post-start"); }
    void enumerateInstanceNames(IInstanceNameCollector& results, const WXNString& nameSpace,
                                const WXNString& className, const WXNTransaction&) override
    {
        if (!_started || !className.equalsIgnoreCase("Gate_Element"))
            return;
        results.add(element(nameSpace)->getInstanceName());
    }
    void getInstance(WXNObject& result, const WXNString& nameSpace, WXNInstanceName instanceName,
                     WXNTransaction, const PropertyList&) override
    {
        if (!_started || instanceName.IsNull() ||
            !instanceName->getClassname().equalsIgnoreCase("Gate_Element"))
            return;
        result = element(nameSpace);
    }
    WXNCIMStatus disableIndications() override
    {
        holdWhile("hold-shutdown", "in-shutdown");
        return IWexaProvider::disableIndications();
    }
    void stopBackgroundWork() override { holdWhile("hold-background", "in-background"); }
    void shutdown() override { holdWhile("hold-provider-shutdown", "in-provider-shutdown"); }
    WXNValue executeMethod(WXNString nameSpace, WXNInstanceName instanceName, WXNString methodName,
                           WXNParameterList in, WXNParameterList out,
                           WXNTransaction transaction) override
    {
        if (!methodName.equalsIgnoreCase("Hold"))
            return IWexaProvider::executeMethod(nameSpace, instanceName, methodName, in, out,
                                                transaction);
        holdWhile("hold-call", "in-call");
        return WXNValue(new CWexaValue(0u, CWexaType::uint32));
    }
    WXNValue deregisterObserver(WXNInstanceName instanceName, WXNSmrPtr<IWexaSubscriber> subscriber,
                                IWexaIndication::IndicationType type,
                                WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                WXNTransaction transaction) override
    {
        return IWexaProvider::deregisterObserver(instanceName, subscriber, type, filter,
                                                 transaction);
    }

private:
    static WXNObject element(const WXNString& nameSpace)
    {
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > properties(
            new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
        properties->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(
            "Name", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("gate"))), true)));
        WXNSmrPtr<IWexaNameSpacePath> path(new CWexaNameSpacePath("", nameSpace));
        return WXNObject(new CWexaObject(path, "Gate_Element", "", properties));
    }

    std::atomic<bool> _started{false};
};

std::mutex gateLock;
GateProvider* gate = nullptr;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) qumo::IProvider* getWexaGateProvider(WexaProviderArgument*)
{
    std::lock_guard<std::mutex> hold(gateLock);
    if (gate == nullptr)
        gate = new GateProvider();
    return gate;
}

__attribute__((visibility("default"))) void deleteWexaGateProvider()
{
    std::lock_guard<std::mutex> hold(gateLock);
    delete gate;
    gate = nullptr;
}
}
