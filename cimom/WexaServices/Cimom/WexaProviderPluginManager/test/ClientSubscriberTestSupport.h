// Helpers of the client subscriber table tests: filters written as name
// lists, entries, indications (with a relationship object for the
// association kinds), a subscriber that records what it gets, and a server
// log that keeps its lines.
#ifndef CLIENT_SUBSCRIBER_TEST_SUPPORT_H
#define CLIENT_SUBSCRIBER_TEST_SUPPORT_H

#include <initializer_list>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "CClientSubscriberTableEntry.h"
#include "CWexaBaseObject.h"
#include "CWexaIndication.h"
#include "CWexaInstanceName.h"
#include "CWexaProperty.h"
#include "CWexaSubscriptionFilter.h"
#include "CWexaValue.h"
#include "ILogDestination.h"
#include "WXNLog.h"
#include "WexaBaseException.h"

namespace cstest {

typedef WXNSmrPtr<IWexaSubscriptionFilter> Filter;
typedef WXNSmrPtr<CClientSubscriberTableEntry> Entry;

// A filter spelled as a list; absent() is the null filter.
struct FilterSpec {
    bool present;
    std::vector<std::string> names;
};
inline FilterSpec absent()
{
    return FilterSpec{false, {}};
}
inline FilterSpec names(std::initializer_list<const char*> list)
{
    FilterSpec spec{true, {}};
    for (const char* name : list)
        spec.names.push_back(name);
    return spec;
}

inline Filter makeFilter(const FilterSpec& spec)
{
    if (!spec.present)
        return Filter();
    Filter filter(new CWexaSubscriptionFilter());
    for (const std::string& name : spec.names)
        filter->addFilter(name.c_str());
    return filter;
}

// "null", or the names in order, each followed by one blank.
inline std::string describe(const Filter& filter)
{
    if (filter.IsNull())
        return "null";
    std::string text = "{";
    WXNSmrPtr<WXNValSlist<WXNString> > list = filter->getFilterList();
    for (uint64_t i = 0; i < list->entries(); ++i)
        text += std::string(list->at(i).data()) + " ";
    return text + "}";
}

class RecordingSubscriber : public IWexaSubscriber {
public:
    enum Answer { Accept, Refuse, ThrowWexa, ThrowStd };
    explicit RecordingSubscriber(Answer answer = Accept) : _answer(answer) {}

    bool notify(WXNSmrPtr<IWexaIndication> indication) override
    {
        received.push_back(indication.Get());
        switch (_answer) {
        case Refuse:
            return false;
        case ThrowWexa:
            throw WexaBaseException("test", "notify", "notify", "subscriber failed", 1);
        case ThrowStd:
            throw std::runtime_error("subscriber failed");
        default:
            return true;
        }
    }

    std::vector<IWexaIndication*> received;

private:
    Answer _answer;
};

inline WXNSmrPtr<IWexaInstanceName> classPath(const char* className)
{
    return WXNSmrPtr<IWexaInstanceName>(
        new CWexaInstanceName(className, WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >(),
                              WXNSmrPtr<IWexaNameSpacePath>()));
}

// One filter per kind, in kind order (change first).
inline Entry makeEntry(int type, const WXNSmrPtr<IWexaSubscriber>& subscriber,
                       const std::vector<FilterSpec>& filters,
                       const char* className = "Vendor_Volume")
{
    Filter f[7];
    for (size_t i = 0; i < filters.size() && i < 7; ++i)
        f[i] = makeFilter(filters[i]);
    return Entry(new CClientSubscriberTableEntry(
        classPath(className), static_cast<IWexaIndication::IndicationType>(type), subscriber, f[0],
        f[1], f[2], f[3], f[4], f[5], f[6]));
}

typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > PropertyList;

inline WXNSmrPtr<IWexaObject> object(const char* className,
                                     WXNSmrPtr<PropertyList> properties = WXNSmrPtr<PropertyList>())
{
    if (properties.IsNull())
        properties = new PropertyList();
    return WXNSmrPtr<IWexaObject>(new CWexaBaseObject("root/test", className, "", properties));
}

inline WXNSmrPtr<IWexaProperty> embedded(const char* name, const WXNSmrPtr<IWexaObject>& value)
{
    return WXNSmrPtr<IWexaProperty>(
        new CWexaProperty(name, WXNSmrPtr<IWexaValue>(new CWexaValue(value)), false));
}

// A relationship object whose "left" is a watched volume and whose "right"
// is an object of rightClass; no "right" at all when rightClass is null.
inline WXNSmrPtr<IWexaObject> relationship(const char* rightClass)
{
    WXNSmrPtr<PropertyList> properties(new PropertyList());
    properties->append(embedded("left", object("Vendor_Volume")));
    if (rightClass != nullptr)
        properties->append(embedded("right", object(rightClass)));
    return object("Vendor_Relationship", properties);
}

inline WXNSmrPtr<CWexaIndication> makeIndication(int type, WXNSmrPtr<IWexaObject> object,
                                                 WXNSmrPtr<WXNValSlist<WXNString> > changed)
{
    return WXNSmrPtr<CWexaIndication>(
        new CWexaIndication(object, static_cast<IWexaIndication::IndicationType>(type), changed,
                            nullptr, IWexaIndication::IndicationInstance,
                            WXNSmrPtr<WXNValSlist<WXNString> >(), false));
}

// A change indication with these changed properties.
inline WXNSmrPtr<CWexaIndication> changeOf(std::initializer_list<const char*> changed)
{
    WXNSmrPtr<WXNValSlist<WXNString> > list(new WXNValSlist<WXNString>());
    for (const char* name : changed)
        list->append(name);
    return makeIndication(IWexaIndication::IndicationChange, object("Vendor_Volume"), list);
}

// An indication of an association kind whose associated object is of
// rightClass.
inline WXNSmrPtr<CWexaIndication> associationOf(int type, const char* rightClass)
{
    return makeIndication(type, relationship(rightClass), WXNSmrPtr<WXNValSlist<WXNString> >());
}

// The server log as "source|severity|text" lines.
class RecordingLog : public qumo::log::ILogDestination {
public:
    void log(const char* source, Severity severity, uint32_t, const char* msg) override
    {
        std::lock_guard<std::mutex> guard(_lock);
        _lines.push_back(std::string(source ? source : "") + "|" + std::to_string(severity) + "|" +
                         (msg ? msg : ""));
    }
    Severity getSeverity() const override { return LOGSEV_TRACE; }
    void setSeverity(Severity) override {}

    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> guard(_lock);
        std::vector<std::string> out;
        out.swap(_lines);
        return out;
    }

private:
    std::mutex _lock;
    std::vector<std::string> _lines;
};

// Registers a recording server log once per process; the log table owns it.
inline RecordingLog& serverLog()
{
    static RecordingLog* log = [] {
        RecordingLog* created = new RecordingLog();
        WXNLog::Initialize(WXNLog::CIMOMLOG, created, "cimomlog.txt");
        return created;
    }();
    return *log;
}

}  // namespace cstest

#endif
