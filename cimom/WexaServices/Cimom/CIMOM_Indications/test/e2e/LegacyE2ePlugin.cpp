// The plug-in of the legacy indications' end-to-end test (liblegacye2e.so),
// loaded by the real server twice over:
//
//   as the provider LegacyE2e  a framework provider in
//                              "root/vantor/wexaline": E2E_Disk.Id="d1"
//                              (Size), E2E_Pool.Id="p1" and the association
//                              E2E_DiskInPool between them, which "attach"
//                              registers and "detach" removes; it counts the
//                              observer calls it gets;
//   as a protocol adapter      it takes "/legacye2e/<command>?<args>" and
//                              drives the legacy indication manager that the
//                              operation handler context hands it, the way
//                              request-serving code would.
//
// Commands (answers are plain text):
//   subscribe?host=H&port=P   a subscriber H:P:1 takes changes of d1 and the
//                             addition and removal of d1's pool links
//   change?size=N             d1's Size becomes N (a change indication)
//   attach, detach            the link is created / destroyed
//   client                    an observer of E2E_Disk registered through the
//                             CIM client (this process's client indication
//                             manager)
//   classchange               a change of d1 meant for class subscribers
//   received                  how many indications the client observer got
//   age?port=P                a channel subscriber 127.0.0.1:P:77 takes
//                             changes of d1; "stale" ages its time stamp by
//                             18000 s; "check" runs the manager's status check
//   observers                 "<registered> <withdrawn>" change observers of d1
//   known?host=H&port=P&session=S   whether the manager holds that subscriber
//   tricky                    a subscription whose identity and path hold
//                             markup characters
//   dump                      the manager's status page
#include <atomic>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

#include "CIMApi.h"
#include "CSubscriber.h"
#include "CSubscriberID.h"
#include "CSubscriberNetworkConnection.h"
#include "CWexaIndication.h"
#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "Class.h"
#include "IIndicationManager.h"
#include "IWexaOperationHandlerContext.h"
#include "IWexaProtocolAdapter.h"
#include "Instance.h"
#include "InstanceManager.h"
#include "InstanceName.h"
#include "Provider.h"
#include "ProviderContext.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WXNHTTPServerListener.h"
#include "WexaProviderArgument.h"

