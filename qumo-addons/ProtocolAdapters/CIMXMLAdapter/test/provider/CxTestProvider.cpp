// The provider of the adapter's end-to-end tests (libcxtestprovider.so,
// provider "CxTestProvider", registered by CxTestProvider_prg.xml in the
// namespace "root/cxtest"). It keeps a small, changeable set of instances
// in memory, starting from the same data each time the server starts:
//
//   CX_Widget          key Id: w1, w2 (its Name needs escaping), w3
//   CX_SpecialWidget   subclass of CX_Widget: s1
//   CX_Gadget          key Id: g1, g2
//   CX_WidgetGadget    association, keys Widget (REF CX_Widget) and
//                      Gadget (REF CX_Gadget): w1-g1, w1-g2, w2-g1, s1-g2
//
// Methods of CX_Widget: Resize(NewSize uint32) returns the former Size and
// gives it as the output OldSize too; Retag(NewTags string[]) stores NewTags
// as the Tags, element for element, returns how many it was given and gives
// the former Tags as OldTags; Fail(Code uint32) throws a provider error
// with that CIM status (1 when Code is absent).
// GetInstance of CX_Widget.Id="denied" fails with CIM_ERR_ACCESS_DENIED.
// Enumerating CX_Flaky (key Id, property Text) delivers FLAKY_COUNT
// instances, more than a reply sends at once, then fails with
// CIM_ERR_FAILED. Enumerating the names of CX_Slow (key Id) takes
// SLOW_SECONDS and finds none: a request that outlasts a shutdown.
//
// Thread-safety: every operation takes the store's lock; stored objects are
// never changed once handed out (a change stores a new object).
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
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

const char* const NS = "root/cxtest";
const char* const PROVIDER = "CxTestProvider";
const char* const WIDGET = "CX_Widget";
const char* const SPECIAL = "CX_SpecialWidget";
const char* const GADGET = "CX_Gadget";
const char* const LINK = "CX_WidgetGadget";
const char* const FLAKY = "CX_Flaky";
const unsigned int FLAKY_COUNT = 12000;
const char* const SLOW = "CX_Slow";
const int SLOW_SECONDS = 60;

typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > Properties;

[[noreturn]] void fail(const char* function, const WXNString& message, int code)
{
    throw CWexaProviderException(PROVIDER, function, message, code);
}

WXNSmrPtr<IWexaProperty> property(const char* name, const WXNSmrPtr<IWexaValue>& value,
                                  bool key = false)
{
    return WXNSmrPtr<IWexaProperty>(new CWexaProperty(name, value, key));
}

WXNSmrPtr<IWexaValue> text(const char* value)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(value)));
}

WXNSmrPtr<IWexaValue> uint32Value(unsigned int value)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(value, CWexaType::uint32));
}

WXNSmrPtr<IWexaNameSpacePath> nameSpacePath()
{
    return WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", NS));
}

WXNSmrPtr<IWexaObject> object(const char* className, WXNSmrPtr<Properties> properties)
{
    return WXNSmrPtr<IWexaObject>(new CWexaObject(nameSpacePath(), className, "", properties));
}

WXNSmrPtr<IWexaInstanceName> pathOf(const char* className, const char* id)
{
    WXNSmrPtr<Properties> keys(new Properties());
    keys->append(property("Id", text(id), true));
    return WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(className, keys, nameSpacePath()));
}

