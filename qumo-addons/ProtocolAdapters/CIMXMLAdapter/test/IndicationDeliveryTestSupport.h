// What the indication delivery tests share:
// - a provider world: real registration files and the real provider manager
//   over the provider library of the in-process request tests, whose
//   provider "First" serves, in "interop", the CIM_IndicationService
//   instances a test gives and the listener destination classes
//   (CIM_ListenerDestination, CIM_ListenerDestinationCIMXML, CX_Listener
//   below it, CIM_ListenerDestinationWSManagement) and CX_TestAlert;
// - a context whose class look-ups go to that manager's repository;
// - a listener on a free loop-back port (plain or TLS) that records each
//   request and answers with the status the test sets;
// - builders of indications and destinations, and the server log.
// The world is built once per process, and the retry options are read
// once per process: World::firstDeliveryLog makes that first delivery at a
// known point and keeps what it logged.
#ifndef CXA_INDICATION_DELIVERY_TEST_SUPPORT_H
#define CXA_INDICATION_DELIVERY_TEST_SUPPORT_H

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "../../../../cimom/WexaServices/WexaUtilities/cim/test/CimWriterTestUtil.h"
#include "AdapterTestSupport.h"
#include "CIMApi.h"
#include "CIMIndicationDeliveryService.h"
#include "CWexaNameSpacePath.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaRepository.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "HTTPTestServer.h"
#include "QumoConfigManager.h"
#include "TestContextHandler.h"
#include "WexaProviderPluginManager.h"
#include "WxnForwardingProvider.h"