namespace {

const char kNameSpace[] = "root/vantor/wexaline";
typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > Properties;

std::string str(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

WXNSmrPtr<IWexaNameSpacePath> nameSpacePath()
{
    return WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", kNameSpace));
}

WXNProperty property(const char* name, const WXNValue& value, bool isKey = false)
{
    return WXNProperty(new CWexaProperty(name, value, isKey));
}

WXNInstanceName pathOf(const char* className, WXNSmrPtr<Properties> keys)
{
    return WXNInstanceName(new qumo::pf::InstanceName(className, keys, nameSpacePath()));
}

WXNInstanceName keyed(const char* className, const char* key, const std::string& value)
{
    WXNSmrPtr<Properties> keys(new Properties());
    keys->append(property(key, WXNValue(new CWexaValue(WXNString(value.c_str()))), true));
    return pathOf(className, keys);
}

using qumo::pf::Instance;
using qumo::pf::InstanceManager;

// An instance with a fixed class and property list.
class Plain : public Instance {
public:
    Plain(InstanceManager& owner, const char* className) : Instance(owner), _className(className) {}
    const WXNString& getClassName() const override { return _className; }
    size_t getNumberOfProperties(bool) const override { return _properties.entries(); }
    WXNProperty getPropertyAt(size_t i, bool) override { return _properties.at(i); }
    WXNProperty getPropertyByName(const WXNString& name, bool) override
    {
        WXNValSlistIterator<WXNProperty> it(_properties);
        while (it())
            if (it.key()->getName().equalsIgnoreCase(name))
                return it.key();
        return WXNProperty();
    }

protected:
    WXNString _className;
    WXNValSlist<WXNProperty> _properties;
};

class Disk : public Plain {
public:
    explicit Disk(InstanceManager& owner) : Plain(owner, "E2E_Disk")
    {
        _properties.append(property("Id", WXNValue(new CWexaValue(WXNString("d1"))), true));
        _properties.append(property("Size", WXNValue(new CWexaValue(1u, CWexaType::uint32))));
        setInstanceName(keyed("E2E_Disk", "Id", "d1"));
    }
    void setSize(unsigned size)
    {
        _properties.removeLast();
        _properties.append(property("Size", WXNValue(new CWexaValue(size, CWexaType::uint32))));
        WXNValSlist<WXNString> changed;
        changed.append("Size");
        _fireIndications(IWexaIndication::IndicationChange, changed, WXNObject());
    }
};

class Pool : public Plain {
public:
    explicit Pool(InstanceManager& owner) : Plain(owner, "E2E_Pool")
    {
        _properties.append(property("Id", WXNValue(new CWexaValue(WXNString("p1"))), true));
        setInstanceName(keyed("E2E_Pool", "Id", "p1"));
    }
};

// Exactly the two references: what the legacy class tree takes for an
// association.
class Link : public Plain {
public:
    Link(InstanceManager& owner, const WXNInstanceName& pool, const WXNInstanceName& disk)
        : Plain(owner, "E2E_DiskInPool")
    {
        WXNSmrPtr<Properties> keys(new Properties());
        keys->append(property("GroupComponent", WXNValue(new CWexaValue(pool)), true));
        keys->append(property("PartComponent", WXNValue(new CWexaValue(disk)), true));
        WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > it(*keys);
        while (it())
            _properties.append(it.key());
        setInstanceName(pathOf("E2E_DiskInPool", keys));
    }
};

class LegacyE2e : public qumo::pf::Provider {
public:
    LegacyE2e()
    {
        InstanceManager& manager = getInstanceManager();
        for (const char* name : {"E2E_Disk", "E2E_Pool"})
            manager.registerClass(WXNSmrPtr<qumo::pf::Class>(
                new qumo::pf::Class(name, nullptr, nullptr, false, nullptr)));
        manager.registerClass(WXNSmrPtr<qumo::pf::Class>(
            new qumo::pf::Class("E2E_DiskInPool", nullptr, nullptr, true, nullptr)));
        disk = new Disk(manager);
        pool = new Pool(manager);
        manager.registerInstance(WXNSmrPtr<Instance>(disk));
        manager.registerInstance(WXNSmrPtr<Instance>(pool));
    }

    WXNValue registerObserver(WXNInstanceName name, WXNSmrPtr<IWexaSubscriber> subscriber,
                              IWexaIndication::IndicationType type,
                              WXNSmrPtr<IWexaSubscriptionFilter> filter,
                              WXNTransaction transaction) override
    {
        if (type == IWexaIndication::IndicationChange && isDisk(name))
            ++registered;
        return qumo::pf::Provider::registerObserver(name, subscriber, type, filter, transaction);
    }
    WXNValue deregisterObserver(WXNInstanceName name, WXNSmrPtr<IWexaSubscriber> subscriber,
                                IWexaIndication::IndicationType type,
                                WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                WXNTransaction transaction) override
    {
        if ((type & IWexaIndication::IndicationChange) != 0 && isDisk(name))
            ++withdrawn;
        return qumo::pf::Provider::deregisterObserver(name, subscriber, type, filter, transaction);
    }
    WXNTransaction startTransaction(WXNSmrPtr<WexaTransactionInfo>) override { return WXNTransaction(); }
    void endTransaction(WXNTransaction) override {}
    void startup() override {}
    void postStartup() override {}
    void shutdown() override {}
    bool getVersion(WXNString& version) override
    {
        version = "1.0.0";
        return true;
    }
    WXNString getProviderName() override { return WXNString("LegacyE2e"); }
    void logAuditInfo(const WXNValue&, const WXNTransaction&, const WXNInstanceName&,
                      const WXNString&) override
    {
    }

    void attach()
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!link.IsNull())
            return;
        link = new Link(getInstanceManager(), pool->getInstanceName(), disk->getInstanceName());
        getInstanceManager().registerInstance(link);
    }
    void detach()
    {
        std::lock_guard<std::mutex> guard(lock);
        if (link.IsNull())
            return;
        getInstanceManager().deregisterInstance(link);
        link = WXNSmrPtr<Instance>();
    }
    // A change of d1 for the subscribers of its classes only.
    void classChange()
    {
        WXNSmrPtr<WXNValSlist<WXNString> > changed(new WXNValSlist<WXNString>());
        changed->append("Size");
        WXNObject object;
        CopySmrPtr(object, disk->getSmartThis());
        getProviderContext()->deliverLegacyIndication(WXNSmrPtr<IWexaIndication>(new CWexaIndication(
            object, IWexaIndication::IndicationChange, changed, nullptr,
            IWexaIndication::IndicationClass, WXNSmrPtr<WXNValSlist<WXNString> >(), false)));
    }

    static bool isDisk(const WXNInstanceName& name)
    {
        return !name.IsNull() && name->getClassname().equalsIgnoreCase("E2E_Disk") &&
               name->getNumberOfKeyProperties() == 1;
    }

    Disk* disk = nullptr;
    Pool* pool = nullptr;
    WXNSmrPtr<Instance> link;
    std::mutex lock;
    std::atomic<int> registered{0};
    std::atomic<int> withdrawn{0};
};

std::mutex providerLock;
LegacyE2e* provider = nullptr;

