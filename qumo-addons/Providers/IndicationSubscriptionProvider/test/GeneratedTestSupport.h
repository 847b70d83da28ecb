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
#include "IndicationSubscriptionClassRegistration.h"
#include "SerialTestSupport.h"

namespace isubgen {

using pftest::str;

class HostContext : public pftest::RecordingContext {
public:
    WXNString getAdvertisedHostName() const override { return WXNString("isubhost"); }
};

// The server log, recorded as the other tests of this provider record it.
using serialtest::LoggedLine;
using serialtest::ServerLogRecorder;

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

using pftest::ChangeRecorder;
using pftest::text;
using pftest::watch;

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
