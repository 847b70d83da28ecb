// The provider of the WS-Management end-to-end tests (libwsme2eprovider.so,
// provider "WsmE2EProvider", registered by WsmE2EProvider_prg.xml in the
// namespace "root/wsmtest"), beside the CIM-XML adapter's test provider:
//
//   WSM_Tool   key Id: t1 (Label "Caliper", Readings 1,2,3), t2 (Label
//              "Gauge & <co>", no Readings); Checked datetime; Active
//              boolean, false; Label, Readings and Active are writable
//              (ModifyInstance changes them).
//   WSM_Part   only embedded in method parameters.
//   WSM_Slow   key Id: SLOW_COUNT instances, delivered SLOW_PAUSE_MS apart
//              (a Pull of them runs long enough to be interrupted).
//
// WSM_Tool.Measure(Values uint32[], When datetime, Part WSM_Part embedded,
// Target REF WSM_Tool) returns the number of Values and gives Total (their
// sum, uint64), Doubled (each one doubled), Later (When), Heavier (Part
// with Weight one more) and Echo (Target); it stores Values as the tool's
// Readings and When as its Checked, so a later read shows the call. A
// missing input is CIM_ERR_INVALID_PARAMETER.
//
// Thread-safety: every operation takes the store's lock; stored objects are
// never changed once handed out (a change stores a new object).
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CWexaActualParameter.h"
#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaProviderException.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaProvider.h"
#include "ProviderHolder.h"
#include "WXNCIMStatus.h"
#include "WXNdatetime.h"
#include "WexaProviderArgument.h"