LegacyE2e* theProvider()
{
    std::lock_guard<std::mutex> guard(providerLock);
    return provider;
}

// Counts what the CIM client's observer is handed.
class Counter : public IWexaSubscriber {
public:
    bool notify(WXNSmrPtr<IWexaIndication>) override
    {
        ++count;
        return true;
    }
    std::atomic<int> count{0};
};

Counter* counter = new Counter();
WXNSmrPtr<IWexaSubscriber> counterHeld(counter);

// An output stream that is no network connection.
class NullStream : public WXNGenericHTTPOStream {
public:
    NullStream() : WXNGenericHTTPOStream(&_buffer) {}
    void setStreamType(StreamType) override {}
    StreamType getStreamType() override { return StreamType(); }
    bool isPPP() const override { return false; }
    bool isLoopback() const override { return true; }
    bool isSecure() const override { return false; }
    void reset() override {}

private:
    std::stringbuf _buffer;
};

// A channel subscriber whose clock the test can set ahead.
class AgeingSubscriber : public CSubscriber {
public:
    explicit AgeingSubscriber(WXNSmrPtr<CSubscriberID> id)
        : CSubscriber(id, "127.0.0.1", "0", connection())
    {
    }
    std::atomic<time_t> ahead{0};

protected:
    time_t _currentTime() const override { return ::time(nullptr) + ahead.load(); }

private:
    static WXNSmrPtr<CSubscriberNetworkConnection> connection()
    {
        WXNHTTPServerListener::incrementConnectionCount(true);
        return WXNSmrPtr<CSubscriberNetworkConnection>(
            new CSubscriberNetworkConnection(WXNSmrPtr<WXNGenericHTTPOStream>(new NullStream())));
    }
};

AgeingSubscriber* ageing = nullptr;
WXNSmrPtr<CSubscriber> ageingHeld;

std::map<std::string, std::string> argumentsOf(const std::string& uri)
{
    std::map<std::string, std::string> out;
    const size_t q = uri.find('?');
    if (q == std::string::npos)
        return out;
    std::istringstream in(uri.substr(q + 1));
    for (std::string pair; std::getline(in, pair, '&');) {
        const size_t eq = pair.find('=');
        if (eq != std::string::npos)
            out[pair.substr(0, eq)] = pair.substr(eq + 1);
    }
    return out;
}

class LegacyE2eAdapter : public IWexaProtocolAdapter {
public:
    explicit LegacyE2eAdapter(IWexaOperationHandlerContext& context) : _context(context) {}