namespace cxadelivery {

typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > Properties;

inline std::string str(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

inline WXNSmrPtr<IWexaProperty> property(const char* name, IWexaValue* value, bool key = false)
{
    return WXNSmrPtr<IWexaProperty>(new CWexaProperty(name, WXNSmrPtr<IWexaValue>(value), key));
}

inline WXNSmrPtr<IWexaObject> instance(const char* nameSpace, const char* className,
                                       WXNSmrPtr<Properties> properties)
{
    return WXNSmrPtr<IWexaObject>(new CWexaObject(
        WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", nameSpace)), className, "",
        properties));
}

// An instance of CIM_IndicationService; a negative number leaves that
// property out.
inline WXNSmrPtr<IWexaObject> indicationService(const char* name, long long attempts,
                                                long long interval)
{
    WXNSmrPtr<Properties> p(new Properties());
    p->append(property("Name", new CWexaValue(WXNString(name)), true));
    if (attempts >= 0)
        p->append(property("DeliveryRetryAttempts",
                           new CWexaValue(static_cast<unsigned short>(attempts),
                                          CWexaType::uint16)));
    if (interval >= 0)
        p->append(property("DeliveryRetryInterval",
                           new CWexaValue(static_cast<WXNuint64>(interval), CWexaType::uint64)));
    return instance("interop", "CIM_IndicationService", p);
}

// An alert with a text that needs escaping.
inline WXNSmrPtr<IWexaObject> indication(const char* message = "disk <7> & \"more\"")
{
    WXNSmrPtr<Properties> p(new Properties());
    p->append(property("Message", new CWexaValue(WXNString(message))));
    p->append(property("Severity",
                       new CWexaValue(static_cast<unsigned short>(3), CWexaType::uint16)));
    return instance("interop", "CX_TestAlert", p);
}

// A listener destination; a null text leaves the property out.
inline WXNSmrPtr<IWexaObject> destination(const char* target, const char* name = "listener one",
                                          const char* className = "CIM_ListenerDestinationCIMXML")
{
    WXNSmrPtr<Properties> p(new Properties());
    if (name != nullptr)
        p->append(property("Name", new CWexaValue(WXNString(name)), true));
    if (target != nullptr)
        p->append(property("Destination", new CWexaValue(WXNString(target))));
    return instance("interop", className, p);
}

// Serves the CIM_IndicationService instances the world was given.
class IndicationServiceProvider : public ForwardingProvider {
public:
    std::vector<WXNSmrPtr<IWexaObject> > services;

    void enumerateInstances(IInstanceCollector& results, const WXNString&,
                            const WXNString& className, const WXNTransaction&,
                            const PropertyList&) override
    {
        for (const WXNSmrPtr<IWexaObject>& o : answer(className))
            results.add(o);
    }
    WXNObjectList enumerateInstances(WXNString, WXNString className, WXNTransaction) override
    {
        WXNObjectList list(new WXNValSlist<WXNObject>());
        for (const WXNSmrPtr<IWexaObject>& o : answer(className))
            list->append(o);
        return list;
    }
    WXNString getProviderName() override { return "First"; }

private:
    std::vector<WXNSmrPtr<IWexaObject> > answer(const WXNString& className) const
    {
        if (className.equalsIgnoreCase("CIM_IndicationService"))
            return services;
        return {};
    }
};

class World;

// The test context with class look-ups through the world's repository.
class DeliveryContext : public cxatest::TestContext {
public:
    explicit DeliveryContext(World& world) : _world(world) {}
    inline WXNSmrPtr<IWexaClass> getClass(const WXNString& nameSpace,
                                          const WXNString& className) override;

private:
    World& _world;
};

class World {
public:
    IndicationServiceProvider provider;
    WexaProviderPluginManager* manager = nullptr;
    WXNSmrPtr<IWexaRepository> repository;
    std::string failure;  // empty when the world is set up

    explicit World(const std::vector<WXNSmrPtr<IWexaObject> >& services)
    {
        provider.services = services;
        TestContextHandler::install();
        const char* build = getenv("QUMO_BUILD_DIR");
        const std::string libDir = std::string(build ? build : ".") + "/lib";
        void* library =
            dlopen((libDir + "/libppmrequesttestprovider.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (library == nullptr) {
            failure = dlerror();
            return;
        }
        typedef void (*Install)(const char*, qumo::IProvider*);
        reinterpret_cast<Install>(dlsym(library, "ppmrt_install_provider"))("First", &provider);
        char pattern[] = "/tmp/cxa_delivery_XXXXXX";
        const std::string dir = mkdtemp(pattern);
        const std::string file = dir + "/first_prg.xml";
        std::ofstream(file.c_str())
            << "<WexaProvider><Name Value=\"First\"/><NAMESPACE Value=\"interop\"/>"
               "<Vendor Value=\"Qumo tests\"/><PROTOCOLINTERFACE Value=\"CIM\"/>"
               "<APIMAPPING Value=\"Native\"/><Type Value=\"Instance\"/>"
               "<Location Value=\"ppmrequesttestprovider\"/><ClassList>"
               "<Class Name=\"CIM_IndicationService\"><Property Name=\"Name\" Type=\"string\"/>"
               "<Property Name=\"DeliveryRetryAttempts\" Type=\"uint16\"/>"
               "<Property Name=\"DeliveryRetryInterval\" Type=\"uint64\"/></Class>"
               "<Class Name=\"CIM_ListenerDestination\"><Property Name=\"Name\" Type=\"string\"/>"
               "<Property Name=\"Destination\" Type=\"string\"/></Class>"
               "<Class Name=\"CIM_ListenerDestinationCIMXML\" "
               "BaseClass=\"CIM_ListenerDestination\"/>"
               "<Class Name=\"CX_Listener\" BaseClass=\"CIM_ListenerDestinationCIMXML\"/>"
               "<Class Name=\"CIM_ListenerDestinationWSManagement\" "
               "BaseClass=\"CIM_ListenerDestination\"/>"
               "<Class Name=\"CX_TestAlert\"><Property Name=\"Message\" Type=\"string\"/>"
               "<Property Name=\"Severity\" Type=\"uint16\"/></Class>"
               "</ClassList></WexaProvider>\n";
        QumoConfigManager* config = QumoConfigManager::getInstance();
        config->setString("PluginManager", "PrgDir", dir.c_str());
        config->setString("PluginManager", "PluginDir", libDir.c_str());
        config->setString(QumoConfigManager::category_QUMO, "ProviderWorkAreaBase", dir.c_str());
        config->setString("Security", "PluginName", "ppmrequesttestprovider");
        // The service reads its retry options through the server's own
        // client, which finds the local server by the port configuration.
        CIMApi::setPortInfo(WXNSmrPtr<qumo::PortInfo>(new cxatest::TestPortInfo()));
        manager = new WexaProviderPluginManager(WXNSmrPtr<IWexaRepository>());
        try {
            manager->initialize();
            repository = WXNSmrPtr<IWexaRepository>(new CWexaRepository(manager));
        } catch (const WexaBaseException& e) {
            failure = "initialize: " + str(e.getMessage());
        }
        std::remove(file.c_str());
        rmdir(dir.c_str());
    }

    // The server log lines ("source|severity|text") of the process's first
    // delivery, which reads the retry options: a delivery to a destination
    // without an address, so that nothing is sent.
    std::vector<std::string> firstDeliveryLog()
    {
        static std::vector<std::string>* lines = [this] {
            optest::recordServerLog()->take();
            DeliveryContext context(*this);
            cimxmlpa::CIMIndicationDeliveryService service(context);
            WXNSmrPtr<Properties> p(new Properties());
            service.deliverIndication(
                "interop", instance("interop", "CX_TestAlert", p),
                instance("interop", "CIM_ListenerDestinationCIMXML", p),
                cimxmlpa::CIMIndicationDeliveryService::PropertyList());
            return new std::vector<std::string>(optest::recordServerLog()->take());
        }();
        return *lines;
    }
};

WXNSmrPtr<IWexaClass> DeliveryContext::getClass(const WXNString& nameSpace,
                                                const WXNString& className)
{
    if (_world.repository.IsNull())
        return WXNSmrPtr<IWexaClass>();
    try {
        return _world.repository->getClass(nameSpace, className);
    } catch (const WexaBaseException&) {
        return WXNSmrPtr<IWexaClass>();
    }
}


// One request as the listener read it.
struct Received {
    std::string method;
    std::string uri;
    std::string contentType;
    std::string cimExport;
    std::string cimExportMethod;
    std::string body;
    std::chrono::steady_clock::time_point at;
};

// What the listener has seen and how it answers; shared by its processors.
struct ListenerState {
    std::mutex lock;
    std::vector<Received> requests;
    std::string status = "200";
    std::string reason = "OK";

    std::vector<Received> take()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<Received> out;
        out.swap(requests);
        return out;
    }
    void answer(const char* code, const char* phrase)
    {
        std::lock_guard<std::mutex> guard(lock);
        status = code;
        reason = phrase;
    }
};

inline ListenerState& listenerState()
{
    static ListenerState* state = new ListenerState();
    return *state;
}

class RecordingProcessor : public WXNHTTPRequestProcessor {
public:
    void process(WXNSocket*, WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                 WXNHTTPRequest& request, WXNHTTPResponse& response, bool& persistConnection,
                 bool&, const qumo::PortData&, const std::vector<qumo::PortData>&) override
    {
        Received r;
        r.at = std::chrono::steady_clock::now();
        r.method = str(request.getMethod());
        r.uri = str(request.getUri());
        r.contentType = field(request, "Content-Type");
        r.cimExport = field(request, "CIMExport");
        r.cimExportMethod = field(request, "CIMExportMethod");
        std::ostringstream payload;
        try {
            WXNHTTPUtil::readPayload(request, in, payload);
        } catch (const WXNHTTPException&) {
        }
        r.body = payload.str();
        ListenerState& state = listenerState();
        std::string status;
        std::string reason;
        {
            std::lock_guard<std::mutex> guard(state.lock);
            state.requests.push_back(r);
            status = state.status;
            reason = state.reason;
        }
        persistConnection = false;
        response.setStatus(status.c_str());
        response.setReasonPhrase(reason.c_str());
        response.setConnection("close");
        response.setContentType("application/xml; charset=\"utf-8\"");
        out.setStreamType(WXNGenericHTTPStreamBuf::Full);
        response.writeResponseTo(out);
        out.markStartOfContent();
    }

private:
    static std::string field(const WXNHTTPRequest& request, const char* name)
    {
        const WXNString* value = request.getHeaderField(name);
        return value == nullptr ? std::string() : str(*value);
    }
};

class RecordingFactory : public WXNHTTPRequestProcessorFactory {
public:
    WXNHTTPRequestProcessor* createRequestProcessor() const override
    {
        return new RecordingProcessor();
    }
};

typedef wxnhttptest::BasicTestServer<RecordingFactory> Listener;

// The listener's requests, and its answers, start afresh.
inline void resetListener(const char* code = "200", const char* phrase = "OK")
{
    listenerState().take();
    listenerState().answer(code, phrase);
}

// The texts of the server log lines from source, since the last take.
inline std::vector<std::string> logTexts(const std::string& source = "")
{
    std::vector<std::string> out;
    for (const std::string& line : optest::recordServerLog()->take()) {
        const size_t bar = line.find('|');
        if (!source.empty() && line.compare(0, bar, source) != 0)
            continue;
        out.push_back(line.substr(bar + 1));
    }
    return out;
}

// "severity|text" lines that contain part.
inline std::vector<std::string> matching(const std::vector<std::string>& lines,
                                         const std::string& part)
{
    std::vector<std::string> found;
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos)
            found.push_back(l);
    return found;
}

}  // namespace cxadelivery

#endif
