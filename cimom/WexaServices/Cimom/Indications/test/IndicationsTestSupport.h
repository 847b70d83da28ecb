// Builders and a recorded server log for the legacy subscriber tests.
#ifndef INDICATIONS_TEST_SUPPORT_H
#define INDICATIONS_TEST_SUPPORT_H

#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "CSubscriber.h"
#include "CSubscriberID.h"
#include "CSubscriberNetworkConnection.h"
#include "CWexaIndication.h"
#include "CWexaInstanceName.h"
#include "CWexaProperty.h"
#include "CWexaValue.h"
#include "ILogDestination.h"
#include "IWexaObject.h"
#include "WXNHTTPServerListener.h"
#include "WXNLog.h"

namespace indtest {

// The server log of this process, kept line by line.
class Recorder : public qumo::log::ILogDestination {
public:
    struct Line {
        std::string source;
        Severity severity;
        std::string text;
    };

    void log(const char* source, Severity severity, uint32_t, const char* msg) override
    {
        std::lock_guard<std::mutex> guard(_lock);
        _lines.push_back({source ? source : "", severity, msg ? msg : ""});
    }
    Severity getSeverity() const override { return LOGSEV_TRACE; }
    void setSeverity(Severity) override {}

    std::vector<Line> lines()
    {
        std::lock_guard<std::mutex> guard(_lock);
        return _lines;
    }
    // Lines with exactly this text.
    std::vector<Line> withText(const std::string& text)
    {
        std::vector<Line> found;
        for (const Line& line : lines())
            if (line.text == text)
                found.push_back(line);
        return found;
    }

private:
    std::mutex _lock;
    std::vector<Line> _lines;
};

inline Recorder& serverLog()
{
    static Recorder* recorder = [] {
        Recorder* r = new Recorder();
        WXNLog::Initialize(WXNLog::CIMOMLOG, r, "server.log");
        return r;
    }();
    return *recorder;
}

// A stream with no buffer and, unless given one, no socket.
class TestStream : public WXNGenericHTTPOStream {
public:
    explicit TestStream(bool* destroyed = nullptr)
        : WXNGenericHTTPOStream(nullptr), _destroyed(destroyed)
    {
    }
    ~TestStream() override
    {
        if (_destroyed != nullptr)
            *_destroyed = true;
    }
    void setStreamType(StreamType type) override { _type = type; }
    StreamType getStreamType() override { return _type; }
    bool isPPP() const override { return false; }
    bool isLoopback() const override { return true; }
    bool isSecure() const override { return false; }
    void reset() override {}

private:
    bool* _destroyed;
    StreamType _type = StreamType();
};

// A connection that took its slot as the HTTP server does.
inline WXNSmrPtr<CSubscriberNetworkConnection> connectionOver(
    WXNSmrPtr<WXNGenericHTTPOStream> stream)
{
    WXNHTTPServerListener::incrementConnectionCount(true);
    return WXNSmrPtr<CSubscriberNetworkConnection>(new CSubscriberNetworkConnection(stream));
}

inline WXNSmrPtr<CSubscriberID> subscriberID(const char* host, const char* port, uint32_t session)
{
    return WXNSmrPtr<CSubscriberID>(new CSubscriberID(host, port, session));
}

inline WXNSmrPtr<CSubscriber> subscriber(
    WXNSmrPtr<CSubscriberID> id,
    WXNSmrPtr<CSubscriberNetworkConnection> connection = WXNSmrPtr<CSubscriberNetworkConnection>())
{
    return WXNSmrPtr<CSubscriber>(new CSubscriber(id, "localhost", "5988", connection));
}

inline WXNSmrPtr<IWexaInstanceName> pathOf(const char* className)
{
    return WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(
        className, WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >(),
        WXNSmrPtr<IWexaNameSpacePath>()));
}

// An object holding exactly the given properties.
class TestObject : public IWexaObject {
public:
    void add(const char* name, WXNSmrPtr<IWexaValue> value)
    {
        _properties.append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(name, value, false)));
    }
    size_t getNumberOfProperties(bool) const override { return _properties.entries(); }
    WXNSmrPtr<IWexaProperty> getPropertyAt(size_t position, bool) override
    {
        return _properties.at(position);
    }

private:
    WXNValSlist<WXNSmrPtr<IWexaProperty> > _properties;
};

// An association whose references point at instances of these classes.
inline WXNSmrPtr<IWexaObject> association(const char* first, const char* second)
{
    TestObject* object = new TestObject();
    WXNSmrPtr<IWexaObject> held(object);
    object->add("Antecedent", WXNSmrPtr<IWexaValue>(new CWexaValue(pathOf(first))));
    object->add("Dependent", WXNSmrPtr<IWexaValue>(new CWexaValue(pathOf(second))));
    return held;
}

inline WXNSmrPtr<IWexaIndication> indication(
    IWexaIndication::IndicationType type,
    WXNSmrPtr<IWexaObject> object = WXNSmrPtr<IWexaObject>(),
    WXNSmrPtr<WXNValSlist<WXNString> > changed = WXNSmrPtr<WXNValSlist<WXNString> >())
{
    return WXNSmrPtr<IWexaIndication>(new CWexaIndication(object, type, changed, nullptr,
                                                          IWexaIndication::IndicationInstance,
                                                          WXNSmrPtr<WXNValSlist<WXNString> >(),
                                                          false));
}

inline WXNSmrPtr<WXNValSlist<WXNString> > names(std::initializer_list<const char*> list)
{
    WXNSmrPtr<WXNValSlist<WXNString> > out(new WXNValSlist<WXNString>());
    for (const char* name : list)
        out->append(name);
    return out;
}

}  // namespace indtest

#endif
