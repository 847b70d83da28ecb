// A legacy subscriber inside the real server (libTirsaLegacyObserverTest, a
// protocol adapter): it registers observers through the server's own CIM
// client, as request-serving code of the server would, and keeps what it
// is notified of. Commands on "/tirsalegacy/<command>?<args>", plain-text
// answers:
//   register?class=P    observers for creation, change and destruction of
//                       the class path P ("namespace:Class"), given as the
//                       subscription filter's one item: "ok", or "refused
//                       <type>" for the first refused
//   deregister?class=P  the same three withdrawn: "ok" or "refused <type>"
//   received            one line per indication, in the order notified:
//                       "<type> <indication class> <source instance's
//                       name>", type one of creation, change, destruction,
//                       other
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CIMApi.h"
#include "CWexaSubscriptionFilter.h"
#include "IWexaIndication.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "IWexaOperationHandlerContext.h"
#include "IWexaProtocolAdapter.h"
#include "IWexaSubscriber.h"
#include "IWexaSubscriptionFilter.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WexaBaseException.h"

namespace {

std::string str(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

const char* typeName(IWexaIndication::IndicationType type)
{
    switch (type) {
    case IWexaIndication::IndicationCreation: return "creation";
    case IWexaIndication::IndicationChange: return "change";
    case IWexaIndication::IndicationDestruction: return "destruction";
    default: return "other";
    }
}

class Recorder : public IWexaSubscriber {
public:
    bool notify(WXNSmrPtr<IWexaIndication> indication) override
    {
        std::string line = indication.IsNull() ? "other" : typeName(indication->getIndicationType());
        WXNSmrPtr<IWexaObject> object = indication.IsNull() ? WXNSmrPtr<IWexaObject>() : indication->getObject();
        if (!object.IsNull()) {
            line += " " + str(object->getClassName());
            WXNSmrPtr<IWexaProperty> source = object->getPropertyByName("SourceInstance", true);
            WXNSmrPtr<IWexaObject> changed = source.IsNull() || source->getValue().IsNull()
                                                 ? WXNSmrPtr<IWexaObject>()
                                                 : source->getValue()->getObject();
            if (!changed.IsNull() && !changed->getInstanceName().IsNull())
                line += " " + str(changed->getInstanceName()->toString());
        }
        std::lock_guard<std::mutex> hold(lock);
        lines.push_back(line);
        return true;
    }
    std::string all()
    {
        std::lock_guard<std::mutex> hold(lock);
        std::string text;
        for (const std::string& l : lines)
            text += l + "\n";
        return text;
    }

private:
    std::mutex lock;
    std::vector<std::string> lines;
};

Recorder* recorder = new Recorder();
WXNSmrPtr<IWexaSubscriber> recorderHeld(recorder);

const IWexaIndication::IndicationType kTypes[] = {IWexaIndication::IndicationCreation,
                                                   IWexaIndication::IndicationChange,
                                                   IWexaIndication::IndicationDestruction};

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

const char* const kPrefix = "/tirsalegacy/";

class Adapter : public IWexaProtocolAdapter {
public:
    void processInput(WXNHTTPRequest&, WXNGenericHTTPIStream&, WXNGenericHTTPOStream&, SecurityToken, bool&,
                      bool&) override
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
    bool canProcess(const WXNHTTPRequest& request) const override { return request.getUri().beginsWith(kPrefix); }
    WXNString getProtocol() const override { return "tirsalegacy"; }
    WXNString getAdapterName() const override { return "bridge legacy observer test"; }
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
    bool deliverIndication(WXNString, WXNSmrPtr<IWexaObject>, WXNSmrPtr<IWexaObject>, PropertyList) override
    {
        return false;
    }

private:
    static std::string run(const std::string& uri)
    {
        const size_t start = std::string(kPrefix).size();
        const size_t q = uri.find('?');
        const std::string command = uri.substr(start, q == std::string::npos ? std::string::npos : q - start);
        std::map<std::string, std::string> args = argumentsOf(uri);
        if (command == "received")
            return recorder->all();
        if (command != "register" && command != "deregister")
            return "unknown command " + command;
        WXNSmrPtr<IWexaSubscriptionFilter> classPath(new CWexaSubscriptionFilter());
        classPath->addFilter(WXNString(args["class"].c_str()));
        for (IWexaIndication::IndicationType type : kTypes) {
            CIMApi api;
            const bool done = command == "register" ? api.registerObserver(recorderHeld, type, classPath)
                                                    : api.deregisterObserver(recorderHeld, type, classPath);
            if (!done)
                return std::string("refused ") + typeName(type);
        }
        return "ok";
    }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) IWexaProtocolAdapter* getWexaProtocolAdapter(
    IWexaOperationHandlerContext&)
{
    return new Adapter();
}