namespace {

const char* const NS = "root/wsmtest";
const char* const PROVIDER = "WsmE2EProvider";
const char* const TOOL = "WSM_Tool";
const char* const PART = "WSM_Part";
const char* const SLOW = "WSM_Slow";
const unsigned int SLOW_COUNT = 20;
const unsigned int SLOW_PAUSE_MS = 150;

typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > Properties;
typedef WXNValSlist<WXNSmrPtr<IWexaValue> > Values;

[[noreturn]] void fail(const char* function, const WXNString& message, int code)
{
    throw CWexaProviderException(PROVIDER, function, message, code);
}

WXNSmrPtr<IWexaProperty> property(const char* name, const WXNSmrPtr<IWexaValue>& value, bool key = false)
{
    return WXNSmrPtr<IWexaProperty>(new CWexaProperty(name, value, key));
}

WXNSmrPtr<IWexaValue> uint32Array(const std::vector<unsigned int>& items)
{
    WXNSmrPtr<Values> list(new Values());
    for (unsigned int v : items)
        list->append(WXNSmrPtr<IWexaValue>(new CWexaValue(v, CWexaType::uint32)));
    return WXNSmrPtr<IWexaValue>(new CWexaValue(list, CWexaType::uint32));
}

WXNSmrPtr<IWexaObject> object(const char* className, const WXNSmrPtr<Properties>& properties)
{
    return WXNSmrPtr<IWexaObject>(new CWexaObject(
        WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", NS)), className, "", properties));
}

WXNSmrPtr<IWexaObject> tool(const char* id, const char* label, const std::vector<unsigned int>& readings,
                            const WXNValue& checked)
{
    WXNSmrPtr<Properties> p(new Properties());
    p->append(property("Id", WXNValue(new CWexaValue(WXNString(id))), true));
    p->append(property("Label", WXNValue(new CWexaValue(WXNString(label)))));
    p->append(property("Readings", uint32Array(readings)));
    p->append(property("Checked", checked));
    p->append(property("Active", WXNValue(new CWexaValue(false, CWexaType::boolean))));
    return object(TOOL, p);
}

std::string str(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

std::string idOf(const WXNInstanceName& name)
{
    if (name.IsNull())
        return "";
    for (size_t i = 0; i < name->getNumberOfKeyProperties(); ++i) {
        WXNSmrPtr<IWexaProperty> key = name->getKeyPropertyAt(i);
        if (!key.IsNull() && key->getName().equalsIgnoreCase("Id") && !key->getValue().IsNull())
            return str(key->getValue()->getAsString());
    }
    return "";
}

WXNValue argument(const WXNParameterList& in, const char* name)
{
    if (in.IsNull())
        return WXNValue();
    WXNValSlistIterator<WXNParameter> it(*in);
    while (it())
        if (!it.key().IsNull() && it.key()->getName().equalsIgnoreCase(name))
            return it.key()->getValue();
    return WXNValue();
}

WXNValue required(const WXNParameterList& in, const char* name)
{
    WXNValue value = argument(in, name);
    if (value.IsNull() || !value->isAssigned())
        fail("executeMethod", WXNString(name) + " is missing", CIM_ERR_INVALID_PARAMETER);
    return value;
}

class WsmE2EProvider : public IWexaProvider {
public:
    WsmE2EProvider()
    {
        const WXNValue checked(new CWexaValue(WXNdatetime("20260301101500.000000+060")));
        _tools["t1"] = tool("t1", "Caliper", {1, 2, 3}, checked);
        _tools["t2"] = tool("t2", "Gauge & <co>", {}, checked);
    }
    ~WsmE2EProvider() override {}

    WXNValue deregisterObserver(WXNInstanceName instanceName, WXNSmrPtr<IWexaSubscriber> subscriber,
                                IWexaIndication::IndicationType type, WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                WXNTransaction transaction) override
    {
        return IWexaProvider::deregisterObserver(instanceName, subscriber, type, filter, transaction);
    }
    WXNString getProviderName() override { return PROVIDER; }

    // Both honour the property list, as the server's own providers do: a
    // null list is the whole instance, keys always stay.
    void enumerateInstances(IInstanceCollector& results, const WXNString&, const WXNString& className,
                            const WXNTransaction&, const PropertyList& propertyList) override
    {
        if (className.equalsIgnoreCase(SLOW)) {
            for (unsigned int i = 0; i < SLOW_COUNT; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(SLOW_PAUSE_MS));
                WXNSmrPtr<Properties> p(new Properties());
                p->append(property("Id", WXNValue(new CWexaValue(WXNString(("s" + std::to_string(i)).c_str()))), true));
                results.add(object(SLOW, p));
            }
            return;
        }
        for (const WXNObject& o : all(className))
            results.add(projected(o, propertyList));
    }
    WXNObjectList enumerateInstances(WXNString, WXNString className, WXNTransaction) override
    {
        WXNObjectList list(new WXNValSlist<WXNObject>());
        for (const WXNObject& o : all(className))
            list->append(o);
        return list;
    }
    void enumerateInstanceNames(IInstanceNameCollector& results, const WXNString&, const WXNString& className,
                                const WXNTransaction&) override
    {
        for (const WXNObject& o : all(className))
            results.add(o->getInstanceName());
    }
    void getInstance(WXNObject& result, const WXNString&, WXNInstanceName instanceName, WXNTransaction,
                     const PropertyList& propertyList) override
    {
        result = projected(find(instanceName), propertyList);
    }
    WXNObject getInstance(WXNString, WXNInstanceName instanceName, WXNTransaction) override
    {
        return find(instanceName);
    }

    void modifyInstance(const WXNString&, const WXNObject& changed, const PropertyList& propertyList,
                        const WXNTransaction&) override
    {
        if (changed.IsNull())
            fail("modifyInstance", "No instance given", CIM_ERR_INVALID_PARAMETER);
        std::lock_guard<std::mutex> guard(_lock);
        auto found = _tools.find(idOf(changed->getInstanceName()));
        if (found == _tools.end())
            fail("modifyInstance", "No such tool", CIM_ERR_NOT_FOUND);
        WXNSmrPtr<Properties> p(new Properties());
        const WXNObject old = found->second;
        for (size_t i = 0; i < old->getNumberOfProperties(true); ++i) {
            WXNSmrPtr<IWexaProperty> was = old->getPropertyAt(i, true);
            WXNSmrPtr<IWexaProperty> given = changed->getPropertyByName(was->getName(), true);
            const bool writable = was->getName().equalsIgnoreCase("Label") ||
                                  was->getName().equalsIgnoreCase("Readings") ||
                                  was->getName().equalsIgnoreCase("Active");
            if (writable && !given.IsNull() && listed(propertyList, was->getName()))
                p->append(property(str(was->getName()).c_str(), given->getValue()));
            else
                p->append(property(str(was->getName()).c_str(), was->getValue(), was->isKey()));
        }
        found->second = object(TOOL, p);
    }

    WXNValue executeMethod(WXNString, WXNInstanceName instanceName, WXNString methodName, WXNParameterList in,
                           WXNParameterList out, WXNTransaction) override
    {
        if (!methodName.equalsIgnoreCase("Measure"))
            fail("executeMethod", "No method " + methodName, CIM_ERR_METHOD_NOT_FOUND);
        const WXNValue values = required(in, "Values");
        const WXNValue when = required(in, "When");
        const WXNValue part = required(in, "Part");
        const WXNValue target = required(in, "Target");
        if (values->getArray().IsNull() || part->getObject().IsNull() || target->getReference().IsNull())
            fail("executeMethod", "Values, Part or Target has the wrong type", CIM_ERR_INVALID_PARAMETER);
        std::vector<unsigned int> readings;
        std::vector<unsigned int> doubled;
        WXNuint64 total = 0;
        WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(*values->getArray());
        while (it()) {
            const unsigned int v = it.key().IsNull() ? 0 : it.key()->getAsUInt();
            readings.push_back(v);
            doubled.push_back(v * 2);
            total += v;
        }
        WXNSmrPtr<IWexaObject> given = part->getObject();
        WXNSmrPtr<Properties> p(new Properties());
        WXNSmrPtr<IWexaProperty> name = given->getPropertyByName("Name", true);
        WXNSmrPtr<IWexaProperty> weight = given->getPropertyByName("Weight", true);
        p->append(property("Name", name.IsNull() ? WXNValue() : name->getValue()));
        const unsigned short heavier =
            static_cast<unsigned short>((weight.IsNull() || weight->getValue().IsNull()
                                             ? 0
                                             : weight->getValue()->getAsUInt16()) + 1);
        p->append(property("Weight", WXNValue(new CWexaValue(heavier, CWexaType::uint16))));
        {
            std::lock_guard<std::mutex> guard(_lock);
            auto found = _tools.find(idOf(instanceName));
            if (found == _tools.end())
                fail("executeMethod", "No such tool", CIM_ERR_NOT_FOUND);
            WXNSmrPtr<IWexaProperty> label = found->second->getPropertyByName("Label", true);
            found->second = tool(found->first.c_str(), str(label->getValue()->getAsString()).c_str(), readings, when);
        }
        if (!out.IsNull()) {
            out->append(WXNParameter(
                new CWexaActualParameter("Total", WXNValue(new CWexaValue(total, CWexaType::uint64)))));
            out->append(WXNParameter(new CWexaActualParameter("Doubled", uint32Array(doubled))));
            out->append(WXNParameter(new CWexaActualParameter("Later", when)));
            out->append(WXNParameter(new CWexaActualParameter("Heavier", WXNValue(new CWexaValue(object(PART, p))))));
            out->append(WXNParameter(new CWexaActualParameter("Echo", target)));
        }
        return WXNValue(new CWexaValue(static_cast<unsigned int>(readings.size()), CWexaType::uint32));
    }

private:
    static WXNObject projected(const WXNObject& o, const PropertyList& list)
    {
        if (o.IsNull() || list.IsNull())
            return o;
        WXNSmrPtr<Properties> p(new Properties());
        for (size_t i = 0; i < o->getNumberOfProperties(true); ++i) {
            WXNSmrPtr<IWexaProperty> each = o->getPropertyAt(i, true);
            if (each->isKey() || listed(list, each->getName()))
                p->append(each);
        }
        return object(str(o->getClassName()).c_str(), p);
    }
    static bool listed(const PropertyList& list, const WXNString& name)
    {
        if (list.IsNull())
            return true;
        WXNValSlistIterator<WXNString> it(*list);
        while (it())
            if (it.key().equalsIgnoreCase(name))
                return true;
        return false;
    }

    std::vector<WXNObject> all(const WXNString& className)
    {
        std::vector<WXNObject> found;
        if (!className.equalsIgnoreCase(TOOL))
            return found;
        std::lock_guard<std::mutex> guard(_lock);
        for (const auto& entry : _tools)
            found.push_back(entry.second);
        return found;
    }

    WXNObject find(const WXNInstanceName& name)
    {
        if (name.IsNull() || !name->getClassname().equalsIgnoreCase(TOOL))
            return WXNObject();
        std::lock_guard<std::mutex> guard(_lock);
        auto it = _tools.find(idOf(name));
        return it == _tools.end() ? WXNObject() : it->second;
    }

    std::mutex _lock;
    std::map<std::string, WXNObject> _tools;
};

ProviderHolder<WsmE2EProvider> holder;

}  // namespace

// The provider manager owns nothing here: the library keeps its provider
// until the manager calls the delete entry.
extern "C" __attribute__((visibility("default"))) qumo::IProvider* getWexaWsmE2EProvider(WexaProviderArgument*)
{
    return holder.get();
}

extern "C" __attribute__((visibility("default"))) void deleteWexaWsmE2EProvider()
{
    holder.release();
}
