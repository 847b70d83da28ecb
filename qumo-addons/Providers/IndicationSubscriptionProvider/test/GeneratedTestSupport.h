// A provider on a host context with the subscription provider's classes
// registered, and a recorder of the change lists an instance announces, for
// the generated class binding tests.
#ifndef ISUB_GENERATED_TEST_SUPPORT_H
#define ISUB_GENERATED_TEST_SUPPORT_H

#include <string>
#include <vector>

#include "CWexaValue.h"
#include "FrameworkTestSupport.h"
#include "ISubContext.h"
#include "IWexaIndication.h"
#include "IWexaSubscriber.h"
#include "ILogDestination.h"
#include "IndicationSubscriptionClassRegistration.h"
#include "WXNLog.h"

namespace isubgen {

using pftest::str;

class HostContext : public pftest::RecordingContext {
public:
    WXNString getAdvertisedHostName() const override { return WXNString("isubhost"); }
};

struct LoggedLine {
    std::string source;
    int severity;
    std::string text;
};

class RecordingDestination : public qumo::log::ILogDestination {
public:
    explicit RecordingDestination(std::vector<LoggedLine>* lines) : _lines(lines) {}
    void log(const char* source, Severity severity, uint32_t, const char* msg) override
    {
        _lines->push_back(LoggedLine{source ? source : "", severity, msg ? msg : ""});
    }
    Severity getSeverity() const override { return LOGSEV_TRACE; }
    void setSeverity(Severity) override {}

private:
    std::vector<LoggedLine>* _lines;
};

// Records the server log for its own lifetime.
class ServerLogRecorder {
public:
    ServerLogRecorder()
    {
        closeServerLog();
        WXNLog::Initialize(WXNLog::CIMOMLOG, new RecordingDestination(&lines), "recorded");
    }
    ~ServerLogRecorder() { closeServerLog(); }

    std::vector<LoggedLine> lines;

private:
    static void closeServerLog()
    {
        try {
            WXNLog::close(WXNLog::CIMOMLOG);
        } catch (const WXNLog::LogNotInitializedException&) {
        }
    }
};

struct Bench {
    Bench()
    {
        provider.setProviderContext(WXNSmrPtr<qumo::IProviderContext>(new HostContext()));
        qumo::isubp::IndicationSubscriptionClassRegistration::initialize(mgr());
    }
    // Class records and their subclasses hold each other: unlink the tree.
    ~Bench()
    {
        for (const char* root : {"CIM_ManagedElement", "CIM_AbstractIndicationSubscription", "CIM_Dependency",
                                 "CIM_ServiceAffectsElement", "CIM_ElementCapabilities", "CIM_MemberOfCollection",
                                 "CIM_OwningCollectionElement", "CIM_ElementSettingData",
                                 "CIM_ElementConformsToProfile"})
            unlink(mgr().lookupClass(root));
    }
    static void unlink(WXNSmrPtr<qumo::pf::Class> cls)
    {
        if (cls.IsNull())
            return;
        cls->setBaseClass(WXNSmrPtr<qumo::pf::Class>());
        qumo::pf::Class::ClassList children = cls->getChildClasses();
        if (children.IsNull())
            return;
        WXNValSlistIterator<WXNSmrPtr<qumo::pf::Class> > it(*children);
        while (it())
            unlink(it.key());
        children->clear();
    }
    qumo::pf::InstanceManager& mgr() { return provider.getInstanceManager(); }

    ServerLogRecorder log;
    pftest::TestProvider provider;
};

// Records the change lists an instance announces.
class ChangeRecorder : public IWexaSubscriber {
public:
    bool notify(WXNSmrPtr<IWexaIndication> indication) override
    {
        std::vector<std::string> names;
        WXNSmrPtr<WXNValSlist<WXNString> > changed = indication->getChangedProperties();
        if (!changed.IsNull()) {
            WXNValSlistIterator<WXNString> it(*changed);
            while (it())
                names.push_back(str(it.key()));
        }
        lists.push_back(names);
        return true;
    }
    std::vector<std::vector<std::string> > lists;
};

// Watches a registered instance's change indications; indications on.
inline ChangeRecorder* watch(pftest::TestProvider& provider, qumo::pf::Instance& instance)
{
    provider.enableIndications();
    ChangeRecorder* recorder = new ChangeRecorder();
    instance.registerObserver(WXNSmrPtr<IWexaSubscriber>(recorder), IWexaIndication::IndicationChange,
                              WXNSmrPtr<IWexaSubscriptionFilter>());
    return recorder;
}

// The text of a property's value; "<null>" for a null property or value.
inline std::string text(const WXNSmrPtr<IWexaProperty>& property)
{
    if (property.IsNull() || property->getValue().IsNull())
        return "<null>";
    return str(property->getValue()->getAsString());
}

inline std::string typeOf(const WXNSmrPtr<IWexaProperty>& property)
{
    return str(property->getValue()->getType()->getName());
}

// "Name=value" of each key of a path, with "*" after a flagged key; a
// reference key shows the class of the path it holds.
inline std::string keys(const WXNSmrPtr<IWexaInstanceName>& name)
{
    std::string out;
    for (size_t i = 0; i < name->getNumberOfKeyProperties(); ++i) {
        WXNSmrPtr<IWexaProperty> key = name->getKeyPropertyAt(i);
        WXNSmrPtr<IWexaValue> value = key->getValue();
        std::string shown = value->getType()->isReference() ? str(value->getReference()->getClassname())
                                                              : str(value->getAsString());
        out += (out.empty() ? "" : ",") + str(key->getName()) + "=" + shown + (key->isKey() ? "*" : "");
    }
    return out;
}

// "host/namespace" of a path, "-" without a namespace path.
inline std::string where(const WXNSmrPtr<IWexaInstanceName>& name)
{
    WXNSmrPtr<IWexaNameSpacePath> path = name->getNameSpacePath();
    if (path.IsNull())
        return "-";
    return str(path->getHost()) + "/" + str(path->getLocalNameSpacePath());
}

// A reference value to a path of the class with the key Name.
inline WXNSmrPtr<IWexaValue> ref(const char* className, const char* name)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(pftest::path(className, name)));
}

}  // namespace isubgen

#endif