WXNSmrPtr<IWexaObject> widget(const char* className, const char* id, const char* name,
                              unsigned int size, bool enabled, const char* special = nullptr)
{
    WXNSmrPtr<Properties> p(new Properties());
    p->append(property("Id", text(id), true));
    p->append(property("Name", text(name)));
    p->append(property("Size", uint32Value(size)));
    p->append(property("Enabled",
                       WXNSmrPtr<IWexaValue>(new CWexaValue(enabled, CWexaType::boolean))));
    p->append(property("Created", WXNSmrPtr<IWexaValue>(new CWexaValue(
                                      WXNdatetime("20260102030405.000000+000")))));
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > tags(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
    tags->append(text("red"));
    tags->append(text(id));
    p->append(property("Tags", WXNSmrPtr<IWexaValue>(new CWexaValue(tags, CWexaType::string))));
    const WXNuint64 serial = static_cast<WXNuint64>(size) * 1000000007UL;
    p->append(property("Serial",
                       WXNSmrPtr<IWexaValue>(new CWexaValue(serial, CWexaType::uint64))));
    if (special != nullptr)
        p->append(property("Special", text(special)));
    return object(className, p);
}

WXNSmrPtr<IWexaObject> gadget(const char* id, const char* kind, unsigned short count)
{
    WXNSmrPtr<Properties> p(new Properties());
    p->append(property("Id", text(id), true));
    p->append(property("Kind", text(kind)));
    p->append(property("Count", WXNSmrPtr<IWexaValue>(new CWexaValue(count, CWexaType::uint16))));
    return object(GADGET, p);
}

std::string str(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string idOf(const WXNSmrPtr<IWexaInstanceName>& name)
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

// The class and its ancestors, most derived first.
std::vector<std::string> lineOf(const std::string& className)
{
    const std::string c = lower(className);
    if (c == lower(SPECIAL))
        return {SPECIAL, WIDGET};
    if (c == lower(WIDGET))
        return {WIDGET};
    if (c == lower(GADGET))
        return {GADGET};
    if (c == lower(LINK))
        return {LINK};
    return {};
}

bool isA(const std::string& className, const std::string& ancestor)
{
    for (const std::string& c : lineOf(className))
        if (lower(c) == lower(ancestor))
            return true;
    return false;
}

// Instance i of CX_Flaky.
WXNSmrPtr<IWexaObject> flaky(unsigned int i)
{
    const std::string id = "f" + std::to_string(i);
    WXNSmrPtr<Properties> p(new Properties());
    p->append(property("Id", text(id.c_str()), true));
    p->append(property("Text", text(std::string(300, 'x').c_str())));
    return object(FLAKY, p);
}

// Delivers the CX_Flaky instances through add, then fails.
template <class Add>
[[noreturn]] void enumerateFlaky(const char* function, Add add)
{
    for (unsigned int i = 0; i < FLAKY_COUNT; ++i)
        add(flaky(i));
    fail(function, "CX_Flaky fails after its instances", CIM_ERR_FAILED);
}

struct Link {
    std::string widget;  // the widget's own class and key
    std::string widgetClass;
    std::string gadget;
};

class CxTestProvider : public IWexaProvider {
public:
    CxTestProvider() { reset(); }
    ~CxTestProvider() override {}

    WXNValue deregisterObserver(WXNInstanceName instanceName, WXNSmrPtr<IWexaSubscriber> subscriber,
                                IWexaIndication::IndicationType type,
                                WXNSmrPtr<IWexaSubscriptionFilter> filter,
                                WXNTransaction transaction) override
    {
        return IWexaProvider::deregisterObserver(instanceName, subscriber, type, filter,
                                                 transaction);
    }
    WXNString getProviderName() override { return PROVIDER; }

    void enumerateInstances(IInstanceCollector& results, const WXNString&,
                            const WXNString& className, const WXNTransaction&,
                            const PropertyList&) override
    {
        if (className.equalsIgnoreCase(FLAKY))
            enumerateFlaky("enumerateInstances", [&](const WXNObject& o) { results.add(o); });
        for (const WXNObject& o : instancesOf(str(className)))
            results.add(o);
    }
    WXNObjectList enumerateInstances(WXNString, WXNString className, WXNTransaction) override
    {
        WXNObjectList list(new WXNValSlist<WXNObject>());
        for (const WXNObject& o : instancesOf(str(className)))
            list->append(o);
        return list;
    }
    void enumerateInstanceNames(IInstanceNameCollector& results, const WXNString&,
                                const WXNString& className, const WXNTransaction&) override
    {
        if (className.equalsIgnoreCase(SLOW)) {
            std::this_thread::sleep_for(std::chrono::seconds(SLOW_SECONDS));
            return;
        }
        if (className.equalsIgnoreCase(FLAKY))
            enumerateFlaky("enumerateInstanceNames",
                           [&](const WXNObject& o) { results.add(o->getInstanceName()); });
        for (const WXNObject& o : instancesOf(str(className)))
            results.add(o->getInstanceName());
    }
    void getInstance(WXNObject& result, const WXNString&, WXNInstanceName instanceName,
                     WXNTransaction, const PropertyList&) override
    {
        result = find(instanceName);
    }
    WXNObject getInstance(WXNString, WXNInstanceName instanceName, WXNTransaction) override
    {
        return find(instanceName);
    }
    WXNInstanceName createInstance(WXNString, WXNObject instance, WXNTransaction) override
    {
        if (instance.IsNull())
            fail("createInstance", "No instance given", CIM_ERR_INVALID_PARAMETER);
        const std::string className = str(instance->getClassName());
        const std::vector<std::string> line = lineOf(className);
        if (line.empty() || line.front() == LINK)
            fail("createInstance", "Instances of " + instance->getClassName() +
                                       " cannot be created", CIM_ERR_NOT_SUPPORTED);
        WXNSmrPtr<IWexaProperty> id = instance->getPropertyByName("Id", true);
        if (id.IsNull() || id->getValue().IsNull() || !id->getValue()->isAssigned() ||
            id->getValue()->getAsString().length() == 0)
            fail("createInstance", "The key Id is missing", CIM_ERR_INVALID_PARAMETER);
        const std::string key = str(id->getValue()->getAsString());
        std::lock_guard<std::mutex> guard(_lock);
        if (_objects.count(lower(key)) != 0)
            fail("createInstance", "An instance with Id " + id->getValue()->getAsString() +
                                       " exists", CIM_ERR_ALREADY_EXISTS);
        WXNSmrPtr<Properties> p(new Properties());
        for (size_t i = 0; i < instance->getNumberOfProperties(true); ++i) {
            WXNSmrPtr<IWexaProperty> given = instance->getPropertyAt(i, true);
            if (given.IsNull())
                continue;
            p->append(property(given->getName().data(), given->getValue(),
                               given->getName().equalsIgnoreCase("Id")));
        }
        WXNObject stored = object(line.front().c_str(), p);
        _objects[lower(key)] = stored;
        return stored->getInstanceName();
    }
    void modifyInstance(const WXNString&, const WXNObject& changed,
                        const PropertyList& propertyList, const WXNTransaction&) override
    {
        if (changed.IsNull())
            fail("modifyInstance", "No instance given", CIM_ERR_INVALID_PARAMETER);
        std::lock_guard<std::mutex> guard(_lock);
        WXNInstanceName name = changed->getInstanceName();
        const std::string key = lower(idOf(name));
        auto it = _objects.find(key);
        if (it == _objects.end() ||
            !isA(str(it->second->getClassName()), str(changed->getClassName())))
            fail("modifyInstance", "No such instance", CIM_ERR_NOT_FOUND);
        WXNSmrPtr<Properties> p(new Properties());
        WXNObject old = it->second;
        for (size_t i = 0; i < old->getNumberOfProperties(true); ++i) {
            WXNSmrPtr<IWexaProperty> was = old->getPropertyAt(i, true);
            WXNSmrPtr<IWexaProperty> given = changed->getPropertyByName(was->getName(), true);
            const bool listed = propertyList.IsNull() || listedIn(propertyList, was->getName());
            if (!was->isKey() && listed && !given.IsNull())
                p->append(property(was->getName().data(), given->getValue()));
            else
                p->append(property(was->getName().data(), was->getValue(), was->isKey()));
        }
        it->second = object(str(old->getClassName()).c_str(), p);
    }
    void deleteInstance(const WXNString&, const WXNInstanceName& instanceName,
                        const WXNTransaction&) override
    {
        std::lock_guard<std::mutex> guard(_lock);
        const std::string key = lower(idOf(instanceName));
        auto it = _objects.find(key);
        if (it == _objects.end() ||
            !isA(str(it->second->getClassName()), str(instanceName->getClassname())))
            fail("deleteInstance", "No such instance", CIM_ERR_NOT_FOUND);
        _objects.erase(it);
        std::vector<Link> kept;
        for (const Link& l : _links)
            if (lower(l.widget) != key && lower(l.gadget) != key)
                kept.push_back(l);
        _links.swap(kept);
    }
    void setProperty(const WXNString&, const WXNInstanceName& instanceName,
                     const WXNString& propertyName, const WXNValue& value,
                     const WXNTransaction&) override
    {
        std::lock_guard<std::mutex> guard(_lock);
        auto it = _objects.find(lower(idOf(instanceName)));
        if (it == _objects.end())
            fail("setProperty", "No such instance", CIM_ERR_NOT_FOUND);
        WXNObject old = it->second;
        WXNSmrPtr<IWexaProperty> target = old->getPropertyByName(propertyName, true);
        if (target.IsNull())
            fail("setProperty", "No property " + propertyName, CIM_ERR_NO_SUCH_PROPERTY);
        if (target->isKey())
            fail("setProperty", "The key cannot change", CIM_ERR_NOT_SUPPORTED);
        it->second = replaced(old, propertyName, value);
    }
    WXNValue executeMethod(WXNString, WXNInstanceName instanceName, WXNString methodName,
                           WXNParameterList in, WXNParameterList out, WXNTransaction) override
    {
        std::lock_guard<std::mutex> guard(_lock);
        auto it = _objects.find(lower(idOf(instanceName)));
        if (it == _objects.end() || !isA(str(it->second->getClassName()), WIDGET))
            fail("executeMethod", "No such widget", CIM_ERR_NOT_FOUND);
        if (methodName.equalsIgnoreCase("Fail")) {
            WXNValue code = argument(in, "Code");
            const int status = code.IsNull() ? CIM_ERR_FAILED : static_cast<int>(code->getAsUInt());
            fail("executeMethod", "Fail was called with status " + WXNString::itoa(status), status);
        }
        if (methodName.equalsIgnoreCase("Retag")) {
            WXNValue newTags = argument(in, "NewTags");
            if (newTags.IsNull() || newTags->getArray().IsNull())
                fail("executeMethod", "NewTags is missing", CIM_ERR_INVALID_PARAMETER);
            WXNObject old = it->second;
            const WXNValue oldTags = old->getPropertyByName("Tags", true)->getValue();
            it->second = replaced(old, "Tags", newTags);
            if (!out.IsNull())
                out->append(WXNParameter(new CWexaActualParameter("OldTags", oldTags)));
            return uint32Value(static_cast<unsigned int>(newTags->getArray()->entries()));
        }
        if (!methodName.equalsIgnoreCase("Resize"))
            fail("executeMethod", "No method " + methodName, CIM_ERR_METHOD_NOT_FOUND);
        WXNValue newSize = argument(in, "NewSize");
        if (newSize.IsNull())
            fail("executeMethod", "NewSize is missing", CIM_ERR_INVALID_PARAMETER);
        WXNObject old = it->second;
        const unsigned int oldSize = old->getPropertyByName("Size", true)->getValue()->getAsUInt();
        it->second = replaced(old, "Size", uint32Value(newSize->getAsUInt()));
        if (!out.IsNull())
            out->append(WXNParameter(new CWexaActualParameter("OldSize", uint32Value(oldSize))));
        return uint32Value(oldSize);
    }

    void references(IInstanceCollector& results, const WXNString&,
                    const WXNInstanceName& instanceName, const WXNTransaction&,
                    const WXNString& resultClass, const WXNString& role,
                    const PropertyList&) override
    {
        for (const Match& m : matches(instanceName, "", str(resultClass), str(role), "", ""))
            results.add(m.association);
    }
    void referenceNames(IInstanceNameCollector& results, const WXNString&,
                        const WXNInstanceName& instanceName, const WXNTransaction&,
                        const WXNString& resultClass, const WXNString& role) override
    {
        for (const Match& m : matches(instanceName, "", str(resultClass), str(role), "", ""))
            results.add(m.association->getInstanceName());
    }
    void associators(IValueCollector& results, const WXNString&,
                     const WXNInstanceName& instanceName, const WXNTransaction&,
                     const WXNString& assocClass, const WXNString& resultClass,
                     const WXNString& role, const WXNString& resultRole,
                     const PropertyList&) override
    {
        for (const Match& m : matches(instanceName, str(assocClass), "", str(role),
                                      str(resultClass), str(resultRole)))
            results.add(WXNValue(new CWexaValue(m.far)));
    }
    void associatorNames(IInstanceNameCollector& results, const WXNString&,
                         const WXNInstanceName& instanceName, const WXNTransaction&,
                         const WXNString& assocClass, const WXNString& resultClass,
                         const WXNString& role, const WXNString& resultRole) override
    {
        for (const Match& m : matches(instanceName, str(assocClass), "", str(role),
                                      str(resultClass), str(resultRole)))
            results.add(m.far->getInstanceName());
    }

    // The data every start begins with.
    void reset()
    {
        std::lock_guard<std::mutex> guard(_lock);
        _objects.clear();
        _objects["w1"] = widget(WIDGET, "w1", "First widget", 10, true);
        _objects["w2"] = widget(WIDGET, "w2", "Second <widget> & \"co\"", 20, false);
        _objects["w3"] = widget(WIDGET, "w3", "Third widget", 30, true);
        _objects["s1"] = widget(SPECIAL, "s1", "Special widget", 40, true, "very");
        _objects["g1"] = gadget("g1", "lever", 1);
        _objects["g2"] = gadget("g2", "spring", 2);
        _links = {{"w1", WIDGET, "g1"}, {"w1", WIDGET, "g2"}, {"w2", WIDGET, "g1"},
                  {"s1", SPECIAL, "g2"}};
    }

private:
    struct Match {
        WXNObject association;
        WXNObject far;
    };

    static bool listedIn(const PropertyList& list, const WXNString& name)
    {
        WXNValSlistIterator<WXNString> it(*list);
        while (it())
            if (it.key().equalsIgnoreCase(name))
                return true;
        return false;
    }

    static WXNValue argument(const WXNParameterList& in, const char* name)
    {
        if (in.IsNull())
            return WXNValue();
        WXNValSlistIterator<WXNParameter> it(*in);
        while (it())
            if (!it.key().IsNull() && it.key()->getName().equalsIgnoreCase(name))
                return it.key()->getValue();
        return WXNValue();
    }

    static WXNObject replaced(const WXNObject& old, const WXNString& name, const WXNValue& value)
    {
        WXNSmrPtr<Properties> p(new Properties());
        for (size_t i = 0; i < old->getNumberOfProperties(true); ++i) {
            WXNSmrPtr<IWexaProperty> was = old->getPropertyAt(i, true);
            p->append(property(was->getName().data(),
                               was->getName().equalsIgnoreCase(name) ? value : was->getValue(),
                               was->isKey()));
        }
        return object(str(old->getClassName()).c_str(), p);
    }

    std::vector<WXNObject> instancesOf(const std::string& className)
    {
        std::lock_guard<std::mutex> guard(_lock);
        std::vector<WXNObject> found;
        for (const auto& entry : _objects)
            if (isA(str(entry.second->getClassName()), className))
                found.push_back(entry.second);
        if (lower(className) == lower(LINK))
            for (const Link& l : _links)
                found.push_back(association(l));
        return found;
    }

    WXNObject find(const WXNInstanceName& name)
    {
        if (name.IsNull())
            return WXNObject();
        if (isA(str(name->getClassname()), LINK))
            return findLink(name);
        const std::string key = idOf(name);
        if (isA(str(name->getClassname()), WIDGET) && key == "denied")
            fail("getInstance", "The test provider denies access to widget denied",
                 CIM_ERR_ACCESS_DENIED);
        std::lock_guard<std::mutex> guard(_lock);
        auto it = _objects.find(lower(key));
        if (it == _objects.end() ||
            !isA(str(it->second->getClassName()), str(name->getClassname())))
            return WXNObject();
        return it->second;
    }

    // The association whose two references name the instances the keys do.
    WXNObject findLink(const WXNInstanceName& name)
    {
        std::string widgetKey;
        std::string gadgetKey;
        for (size_t i = 0; i < name->getNumberOfKeyProperties(); ++i) {
            WXNSmrPtr<IWexaProperty> key = name->getKeyPropertyAt(i);
            if (key.IsNull() || key->getValue().IsNull())
                continue;
            const std::string target = lower(idOf(key->getValue()->getReference()));
            if (key->getName().equalsIgnoreCase("Widget"))
                widgetKey = target;
            else if (key->getName().equalsIgnoreCase("Gadget"))
                gadgetKey = target;
        }
        std::lock_guard<std::mutex> guard(_lock);
        for (const Link& l : _links)
            if (l.widget == widgetKey && l.gadget == gadgetKey)
                return association(l);
        return WXNObject();
    }

    static WXNObject association(const Link& l)
    {
        WXNSmrPtr<Properties> p(new Properties());
        p->append(property("Widget", WXNValue(new CWexaValue(pathOf(l.widgetClass.c_str(),
                                                                    l.widget.c_str()))),
                           true));
        p->append(property("Gadget", WXNValue(new CWexaValue(pathOf(GADGET, l.gadget.c_str()))),
                           true));
        return object(LINK, p);
    }

    // The associations of the source that pass the filters, with their far
    // ends; resultClass of references names the association class.
    std::vector<Match> matches(const WXNInstanceName& source, const std::string& assocClass,
                               const std::string& referenceClass, const std::string& role,
                               const std::string& resultClass, const std::string& resultRole)
    {
        std::vector<Match> found;
        if (source.IsNull())
            return found;
        if ((!assocClass.empty() && !isA(LINK, assocClass)) ||
            (!referenceClass.empty() && !isA(LINK, referenceClass)))
            return found;
        const std::string key = lower(idOf(source));
        std::lock_guard<std::mutex> guard(_lock);
        auto self = _objects.find(key);
        if (self == _objects.end() ||
            !isA(str(self->second->getClassName()), str(source->getClassname())))
            return found;
        const bool isWidget = isA(str(self->second->getClassName()), WIDGET);
        const std::string sourceRole = isWidget ? "widget" : "gadget";
        const std::string farRole = isWidget ? "gadget" : "widget";
        if ((!role.empty() && lower(role) != sourceRole) ||
            (!resultRole.empty() && lower(resultRole) != farRole))
            return found;
        for (const Link& l : _links) {
            if (lower(isWidget ? l.widget : l.gadget) != key)
                continue;
            auto far = _objects.find(lower(isWidget ? l.gadget : l.widget));
            if (far == _objects.end())
                continue;
            if (!resultClass.empty() && !isA(str(far->second->getClassName()), resultClass))
                continue;
            found.push_back({association(l), far->second});
        }
        return found;
    }

    std::mutex _lock;
    std::map<std::string, WXNObject> _objects;
    std::vector<Link> _links;
};

ProviderHolder<CxTestProvider> holder;

}  // namespace

// The provider manager owns nothing here: the library keeps its provider
// until the manager calls the delete entry.
extern "C" __attribute__((visibility("default"))) qumo::IProvider* getWexaCxTestProvider(
    WexaProviderArgument*)
{
    return holder.get();
}

extern "C" __attribute__((visibility("default"))) void deleteWexaCxTestProvider()
{
    holder.release();
}
