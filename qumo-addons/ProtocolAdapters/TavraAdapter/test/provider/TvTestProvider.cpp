// The provider of the REST adapter's end-to-end tests (libtavratestprovider.so,
// provider "TvTestProvider", registered by TvTestProvider_prg.xml in the
// namespace "root/tavratest"). It serves a fixed set of instances whose keys
// and values hold the characters that need care in Atom, JSON and URIs:
//
//   TV_Widget          key Id: w1; w2 (its Name holds <, & and ");
//                      "x&y"; "é-ü" (UTF-8); "lt<\"q"; w3 (its Name holds a
//                      tab and the control character 0x01)
//   TV_SpecialWidget   subclass of TV_Widget: s1
//   TV_Gadget          key Id: g1, g2
//   TV_Note            key Id: n1 (a class without capability qualifiers)
//   TV_WidgetGadget    association, keys Widget and Gadget: g1 with w1, w2,
//                      "x&y" and "é-ü"; g2 with w1, "lt<\"q", w3 and s1
//   TV_GadgetNote      association, keys Gadget and Note: g1 with n1
//   TV_Record          key Id, a sint64, a reference to a TV_Widget and an
//                      embedded TV_Note: none at first; the one writable
//                      class (create, modify, delete)
//
// GetInstance of TV_Widget.Id="denied" fails with CIM_ERR_ACCESS_DENIED.
//
// Thread-safety: the fixed data is built once and never changed; the
// records are kept under a lock.
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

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

const char* const NS = "root/tavratest";
const char* const PROVIDER = "TvTestProvider";
const char* const WIDGET = "TV_Widget";
const char* const SPECIAL = "TV_SpecialWidget";
const char* const GADGET = "TV_Gadget";
const char* const NOTE = "TV_Note";
const char* const LINK = "TV_WidgetGadget";
const char* const NOTE_LINK = "TV_GadgetNote";
const char* const RECORD = "TV_Record";

typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > Properties;

[[noreturn]] void fail(const char* function, const WXNString& message, int code)
{
    throw CWexaProviderException(PROVIDER, function, message, code);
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

WXNSmrPtr<IWexaProperty> property(const char* name, const WXNSmrPtr<IWexaValue>& value,
                                  bool key = false)
{
    return WXNSmrPtr<IWexaProperty>(new CWexaProperty(name, value, key));
}

WXNSmrPtr<IWexaValue> text(const std::string& value)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(value.c_str())));
}

WXNSmrPtr<IWexaNameSpacePath> nameSpacePath()
{
    return WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", NS));
}

WXNSmrPtr<IWexaObject> object(const std::string& className, WXNSmrPtr<Properties> properties)
{
    return WXNSmrPtr<IWexaObject>(
        new CWexaObject(nameSpacePath(), className.c_str(), "", properties));
}

WXNSmrPtr<IWexaInstanceName> pathOf(const std::string& className, const std::string& id)
{
    WXNSmrPtr<Properties> keys(new Properties());
    keys->append(property("Id", text(id), true));
    return WXNSmrPtr<IWexaInstanceName>(
        new CWexaInstanceName(className.c_str(), keys, nameSpacePath()));
}

struct WidgetData {
    const char* className;
    const char* id;
    const char* name;
    unsigned int size;
    bool enabled;
};

const WidgetData Widgets[] = {
    {WIDGET, "w1", "First widget", 10, true},
    {WIDGET, "w2", "Second <widget> & \"co\"", 20, false},
    {WIDGET, "x&y", "Amp key", 30, true},
    {WIDGET, "\xc3\xa9-\xc3\xbc", "Gr\xc3\xb6\xc3\x9f" "e \xe2\x9c\x93 na\xc3\xafve", 40, true},
    {WIDGET, "lt<\"q", "Angle key", 50, false},
    {WIDGET, "w3", "Tab\there bell\x01 end", 60, true},
    {SPECIAL, "s1", "Special widget", 70, true},
};

// One association instance: its class and its two ends, each a role (the
// reference property) and the Id of the instance it names.
struct LinkData {
    const char* association;
    const char* role1;
    const char* id1;
    const char* role2;
    const char* id2;
};

const LinkData Links[] = {
    {LINK, "Gadget", "g1", "Widget", "w1"},
    {LINK, "Gadget", "g1", "Widget", "w2"},
    {LINK, "Gadget", "g1", "Widget", "x&y"},
    {LINK, "Gadget", "g1", "Widget", "\xc3\xa9-\xc3\xbc"},
    {LINK, "Gadget", "g2", "Widget", "w1"},
    {LINK, "Gadget", "g2", "Widget", "lt<\"q"},
    {LINK, "Gadget", "g2", "Widget", "w3"},
    {LINK, "Gadget", "g2", "Widget", "s1"},
    {NOTE_LINK, "Gadget", "g1", "Note", "n1"},
};