    void processInput(WXNHTTPRequest&, WXNGenericHTTPIStream&, WXNGenericHTTPOStream&,
                      SecurityToken, bool&, bool&) override
    {
    }
    void processInput(WXNHTTPRequest& request, WXNHTTPResponse& response, WXNGenericHTTPIStream&,
                      WXNGenericHTTPOStream& ostr, SecurityToken, bool&, bool&) override
    {
        std::string body;
        try {
            body = run(str(request.getUri()));
        } catch (const WexaBaseException& e) {
            body = "failed: " + str(e.getMessage());
        } catch (const std::exception& e) {
            body = std::string("failed: ") + e.what();
        } catch (...) {
            body = "failed";
        }
        response.setContentType("text/plain");
        ostr.setStreamType(WXNGenericHTTPStreamBuf::Full);
        response.writeResponseTo(ostr);
        ostr.markStartOfContent();
        ostr.write(body.data(), static_cast<std::streamsize>(body.size()));
    }
    bool canProcess(const WXNHTTPRequest& request) const override
    {
        return request.getUri().beginsWith("/legacye2e/");
    }
    WXNString getProtocol() const override { return "legacye2e"; }
    WXNString getAdapterName() const override { return "legacy end-to-end test"; }
    WXNString getVersion() const override { return "1.0"; }
    bool getValidated() const override { return false; }
    uint16_t getStatus() const override { return 1; }
    uint16_t getCommunicationMechanism() const override { return 1; }
    WXNString getCommunicationMechanismDescription() const override { return "test"; }
    bool isManagementCommunicationMechanism() const override { return false; }
    NumberList getFunctionalProfilesSupported() const override { return NumberList(); }
    TextList getFunctionalProfileDescriptions() const override { return TextList(); }
    NumberList getAuthenticationMechanismsSupported() const override { return NumberList(); }
    TextList getAuthenticationMechanismDescriptions() const override { return TextList(); }
    uint16_t getAdvertisedType() const override { return 1; }
    URLList getURL() const override { return URLList(); }
    bool canDeliverIndication(const WXNSmrPtr<IWexaObject>&) const override { return false; }
    bool deliverIndication(WXNString, WXNSmrPtr<IWexaObject>, WXNSmrPtr<IWexaObject>,
                           PropertyList) override
    {
        return false;
    }

private:
    std::string run(const std::string& uri)
    {
        const std::string command =
            uri.substr(11, uri.find('?') == std::string::npos ? std::string::npos : uri.find('?') - 11);
        std::map<std::string, std::string> args = argumentsOf(uri);
        WXNSmrPtr<IIndicationManager> manager = _context.getIndicationManager();
        LegacyE2e* p = theProvider();
        if (manager.IsNull() || p == nullptr)
            return "no manager or provider";
        WXNSmrPtr<IWexaSubscriptionFilter> all;
        WXNSmrPtr<IWexaValue> none;
        if (command == "subscribe") {
            WXNSmrPtr<CSubscriberID> id(
                new CSubscriberID(args["host"].c_str(), args["port"].c_str(), 1));
            manager->subscribe(id, p->disk->getInstanceName(), all, IWexaIndication::IndicationChange,
                               "127.0.0.1", "5988", false);
            for (IWexaIndication::IndicationType type :
                 {IWexaIndication::IndicationAddition, IWexaIndication::IndicationRemoval}) {
                WXNSmrPtr<IWexaValue> left(new CWexaValue(p->disk->getInstanceName()));
                WXNSmrPtr<IWexaValue> right(new CWexaValue(WXNString("E2E_Pool")));
                if (!manager->subscribe(id, none, left, right, type, "127.0.0.1", "5988"))
                    return "value subscription refused";
            }
            return "ok";
        }
        if (command == "change") {
            p->disk->setSize(static_cast<unsigned>(std::stoul(args["size"])));
            return "ok";
        }
        if (command == "attach") {
            p->attach();
            return "ok";
        }
        if (command == "detach") {
            p->detach();
            return "ok";
        }
        if (command == "client") {
            CIMApi api;
            return api.registerObserver(counterHeld, "E2E_Disk", IWexaIndication::IndicationChange,
                                        all)
                       ? "ok"
                       : "refused";
        }
        if (command == "classchange") {
            p->classChange();
            return "ok";
        }
        if (command == "received")
            return std::to_string(counter->count.load());
        if (command == "age") {
            WXNSmrPtr<CSubscriberID> id(new CSubscriberID("127.0.0.1", args["port"].c_str(), 77));
            ageing = new AgeingSubscriber(id);
            ageingHeld = ageing;
            if (!manager->addSubscriber(ageingHeld))
                return "not added";
            manager->subscribe(id, p->disk->getInstanceName(), all, IWexaIndication::IndicationChange,
                               "127.0.0.1", "5988", false);
            return "ok";
        }
        if (command == "stale") {
            ageing->ahead = 18000;
            return "ok";
        }
        if (command == "check") {
            manager->checkSubscriberStatus();
            return "ok";
        }
        if (command == "observers")
            return std::to_string(p->registered.load()) + " " + std::to_string(p->withdrawn.load());
        if (command == "known") {
            // From a snapshot: findSubscriber is for callers that hold the
            // manager's lock.
            CSubscriberID id(args["host"].c_str(), args["port"].c_str(),
                             static_cast<uint32_t>(std::stoul(args["session"])));
            WXNSmrPtr<WXNValSlist<WXNSmrPtr<CSubscriber> > > all = manager->getCurrentSubscribers();
            if (all.IsNull())
                return "no";
            WXNValSlistIterator<WXNSmrPtr<CSubscriber> > it(*all);
            while (it())
                if (!it.key().IsNull() && *it.key()->getSubscriberID() == id)
                    return "yes";
            return "no";
        }
        if (command == "tricky") {
            WXNSmrPtr<CSubscriberID> id(new CSubscriberID("<b>&\"x", "5", 9));
            manager->subscribe(id, keyed("E2E_Disk", "Id", "<i>&\"q"), all,
                               IWexaIndication::IndicationChange, "127.0.0.1", "5988", false);
            return "ok";
        }
        if (command == "dump") {
            std::ostringstream page;
            manager->dump(page);
            return page.str();
        }
        return "unknown command " + command;
    }

    IWexaOperationHandlerContext& _context;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) qumo::IProvider* getWexaLegacyE2e(
    WexaProviderArgument*)
{
    std::lock_guard<std::mutex> guard(providerLock);
    if (provider == nullptr)
        provider = new LegacyE2e();
    return provider;
}

extern "C" __attribute__((visibility("default"))) void deleteWexaLegacyE2e()
{
    std::lock_guard<std::mutex> guard(providerLock);
    delete provider;
    provider = nullptr;
}

extern "C" __attribute__((visibility("default"))) IWexaProtocolAdapter* getWexaProtocolAdapter(
    IWexaOperationHandlerContext& context)
{
    return new LegacyE2eAdapter(context);
}