WXNSmrPtr<IWexaObject> widget(const WidgetData& w)
{
    WXNSmrPtr<Properties> p(new Properties());
    p->append(property("Id", text(w.id), true));
    p->append(property("Name", text(w.name)));
    p->append(property("Size", WXNSmrPtr<IWexaValue>(new CWexaValue(w.size, CWexaType::uint32))));
    p->append(property("Enabled",
                       WXNSmrPtr<IWexaValue>(new CWexaValue(w.enabled, CWexaType::boolean))));
    p->append(property("Created", WXNSmrPtr<IWexaValue>(new CWexaValue(
                                      WXNdatetime("20260102030405.000000+000")))));
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > tags(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
    tags->append(text("red"));
    tags->append(text(w.id));
    p->append(property("Tags", WXNSmrPtr<IWexaValue>(new CWexaValue(tags, CWexaType::string))));
    if (std::string(w.className) == SPECIAL)
        p->append(property("Special", text("very")));
    return object(w.className, p);
}

WXNSmrPtr<IWexaObject> gadget(const char* id, const char* kind, unsigned short count)
{
    WXNSmrPtr<Properties> p(new Properties());
    p->append(property("Id", text(id), true));
    p->append(property("Kind", text(kind)));
    p->append(property("Count", WXNSmrPtr<IWexaValue>(new CWexaValue(count, CWexaType::uint16))));
    return object(GADGET, p);
}

WXNSmrPtr<IWexaObject> note(const char* id, const char* words)
{
    WXNSmrPtr<Properties> p(new Properties());
    p->append(property("Id", text(id), true));
    p->append(property("Text", text(words)));
    return object(NOTE, p);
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
    for (const char* root : {WIDGET, GADGET, NOTE, LINK, NOTE_LINK, RECORD})
        if (c == lower(root))
            return {root};
    return {};
}

bool isA(const std::string& className, const std::string& ancestor)
{
    for (const std::string& c : lineOf(className))
        if (lower(c) == lower(ancestor))
            return true;
    return false;
}

class TvTestProvider : public IWexaProvider {
public:
    TvTestProvider()
    {
        for (const WidgetData& w : Widgets)
            _objects.push_back(widget(w));
        _objects.push_back(gadget("g1", "lever & pulley", 1));
        _objects.push_back(gadget("g2", "spring", 2));
        _objects.push_back(note("n1", "plain note"));
    }
    ~TvTestProvider() override {}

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
        if (instance.IsNull() || !isA(str(instance->getClassName()), RECORD))
            fail("createInstance", "Only records can be created", CIM_ERR_NOT_SUPPORTED);
        WXNSmrPtr<IWexaProperty> id = instance->getPropertyByName("Id", true);
        if (id.IsNull() || id->getValue().IsNull() || !id->getValue()->isAssigned() ||
            id->getValue()->getAsString().length() == 0)
            fail("createInstance", "The key Id is missing", CIM_ERR_INVALID_PARAMETER);
        const std::string key = str(id->getValue()->getAsString());
        std::lock_guard<std::mutex> guard(_lock);
        if (_records.count(key) != 0)
            fail("createInstance", "The record exists", CIM_ERR_ALREADY_EXISTS);
        WXNSmrPtr<Properties> p(new Properties());
        for (size_t i = 0; i < instance->getNumberOfProperties(true); ++i) {
            WXNSmrPtr<IWexaProperty> given = instance->getPropertyAt(i, true);
            if (!given.IsNull())
                p->append(property(given->getName().data(), given->getValue(),
                                   given->getName().equalsIgnoreCase("Id")));
        }
        WXNObject stored = object(RECORD, p);
        _records[key] = stored;
        return stored->getInstanceName();
    }
    void modifyInstance(const WXNString&, const WXNObject& changed,
                        const PropertyList& propertyList, const WXNTransaction&) override
    {
        if (changed.IsNull() || !isA(str(changed->getClassName()), RECORD))
            fail("modifyInstance", "Only records can be modified", CIM_ERR_NOT_SUPPORTED);
        std::lock_guard<std::mutex> guard(_lock);
        auto it = _records.find(idOf(changed->getInstanceName()));
        if (it == _records.end())
            fail("modifyInstance", "No such record", CIM_ERR_NOT_FOUND);
        WXNSmrPtr<Properties> p(new Properties());
        const WXNObject old = it->second;
        for (size_t i = 0; i < old->getNumberOfProperties(true); ++i) {
            WXNSmrPtr<IWexaProperty> was = old->getPropertyAt(i, true);
            WXNSmrPtr<IWexaProperty> given = changed->getPropertyByName(was->getName(), true);
            bool listed = propertyList.IsNull();
            if (!listed) {
                WXNValSlistIterator<WXNString> names(*propertyList);
                while (names() && !listed)
                    listed = names.key().equalsIgnoreCase(was->getName());
            }
            if (!was->isKey() && listed && !given.IsNull())
                p->append(property(was->getName().data(), given->getValue()));
            else
                p->append(property(was->getName().data(), was->getValue(), was->isKey()));
        }
        it->second = object(RECORD, p);
    }
    void deleteInstance(const WXNString&, const WXNInstanceName& instanceName,
                        const WXNTransaction&) override
    {
        if (instanceName.IsNull() || !isA(str(instanceName->getClassname()), RECORD))
            fail("deleteInstance", "Only records can be deleted", CIM_ERR_NOT_SUPPORTED);
        std::lock_guard<std::mutex> guard(_lock);
        if (_records.erase(idOf(instanceName)) == 0)
            fail("deleteInstance", "No such record", CIM_ERR_NOT_FOUND);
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

private:
    struct Match {
        WXNObject association;
        WXNObject far;
    };

    std::vector<WXNObject> instancesOf(const std::string& className) const
    {
        std::vector<WXNObject> found;
        for (const WXNObject& o : _objects)
            if (isA(str(o->getClassName()), className))
                found.push_back(o);
        for (const LinkData& l : Links)
            if (lower(className) == lower(l.association))
                found.push_back(association(l));
        if (isA(RECORD, className)) {
            std::lock_guard<std::mutex> guard(_lock);
            for (const auto& r : _records)
                found.push_back(r.second);
        }
        return found;
    }

    WXNObject byId(const std::string& id) const
    {
        for (const WXNObject& o : _objects)
            if (idOf(o->getInstanceName()) == id)
                return o;
        return WXNObject();
    }

    WXNObject find(const WXNInstanceName& name) const
    {
        if (name.IsNull())
            return WXNObject();
        if (isA(str(name->getClassname()), LINK) || isA(str(name->getClassname()), NOTE_LINK))
            return findLink(name);
        if (isA(str(name->getClassname()), RECORD)) {
            std::lock_guard<std::mutex> guard(_lock);
            auto it = _records.find(idOf(name));
            return it == _records.end() ? WXNObject() : it->second;
        }
        const std::string key = idOf(name);
        if (isA(str(name->getClassname()), WIDGET) && key == "denied")
            fail("getInstance", "The test provider denies access to widget denied",
                 CIM_ERR_ACCESS_DENIED);
        WXNObject found = byId(key);
        if (found.IsNull() || !isA(str(found->getClassName()), str(name->getClassname())))
            return WXNObject();
        return found;
    }

    WXNObject findLink(const WXNInstanceName& name) const
    {
        for (const LinkData& l : Links) {
            if (lower(l.association) != lower(str(name->getClassname())))
                continue;
            bool same = true;
            for (size_t i = 0; i < name->getNumberOfKeyProperties() && same; ++i) {
                WXNSmrPtr<IWexaProperty> key = name->getKeyPropertyAt(i);
                if (key.IsNull() || key->getValue().IsNull())
                    continue;
                const std::string target = idOf(key->getValue()->getReference());
                if (key->getName().equalsIgnoreCase(l.role1))
                    same = target == l.id1;
                else if (key->getName().equalsIgnoreCase(l.role2))
                    same = target == l.id2;
            }
            if (same)
                return association(l);
        }
        return WXNObject();
    }

    WXNObject association(const LinkData& l) const
    {
        WXNSmrPtr<Properties> p(new Properties());
        for (const auto& end : {std::make_pair(l.role1, l.id1), std::make_pair(l.role2, l.id2)}) {
            WXNObject target = byId(end.second);
            p->append(property(end.first,
                               WXNValue(new CWexaValue(
                                   pathOf(str(target->getClassName()), end.second))),
                               true));
        }
        return object(l.association, p);
    }

    // The associations of the source that pass the filters, with their far
    // ends; resultClass of references names the association class.
    std::vector<Match> matches(const WXNInstanceName& source, const std::string& assocClass,
                               const std::string& referenceClass, const std::string& role,
                               const std::string& resultClass, const std::string& resultRole) const
    {
        std::vector<Match> found;
        if (source.IsNull())
            return found;
        const std::string key = idOf(source);
        WXNObject self = byId(key);
        if (self.IsNull() || !isA(str(self->getClassName()), str(source->getClassname())))
            return found;
        for (const LinkData& l : Links) {
            if ((!assocClass.empty() && !isA(l.association, assocClass)) ||
                (!referenceClass.empty() && !isA(l.association, referenceClass)))
                continue;
            const bool first = l.id1 == key;
            if (!first && l.id2 != key)
                continue;
            const std::string sourceRole = lower(first ? l.role1 : l.role2);
            const std::string farRole = lower(first ? l.role2 : l.role1);
            if ((!role.empty() && lower(role) != sourceRole) ||
                (!resultRole.empty() && lower(resultRole) != farRole))
                continue;
            WXNObject far = byId(first ? l.id2 : l.id1);
            if (far.IsNull())
                continue;
            if (!resultClass.empty() && !isA(str(far->getClassName()), resultClass))
                continue;
            found.push_back({association(l), far});
        }
        return found;
    }

    std::vector<WXNObject> _objects;
    mutable std::mutex _lock;
    std::map<std::string, WXNObject> _records;
};

ProviderHolder<TvTestProvider> holder;

}  // namespace

// The provider manager owns nothing here: the library keeps its provider
// until the manager calls the delete entry.
extern "C" __attribute__((visibility("default"))) qumo::IProvider* getWexaTvTestProvider(
    WexaProviderArgument*)
{
    return holder.get();
}

extern "C" __attribute__((visibility("default"))) void deleteWexaTvTestProvider()
{
    holder.release();
}
