// The item provider of the out-of-process tests (see OoppItemProvider.h):
// its class definitions, its session on the static class-definition base
// with the instances made from the settings, and the session manager the
// registry reaches through the entry.
#include "OoppItemProvider.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/DateTime.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/SessionConfig.h"
#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/base/AssociationOps.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"
#include "com/vantor/pelk/tirsa/api/base/SessionManager.h"
#include "com/vantor/pelk/tirsa/api/base/StaticClassDefSession.h"
#include "com/vantor/pelk/tirsa/api/CIM_System.h"
#include "com/vantor/pelk/tirsa/api/ind/HandOff.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFilter.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationQueue.h"
#include "com/vantor/pelk/tirsa/api/ind/Indications.h"
#include "com/vantor/pelk/tirsa/api/ind/InstPopulator.h"
#include "com/vantor/pelk/tirsa/api/ind/Raised.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassRegistrar.h"
#include "com/vantor/pelk/tirsa/api/meta/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/meta/QualifierDef.h"

namespace oopptest::items {

namespace api = com::vantor::pelk::tirsa::api;
namespace meta = com::vantor::pelk::tirsa::api::meta;
namespace bio = com::vantor::pelk::bexl::io;
using api::Type;
using api::Value;

namespace {

// ---- class definitions

Value yes() { return Value(true, Type::TYPE_BOOLEAN); }
std::string fq(const char* name) { return std::string(NAMESPACE) + ":" + name; }

const meta::QualifierDef& outQualifierDef()
{
    static const meta::QualifierDef def("Out", Type::TYPE_BOOLEAN, meta::QualifierDef::SCOPE_ANY, nullptr, 0);
    return def;
}

api::InstanceRef makeInstance(const api::SessionRef& session, const api::ClassDef& type,
                              const api::PropertySet& keys, const api::PropertySet& constraints);
void collectNone(api::InstanceCollector&, const api::SessionRef&, const api::ClassDef&, const api::PropertySet&)
{
}

const uint64_t CREATABLE = meta::ClassDef::CLS_CREATABLE;

struct ItemDefs {
    ItemDefs()
        : key(api::getKeyQualifierDef(), yes()), writeInterval(api::getWriteQualifierDef(), yes()),
          writePattern(api::getWriteQualifierDef(), yes()), in1(api::getInQualifierDef(), yes()),
          in2(api::getInQualifierDef(), yes()), in3(api::getInQualifierDef(), yes()),
          in4(api::getInQualifierDef(), yes()), in5(api::getInQualifierDef(), yes()),
          in6(api::getInQualifierDef(), yes()), in7(api::getInQualifierDef(), yes()),
          in8(api::getInQualifierDef(), yes()), in9(api::getInQualifierDef(), yes()),
          in10(api::getInQualifierDef(), yes()), in11(api::getInQualifierDef(), yes()),
          in12(api::getInQualifierDef(), yes()), in13(api::getInQualifierDef(), yes()),
          in14(api::getInQualifierDef(), yes()), in15(api::getInQualifierDef(), yes()),
          textIn(api::getInQualifierDef(), yes()), textInOut(outQualifierDef(), yes(), &textIn),
          productOut(outQualifierDef(), yes()), countOut(outQualifierDef(), yes()),
          remoteOut(outQualifierDef(), yes()),
          pattern("Pattern", Type::TYPE_STRING, &writePattern, nullptr, nullptr, Value(Type::TYPE_STRING)),
          timeStamp("TimeStamp", Type::TYPE_DATETIME, nullptr, &pattern, nullptr, Value(Type::TYPE_DATETIME)),
          interval("Interval", Type::TYPE_UINT32, &writeInterval, &timeStamp, nullptr, Value(Type::TYPE_UINT32)),
          sequence("SequenceNumber", Type::TYPE_UINT64, nullptr, &interval, nullptr, Value(Type::TYPE_UINT64)),
          id("Id", Type::TYPE_STRING, &key, &sequence, nullptr, Value(Type::TYPE_STRING)),
          alertBatch("Batch", Type::TYPE_UINT32, &in9, nullptr),
          alertIdentifier("Identifier", Type::TYPE_STRING, &in1, &alertBatch),
          alertCount("Count", Type::TYPE_UINT32, &in2, &alertIdentifier),
          sleepMs("Milliseconds", Type::TYPE_UINT32, &in3, nullptr),
          failMessage("Message", Type::TYPE_STRING, &in4, nullptr),
          failFamily("Family", Type::TYPE_UINT32, &in5, &failMessage),
          transformText("Text", Type::TYPE_STRING, &textInOut, nullptr),
          transformProduct("Product", Type::TYPE_UINT64, &productOut, &transformText),
          transformFactor("Factor", Type::TYPE_UINT32, &in6, &transformProduct),
          createdCount("Count", Type::TYPE_UINT64, &countOut, nullptr),
          remoteText("Text", Type::TYPE_STRING, &remoteOut, nullptr),
          remoteName("Name", Type::TYPE_STRING, &in7, &remoteText),
          remoteProvider("Provider", Type::TYPE_STRING, &in8, &remoteName),
          backgroundMs("Milliseconds", Type::TYPE_UINT32, &in10, nullptr),
          backgroundIdentifier("Identifier", Type::TYPE_STRING, &in11, &backgroundMs),
          backgroundBatch("Batch", Type::TYPE_UINT32, &in12, &backgroundIdentifier),
          asideCarried("Carried", Type::TYPE_UINT32, &in15, nullptr),
          asideIdentifier("Identifier", Type::TYPE_STRING, &in13, &asideCarried),
          asideCount("Count", Type::TYPE_UINT32, &in14, &asideIdentifier),
          readRemote("ReadRemote", Type::TYPE_UINT32, nullptr, &remoteProvider, nullptr),
          created("CreatedCount", Type::TYPE_UINT32, nullptr, &createdCount, &readRemote),
          transform("Transform", Type::TYPE_UINT32, nullptr, &transformFactor, &created),
          fail("Fail", Type::TYPE_UINT32, nullptr, &failFamily, &transform),
          sleep("Sleep", Type::TYPE_UINT32, nullptr, &sleepMs, &fail),
          raiseAlert("RaiseAlert", Type::TYPE_UINT32, nullptr, &alertCount, &sleep),
          raiseInBackground("RaiseInBackground", Type::TYPE_UINT32, nullptr, &backgroundBatch, &raiseAlert),
          raiseAside("RaiseAlertAside", Type::TYPE_UINT32, nullptr, &asideCount, &raiseInBackground),
          cls(&api::Instance::classDef(), fq(ITEM), nullptr, &id, &raiseAside, &collectNone, nullptr,
              &makeInstance, nullptr, CREATABLE)
    {
    }
    const meta::Qualifier key, writeInterval, writePattern, in1, in2, in3, in4, in5, in6, in7, in8, in9, in10,
        in11, in12, in13, in14, in15, textIn, textInOut, productOut, countOut, remoteOut;
    const meta::PropertyDef pattern, timeStamp, interval, sequence, id;
    const meta::ParameterDef alertBatch, alertIdentifier, alertCount, sleepMs, failMessage, failFamily,
        transformText, transformProduct, transformFactor, createdCount, remoteText, remoteName, remoteProvider,
        backgroundMs, backgroundIdentifier, backgroundBatch, asideCarried, asideIdentifier, asideCount;
    const meta::MethodDef readRemote, created, transform, fail, sleep, raiseAlert, raiseInBackground, raiseAside;
    const meta::ClassDef cls;
};

struct GroupDefs {
    GroupDefs()
        : key(api::getKeyQualifierDef(), yes()),
          name("Name", Type::TYPE_STRING, nullptr, nullptr, nullptr, Value(Type::TYPE_STRING)),
          id("Id", Type::TYPE_STRING, &key, &name, nullptr, Value(Type::TYPE_STRING)),
          cls(&api::Instance::classDef(), fq(GROUP), nullptr, &id, nullptr, &collectNone, nullptr, &makeInstance,
              nullptr, CREATABLE)
    {
    }
    const meta::Qualifier key;
    const meta::PropertyDef name, id;
    const meta::ClassDef cls;
};

const api::ClassDef& itemClass()
{
    static const ItemDefs defs;
    return defs.cls;
}

const api::ClassDef& groupClass()
{
    static const GroupDefs defs;
    return defs.cls;
}

struct MemberDefs {
    MemberDefs()
        : groupKey(api::getKeyQualifierDef(), yes()), itemKey(api::getKeyQualifierDef(), yes()),
          item("Item", Type::TYPE_REFERENCE, &itemKey, nullptr, &itemClass(), Value(Type::TYPE_REFERENCE)),
          group("Group", Type::TYPE_REFERENCE, &groupKey, &item, &groupClass(), Value(Type::TYPE_REFERENCE)),
          cls(&api::Association::classDef(), fq(MEMBER), nullptr, &group, nullptr, &collectNone, nullptr,
              &makeInstance, nullptr, CREATABLE)
    {
    }
    const meta::Qualifier groupKey, itemKey;
    const meta::PropertyDef item, group;
    const meta::ClassDef cls;
};

const api::ClassDef& memberClass()
{
    static const MemberDefs defs;
    return defs.cls;
}

// The registered profiles that the bridge copies into the server's
// profile manager, and the classes that tie them together.
struct ProfileDefs {
    ProfileDefs()
        : key(api::getKeyQualifierDef(), yes()),
          elementName("ElementName", Type::TYPE_STRING, nullptr, nullptr, nullptr, Value(Type::TYPE_STRING)),
          description("Description", Type::TYPE_STRING, nullptr, &elementName, nullptr, Value(Type::TYPE_STRING)),
          caption("Caption", Type::TYPE_STRING, nullptr, &description, nullptr, Value(Type::TYPE_STRING)),
          advertiseDescriptions("AdvertiseTypeDescriptions", Type::TYPE_STRING_ARRAY, nullptr, &caption, nullptr,
                                Value(Type::TYPE_STRING_ARRAY)),
          advertiseTypes("AdvertiseTypes", Type::TYPE_UINT16_ARRAY, nullptr, &advertiseDescriptions, nullptr,
                         Value(Type::TYPE_UINT16_ARRAY)),
          version("RegisteredVersion", Type::TYPE_STRING, nullptr, &advertiseTypes, nullptr, Value(Type::TYPE_STRING)),
          name("RegisteredName", Type::TYPE_STRING, nullptr, &version, nullptr, Value(Type::TYPE_STRING)),
          otherOrganization("OtherRegisteredOrganization", Type::TYPE_STRING, nullptr, &name, nullptr,
                            Value(Type::TYPE_STRING)),
          organization("RegisteredOrganization", Type::TYPE_UINT16, nullptr, &otherOrganization, nullptr,
                       Value(Type::TYPE_UINT16)),
          id("InstanceID", Type::TYPE_STRING, &key, &organization, nullptr, Value(Type::TYPE_STRING)),
          cls(&api::Instance::classDef(), fq(PROFILE), nullptr, &id, nullptr, &collectNone, nullptr, &makeInstance,
              nullptr, CREATABLE)
    {
    }
    const meta::Qualifier key;
    const meta::PropertyDef elementName, description, caption, advertiseDescriptions, advertiseTypes, version, name,
        otherOrganization, organization, id;
    const meta::ClassDef cls;
};

const api::ClassDef& profileClass()
{
    static const ProfileDefs defs;
    return defs.cls;
}

const api::ClassDef& subProfileClass()
{
    static const meta::ClassDef cls(&profileClass(), fq(SUB_PROFILE), nullptr, nullptr, nullptr, &collectNone,
                                    nullptr, &makeInstance, nullptr, CREATABLE);
    return cls;
}

struct SoftwareDefs {
    SoftwareDefs()
        : key(api::getKeyQualifierDef(), yes()),
          version("VersionString", Type::TYPE_STRING, nullptr, nullptr, nullptr, Value(Type::TYPE_STRING)),
          id("InstanceID", Type::TYPE_STRING, &key, &version, nullptr, Value(Type::TYPE_STRING)),
          cls(&api::Instance::classDef(), fq(SOFTWARE), nullptr, &id, nullptr, &collectNone, nullptr, &makeInstance,
              nullptr, CREATABLE)
    {
    }
    const meta::Qualifier key;
    const meta::PropertyDef version, id;
    const meta::ClassDef cls;
};

const api::ClassDef& softwareClass()
{
    static const SoftwareDefs defs;
    return defs.cls;
}

// An association of two keyed references.
struct LinkDefs {
    LinkDefs(const char* name, const char* firstRole, const api::ClassDef& first, const char* secondRole,
             const api::ClassDef& second)
        : firstKey(api::getKeyQualifierDef(), yes()), secondKey(api::getKeyQualifierDef(), yes()),
          secondEnd(secondRole, Type::TYPE_REFERENCE, &secondKey, nullptr, &second, Value(Type::TYPE_REFERENCE)),
          firstEnd(firstRole, Type::TYPE_REFERENCE, &firstKey, &secondEnd, &first, Value(Type::TYPE_REFERENCE)),
          cls(&api::Association::classDef(), fq(name), nullptr, &firstEnd, nullptr, &collectNone, nullptr,
              &makeInstance, nullptr, CREATABLE)
    {
    }
    const meta::Qualifier firstKey, secondKey;
    const meta::PropertyDef secondEnd, firstEnd;
    const meta::ClassDef cls;
};

const api::ClassDef& referencedProfileClass()
{
    static const LinkDefs defs(REFERENCED_PROFILE, "Antecedent", profileClass(), "Dependent", profileClass());
    return defs.cls;
}

const api::ClassDef& elementSoftwareClass()
{
    static const LinkDefs defs(ELEMENT_SOFTWARE, "Antecedent", softwareClass(), "Dependent", profileClass());
    return defs.cls;
}

const api::ClassDef& conformsClass()
{
    static const LinkDefs defs(CONFORMS, "ConformantStandard", profileClass(), "ManagedElement", itemClass());
    return defs.cls;
}

// A collection of the provider's indication filters and its memberships.
struct CollectionDefs {
    CollectionDefs()
        : key(api::getKeyQualifierDef(), yes()),
          name("CollectionName", Type::TYPE_STRING, nullptr, nullptr, nullptr, Value(Type::TYPE_STRING)),
          id("InstanceID", Type::TYPE_STRING, &key, &name, nullptr, Value(Type::TYPE_STRING)),
          cls(&api::Instance::classDef(), fq(FILTER_COLLECTION), nullptr, &id, nullptr, &collectNone, nullptr,
              &makeInstance, nullptr, CREATABLE)
    {
    }
    const meta::Qualifier key;
    const meta::PropertyDef name, id;
    const meta::ClassDef cls;
};

const api::ClassDef& collectionClass()
{
    static const CollectionDefs defs;
    return defs.cls;
}

const api::ClassDef& memberOfCollectionClass()
{
    static const LinkDefs defs(MEMBER_OF_COLLECTION, "Collection", collectionClass(), "Member",
                               api::ind::IndicationFilter::classDef());
    return defs.cls;
}

const meta::ClassRegistrar* classList = nullptr;
const meta::ClassRegistrar collectionReg(&collectionClass, classList);
const meta::ClassRegistrar memberOfCollectionReg(&memberOfCollectionClass, classList);
const meta::ClassRegistrar profileReg(&profileClass, classList);
const meta::ClassRegistrar subProfileReg(&subProfileClass, classList);
const meta::ClassRegistrar softwareReg(&softwareClass, classList);
const meta::ClassRegistrar referencedProfileReg(&referencedProfileClass, classList);
const meta::ClassRegistrar elementSoftwareReg(&elementSoftwareClass, classList);
const meta::ClassRegistrar conformsReg(&conformsClass, classList);
const meta::ClassRegistrar itemReg(&itemClass, classList);
const meta::ClassRegistrar groupReg(&groupClass, classList);
const meta::ClassRegistrar memberReg(&memberClass, classList);

// ---- settings

class Settings : public api::SessionConfig {
public:
    Settings(const bio::Properties& config, const std::string& sessionId)
        : api::SessionConfig(config, sessionId), count(unsigned_prop("count", 0)),
          groups(std::max<uint32_t>(1, unsigned_prop("groups", 10))), delayUs(unsigned_prop("delay_us", 0)),
          pidfile(string_prop("pidfile")), cachefile(string_prop("cachefile")), idprefix(string_prop("idprefix")),
          benchValues(bool_prop("benchvalues", false)), profiles(bool_prop("profiles", false)),
          filters(bool_prop("filters", false)), startupAlert(string_prop("startupalert"))
    {
    }
    const uint32_t count;
    const uint32_t groups;
    const uint32_t delayUs;
    const std::string pidfile;
    const std::string cachefile;
    const std::string idprefix;
    const bool benchValues;
    const bool profiles;
    const bool filters;
    const std::string startupAlert;
};

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::atomic<uint64_t> createsServed{0};

// The values of item i: the tests' own, or those of the server's native
// benchmark item.
std::vector<std::pair<std::string, Value>> itemValues(const Settings& cfg, uint32_t i)
{
    if (!cfg.benchValues) {
        const std::string n = std::to_string(i);
        return {{"Id", Value(cfg.idprefix + "item" + n, Type::TYPE_STRING)},
                {"SequenceNumber", Value(static_cast<Value::uint64>(i), Type::TYPE_UINT64)},
                {"Interval", Value(static_cast<Value::uint32>(i % 1000), Type::TYPE_UINT32)},
                {"TimeStamp", Value(api::DateTime(BASE_TIME + static_cast<int64_t>(i) * 1000000, int16_t(0)),
                                    Type::TYPE_DATETIME)},
                {"Pattern", Value("pattern-" + n, Type::TYPE_STRING)}};
    }
    static const std::string pattern = [] {
        static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::string text;
        for (size_t c = 0; c < 1000; ++c)
            text += letters[c % (sizeof(letters) - 1)];
        return text;
    }();
    char id[32];
    std::snprintf(id, sizeof(id), "item-%06u", i);
    // Within the first day, as the native item's text gives it.
    const int64_t seconds = int64_t(i / 3600 % 24) * 3600 + int64_t(i / 60 % 60) * 60 + i % 60;
    return {{"Id", Value(cfg.idprefix + id, Type::TYPE_STRING)},
            {"SequenceNumber", Value(static_cast<Value::uint64>(i) + 1, Type::TYPE_UINT64)},
            {"Interval", Value(static_cast<Value::uint32>(i % 3600 + 1), Type::TYPE_UINT32)},
            {"TimeStamp", Value(api::DateTime(BASE_TIME + seconds * 1000000 + i % 1000000, int16_t(0)),
                                Type::TYPE_DATETIME)},
            {"Pattern", Value(pattern, Type::TYPE_STRING)}};
}

// ---- instances

class Item : public api::base::InstanceOps {
public:
    Item(const api::SessionRef& session, const api::ClassDef& cls) : api::base::InstanceOps(session), type(cls)
    {
        assurePopulated();
    }
    const api::ClassDef& getClass() const override { return type; }
    void keys(const api::PropertySet& set) { setKeyProperties(set); }
    void set(const std::string& name, const Value& value) { privilegedSetProperty(name, value); }
    Value invokeMethod(const std::string& name, api::ParameterSet& parameters) override;

protected:
    ~Item() override = default;
    void privilegedPopulate() override {}

private:
    const api::ClassDef& type;
};

[[noreturn]] void fail(api::ErrorFamily family, const std::string& text)
{
    throw api::Exception(1, api::ERROR_CLASS_SOFTWARE, family, 0, 0, text);
}

// The constraint with which the object layer's class asks its factory for
// an instance that a user creates.
const char* const CREATE_CONSTRAINT = "com.vantor.tirsa.api.interceptCreateInstance";

// An indication filter of the provider's own, on the indications of its
// namespace.
class ProviderFilter : public api::ind::IndicationFilter {
public:
    ProviderFilter(const api::SessionRef& session, const std::string& name)
        : api::ind::IndicationFilter(session, name, com::vantor::pelk::bexl::mem::ConstRcoRef<api::CIM_System>(), false)
    {
    }
    void source(const std::string& nameSpace) { privilegedSetProperty("SourceNamespace", Value(nameSpace, Type::TYPE_STRING)); }

protected:
    ~ProviderFilter() override = default;
};

// ---- the session

class ItemSession : public api::base::StaticClassDefSession {
public:
    ItemSession(const std::string& instanceId, const bio::Properties& config,
                std::unique_ptr<const Settings> settings)
        : StaticClassDefSession(instanceId, instanceId, config,
                                settings->cachefile.empty() ? std::string("InstCache.db") : settings->cachefile),
          cfg(std::move(settings)), raiserShutdown(this), alertStartup(this)
    {
    }

    void start() override
    {
        StaticClassDefSession::start();
        raiserShutdown.add();
        if (!cfg->startupAlert.empty() && alertStartup.add())
            alertStartup.run();
        note(std::to_string(::getpid()));
        const api::SessionRef self(this);
        std::lock_guard<std::mutex> hold(lock);
        if (!store.empty())
            return;
        std::vector<api::InstanceRef> groups;
        for (uint32_t g = 0; g < cfg->groups; ++g)
            groups.push_back(add(self, groupClass(), {{"Id", Value(cfg->idprefix + "group" + std::to_string(g), Type::TYPE_STRING)},
                                                      {"Name", Value("group number " + std::to_string(g),
                                                                     Type::TYPE_STRING)}}));
        api::InstanceRef first;
        for (uint32_t i = 0; i < cfg->count; ++i) {
            const api::InstanceRef item = add(self, itemClass(), itemValues(*cfg, i));
            if (!first)
                first = item;
            add(self, memberClass(), {{"Group", Value(groups[i % cfg->groups], Type::TYPE_REFERENCE)},
                                      {"Item", Value(item, Type::TYPE_REFERENCE)}});
        }
        if (cfg->profiles)
            addProfiles(self, first);
        if (cfg->filters)
            addFilters(self);
    }

    api::InstanceRef findInstance(const std::string& name, const api::PropertySet&) const override
    {
        std::lock_guard<std::mutex> hold(lock);
        const auto it = store.find(lower(name));
        return it == store.end() ? api::InstanceRef() : it->second;
    }

    api::InstanceRef getInstance(const std::string& name, const api::PropertySet& constraints) const override
    {
        api::InstanceRef found = findInstance(name, constraints);
        if (!found)
            fail(api::ERROR_FAMILY_NOT_FOUND, "Object not found '" + name + "'.");
        return found;
    }

    // Both forms of createInstance go through the class, whose factory
    // admits the instance (so a creation through the class alone, as an
    // in-process caller makes it, is served the same way).
    api::InstanceRef createInstance(const api::ClassDef& cls, const api::PropertySet& properties,
                                    const api::PropertySet& constraints) override
    {
        const api::ClassDef* mine = findClass(cls.getFqName());
        if (mine == nullptr)
            fail(api::ERROR_FAMILY_INVALID_CLASS, "Invalid class '" + cls.getFqName() + "'.");
        CI_AutoPtr_U<api::ConstPropertyIterator> all = properties.getAll();
        while (all->hasNext()) {
            const api::Property& p = all->next();
            if (mine->findProperty(p.getName(), false) == nullptr)
                fail(api::ERROR_FAMILY_NO_SUCH_PROPERTY, "No such property '" + p.getName() + "'.");
        }
        return api::ind::InstPopulator::createPopulated(api::SessionRef(this), *mine, properties, constraints, true);
    }

    // A user's creation, its keys set: counted once, stored, noted.
    void admit(const api::InstanceRef& ref)
    {
        ++createsServed;
        {
            std::lock_guard<std::mutex> hold(lock);
            const std::string key = lower(ref->instanceName());
            if (store.count(key))
                fail(api::ERROR_FAMILY_ALREADY_EXISTS, "Object already exists '" + ref->instanceName() + "'.");
            store[key] = ref;
        }
        const api::FoundProperty id = ref->findProperty("Id");
        note("created " + (id != nullptr && !id->getValue().isNull() ? id->getValue().getString() : ref->instanceName()));
    }

    // An item goes with its memberships.
    void deleteInstance(const std::string& name) override
    {
        std::lock_guard<std::mutex> hold(lock);
        const std::string key = lower(name);
        const auto it = store.find(key);
        if (it == store.end())
            fail(api::ERROR_FAMILY_NOT_FOUND, "Object not found '" + name + "'.");
        store.erase(it);
        for (auto link = store.begin(); link != store.end();) {
            const api::FoundProperty item = &link->second->getClass() == &memberClass() ? link->second->findProperty("Item") : nullptr;
            if (item != nullptr && !item->getValue().isNull() &&
                lower(item->getValue().getReference()->instanceName()) == key)
                link = store.erase(link);
            else
                ++link;
        }
    }

    Value invoke(Item& target, const std::string& method, api::ParameterSet& parameters);

    void stopBackgroundWork() override { stopRaising(); }
    void resumeIndications() override { note("resumed"); }

    // Count alerts with the identifiers prefix-first ... prefix-(first +
    // count - 1) and the message, each sent alone (batch 0) or in
    // sendAll batches of batch.
    void raise(const std::string& prefix, const std::string& message, uint64_t first, uint32_t count,
               uint32_t batch)
    {
        const api::ind::IndicationFactoryRef factory = api::ind::getIndicationFactory(api::SessionRef(this));
        api::Value::InstanceVector together;
        for (uint64_t i = first; i < first + count; ++i) {
            api::InstanceRef alert = alertOf(factory, prefix + "-" + std::to_string(i), message);
            api::base::IndicationOps* indication = dynamic_cast<api::base::IndicationOps*>(alert.get());
            if (indication == nullptr)
                fail(api::ERROR_FAMILY_FAILED, "not an indication: " + alert->instanceName());
            if (batch == 0) {
                // Delivered here when the session has indications enabled.
                indication->send();
                continue;
            }
            together.push_back(alert);
            if (together.size() == batch) {
                api::ind::IndicationQueue::sendAll(together);
                together.clear();
            }
        }
        api::ind::IndicationQueue::sendAll(together);
    }

    static api::InstanceRef alertOf(const api::ind::IndicationFactoryRef& factory, const std::string& identifier,
                                    const std::string& message)
    {
        const api::ClassDef& alertClass = api::ind::AlertIndication::classDef();
        api::PropertySet props;
        props.add(api::Property(alertClass.getProperty("IndicationIdentifier", false),
                                Value(identifier, Type::TYPE_STRING)));
        props.add(api::Property(alertClass.getProperty("Message", false), Value(message, Type::TYPE_STRING)));
        return factory->createAlert(props);
    }

    // count alerts handed over together with a hand-off of their own,
    // which carries share.
    void raiseHandedOff(const std::string& prefix, const std::string& message, uint32_t count,
                        const api::ind::Raised::ShareRef& share)
    {
        const api::ind::IndicationFactoryRef factory = api::ind::getIndicationFactory(api::SessionRef(this));
        api::Value::InstanceVector together;
        for (uint32_t i = 1; i <= count; ++i)
            together.push_back(alertOf(factory, prefix + "-" + std::to_string(i), message));
        api::ind::IndicationQueue::sendAll(
            together, api::ind::HandOffRef(new api::ind::HandOff(api::ind::HandOff::Done(),
                                                                 std::shared_ptr<api::ind::HandOff::Line>(), share)));
    }

    // RaiseInBackground: the session's own thread raises one batch every
    // interval until its background work is stopped (or the process's
    // shutdown handlers run), then notes "raised <n>".
    void startRaising(uint32_t batch, const std::string& prefix, const std::string& message, uint32_t interval)
    {
        std::lock_guard<std::mutex> hold(raisingLock);
        if (raiser.joinable())
            fail(api::ERROR_FAMILY_FAILED, "already raising in the background");
        raisingStopped = false;
        // The thread's count keeps the session while it runs.
        raiser = std::thread([this, self = api::SessionRef(this), batch, prefix, message, interval] {
            uint64_t next = 1;
            std::unique_lock<std::mutex> waiting(raisingLock);
            while (!raisingStopped) {
                waiting.unlock();
                try {
                    raise(prefix, message, next, batch, batch);
                } catch (const std::exception& e) {
                    note(std::string("raising failed: ") + e.what());
                }
                next += batch;
                waiting.lock();
                raisedInBackground = next - 1;
                raisingWake.wait_for(waiting, std::chrono::milliseconds(interval), [this] { return raisingStopped; });
            }
        });
    }

    // The batch on its way is finished first.
    void stopRaising()
    {
        std::thread ending;
        {
            std::lock_guard<std::mutex> hold(raisingLock);
            raisingStopped = true;
            ending.swap(raiser);
        }
        raisingWake.notify_all();
        if (!ending.joinable())
            return;
        ending.join();
        std::lock_guard<std::mutex> hold(raisingLock);
        note("raised " + std::to_string(raisedInBackground));
    }

protected:
    ~ItemSession() override
    {
        alertStartup.remove();
        raiserShutdown.remove();
    }

    void getClassRegistrars(ClassRegVector& regLists) const override { regLists.push_back(classList); }

    void collectInstances(api::InstanceCollector& out, const api::ClassDef& type,
                          const api::PropertySet&) const override
    {
        note("enumerating");
        for (const api::InstanceRef& i : snapshot())
            if (i->getClass().isA(type))
                deliver(out, i);
    }

    void collectAssociators(api::InstanceCollector& out, const api::ConstInstanceRef& source,
                            const api::ClassDef& assocClass, const api::ClassDef& resultClass,
                            const std::string& role, const std::string& resultRole,
                            const api::PropertySet&) const override
    {
        links(source, assocClass, role, [&](const api::InstanceRef& link, const std::string& from) {
            const std::string to = from == "Group" ? "Item" : "Group";
            if (!resultRole.empty() && lower(resultRole) != lower(to))
                return;
            const api::InstanceRef other = link->getProperty(to).getValue().getReference();
            const api::InstanceRef held = findInstance(other->instanceName(), api::PropertySet::EMPTY);
            if (held && held->getClass().isA(resultClass))
                deliver(out, held);
        });
        profileLinks(source, assocClass, role, [&](const api::InstanceRef& link, const std::string& from) {
            CI_AutoPtr_U<api::ConstPropertyIterator> ends = link->getProperties(false);
            while (ends->hasNext()) {
                const api::Property& p = ends->next();
                if (p.getName() == from || p.getValue().getType().getType() != Type::TYPE_REFERENCE ||
                    p.getValue().isNull() || (!resultRole.empty() && lower(resultRole) != lower(p.getName())))
                    continue;
                const api::InstanceRef held =
                    findInstance(p.getValue().getReference()->instanceName(), api::PropertySet::EMPTY);
                if (held && held->getClass().isA(resultClass))
                    deliver(out, held);
            }
        });
    }

    void collectReferences(api::InstanceCollector& out, const api::ConstInstanceRef& source,
                           const api::ClassDef& remoteClass, const api::ClassDef&, const std::string& role,
                           const api::PropertySet&) const override
    {
        links(source, remoteClass, role, [&](const api::InstanceRef& link, const std::string&) { deliver(out, link); });
        profileLinks(source, remoteClass, role,
                     [&](const api::InstanceRef& link, const std::string&) { deliver(out, link); });
    }

private:
    ItemSession(const ItemSession&) = delete;

    void deliver(api::InstanceCollector& out, const api::InstanceRef& instance) const
    {
        if (cfg->delayUs != 0)
            std::this_thread::sleep_for(std::chrono::microseconds(cfg->delayUs));
        out.add(instance);
    }

    // In name order; delivered outside the lock.
    std::vector<api::InstanceRef> snapshot() const
    {
        std::vector<api::InstanceRef> all;
        std::lock_guard<std::mutex> hold(lock);
        all.reserve(store.size());
        for (const auto& e : store)
            all.push_back(e.second);
        return all;
    }

    // Each membership of assocClass that refers to source (through role
    // when one is named), with the name of the end that does.
    template <class F>
    void links(const api::ConstInstanceRef& source, const api::ClassDef& assocClass, const std::string& role,
               F each) const
    {
        if (!memberClass().isA(assocClass) && !assocClass.isA(memberClass()))
            return;
        const std::string name = lower(source->instanceName());
        for (const api::InstanceRef& link : snapshot()) {
            if (&link->getClass() != &memberClass())
                continue;
            for (const char* end : {"Group", "Item"}) {
                if (!role.empty() && lower(role) != lower(end))
                    continue;
                const api::FoundProperty p = link->findProperty(end);
                if (p != nullptr && !p->getValue().isNull() &&
                    lower(p->getValue().getReference()->instanceName()) == name) {
                    each(link, end);
                    break;
                }
            }
        }
    }

    // Under the lock; the instances the header lists under "profiles".
    void addProfiles(const api::SessionRef& self, const api::InstanceRef& firstItem)
    {
        const auto text = [](const std::string& t) { return Value(t, Type::TYPE_STRING); };
        const auto ref = [](const api::InstanceRef& r) { return Value(r, Type::TYPE_REFERENCE); };
        const api::InstanceRef software = add(self, softwareClass(), {{"InstanceID", text(cfg->idprefix + "QumoTests:OoppItemProvider")},
                                                                      {"VersionString", text("4.2.1")}});
        const api::InstanceRef array =
            add(self, profileClass(),
                {{"InstanceID", text(cfg->idprefix + "QumoTests:Array:1.4.0")},
                 {"RegisteredName", text("Array")},
                 {"RegisteredVersion", text("1.4.0")},
                 {"RegisteredOrganization", Value(Value::uint16(2), Type::TYPE_UINT16)},
                 {"OtherRegisteredOrganization", text("Qumo tests")},
                 {"AdvertiseTypes", Value(Value::uint16(3), Type::TYPE_UINT16_ARRAY)},
                 {"AdvertiseTypeDescriptions", Value(std::string("SLP"), Type::TYPE_STRING_ARRAY)},
                 {"Caption", text("Array profile")},
                 {"Description", text("The items as an array")},
                 {"ElementName", text("Array")}});
        add(self, profileClass(), {{"InstanceID", text(cfg->idprefix + "QumoTests:Bare")}, {"RegisteredName", text("Bare")}});
        add(self, profileClass(),
            {{"InstanceID", text(cfg->idprefix + "QumoTests:Server:1.4.0")}, {"RegisteredName", text("server")}});
        const api::InstanceRef copy = add(self, subProfileClass(),
                                          {{"InstanceID", text(cfg->idprefix + "QumoTests:CopyServices:1.4.0")},
                                           {"RegisteredName", text("Copy Services")},
                                           {"RegisteredVersion", text("1.4.0")}});
        add(self, referencedProfileClass(), {{"Antecedent", ref(array)}, {"Dependent", ref(copy)}});
        add(self, elementSoftwareClass(), {{"Antecedent", ref(software)}, {"Dependent", ref(array)}});
        if (firstItem)
            add(self, conformsClass(), {{"ConformantStandard", ref(array)}, {"ManagedElement", ref(firstItem)}});
    }

    // Under the lock; the filters the header lists under "filters".
    void addFilters(const api::SessionRef& self)
    {
        const struct {
            const char* name;
            const char* query;
        } filters[] = {
            {"OoppTest.Alerts", "SELECT * FROM CIM_AlertIndication"},
            {"tirsaprovider.OoppTest.Mirrored", "SELECT * FROM CIM_InstModification WHERE SourceInstance ISA TEST_OoppItem"},
        };
        std::vector<api::InstanceRef> made;
        for (const auto& f : filters) {
            ProviderFilter* filter = new ProviderFilter(self, cfg->idprefix + f.name);
            const api::InstanceRef ref(filter);
            filter->setQueryLanguage("DMTF:CQL");
            filter->setQuery(f.query);
            filter->source(NAMESPACE);
            store[lower(ref->instanceName())] = ref;
            made.push_back(ref);
        }
        const api::InstanceRef collection =
            add(self, collectionClass(), {{"InstanceID", Value(cfg->idprefix + "QumoTests:OoppTest.AlertFilters", Type::TYPE_STRING)},
                                          {"CollectionName", Value(std::string("Alert filters"), Type::TYPE_STRING)}});
        add(self, memberOfCollectionClass(),
            {{"Collection", Value(collection, Type::TYPE_REFERENCE)}, {"Member", Value(made.front(), Type::TYPE_REFERENCE)}});
    }

    // Each link of the profile associations of assocClass that refers to
    // source (through role when one is named), with the name of the end
    // that does.
    template <class F>
    void profileLinks(const api::ConstInstanceRef& source, const api::ClassDef& assocClass, const std::string& role,
                      F each) const
    {
        const std::string name = lower(source->instanceName());
        for (const api::InstanceRef& link : snapshot()) {
            const api::ClassDef& cls = link->getClass();
            if (&cls == &memberClass() || !cls.isA(api::Association::classDef()) || !cls.isA(assocClass))
                continue;
            CI_AutoPtr_U<api::ConstPropertyIterator> ends = link->getProperties(false);
            while (ends->hasNext()) {
                const api::Property& p = ends->next();
                if (p.getValue().getType().getType() != Type::TYPE_REFERENCE || p.getValue().isNull() ||
                    (!role.empty() && lower(role) != lower(p.getName())))
                    continue;
                if (lower(p.getValue().getReference()->instanceName()) == name) {
                    each(link, p.getName());
                    break;
                }
            }
        }
    }

    // Under the lock.
    api::InstanceRef add(const api::SessionRef& self, const api::ClassDef& cls,
                         const std::vector<std::pair<std::string, Value>>& values)
    {
        Item* made = new Item(self, cls);
        api::InstanceRef ref(made);
        api::PropertySet keys;
        for (const auto& v : values) {
            const api::PropertyDef& def = cls.getProperty(v.first, false);
            if (def.isKey())
                keys.add(api::Property(def, v.second));
        }
        made->keys(keys);
        for (const auto& v : values)
            if (!cls.getProperty(v.first, false).isKey())
                made->set(v.first, v.second);
        store[lower(ref->instanceName())] = ref;
        return ref;
    }

    // One line appended to the pid file, written through at once so that a
    // process killed right after still leaves it.
    void note(const std::string& line) const
    {
        if (cfg->pidfile.empty())
            return;
        std::lock_guard<std::mutex> hold(noteLock);
        std::ofstream out(cfg->pidfile, std::ios::app);
        out << line << '\n';
    }

    // Stops the background raiser when the process's sessions go.
    class RaiserShutdown : public api::MetaSession::Shutdown {
    public:
        explicit RaiserShutdown(ItemSession* owner) : session(owner) {}
        void run() override { session->stopRaising(); }
        std::string name() const override { return session->instanceName() + "::RaiserShutdown"; }
        api::SessionRef getSession() const override { return api::SessionRef(session); }

    private:
        ItemSession* session;
    };

    // Raises the start-up alert with the process's start-up tasks.
    class AlertStartup : public api::MetaSession::Startup {
    public:
        explicit AlertStartup(ItemSession* owner) : session(owner) {}
        void run() override { session->raise(session->cfg->startupAlert, "started", 1, 1, 0); }
        std::string name() const override { return session->instanceName() + "::AlertStartup"; }
        api::SessionRef getSession() const override { return api::SessionRef(session); }

    private:
        ItemSession* session;
    };

    const std::unique_ptr<const Settings> cfg;
    RaiserShutdown raiserShutdown;
    AlertStartup alertStartup;
    std::mutex raisingLock;
    std::condition_variable raisingWake;
    bool raisingStopped = false;
    uint64_t raisedInBackground = 0;
    std::thread raiser;
    mutable std::mutex lock;
    mutable std::mutex noteLock;
    // By instance name in lower case.
    std::map<std::string, api::InstanceRef> store;
};

api::InstanceRef makeInstance(const api::SessionRef& session, const api::ClassDef& type,
                              const api::PropertySet& keys, const api::PropertySet& constraints)
{
    Item* made = new Item(session, type);
    api::InstanceRef ref(made);
    made->keys(keys);
    if (constraints.find(CREATE_CONSTRAINT) != nullptr) {
        ItemSession* owner = dynamic_cast<ItemSession*>(session.get());
        if (owner == nullptr)
            fail(api::ERROR_FAMILY_FAILED, "creation outside an item session: " + ref->instanceName());
        owner->admit(ref);
    }
    return ref;
}

uint32_t inUint32(const api::ParameterSet& parameters, const char* name)
{
    const api::Parameter* p = parameters.find(name);
    return p != nullptr && !p->getValue().isNull() ? p->getValue().getUint32() : 0;
}

std::string inString(const api::ParameterSet& parameters, const char* name)
{
    const api::Parameter* p = parameters.find(name);
    return p != nullptr && !p->getValue().isNull() ? p->getValue().getString() : std::string();
}

// Sets an output parameter, adding it when the caller did not pass it.
void output(api::ParameterSet& parameters, const api::MethodDef& method, const char* name, const Value& value)
{
    if (api::Parameter* p = parameters.find(name))
        *p = value;
    else
        parameters.add(api::Parameter(method.getParameter(name), value));
}

const Value ZERO(static_cast<Value::uint32>(0), Type::TYPE_UINT32);

Value ItemSession::invoke(Item& target, const std::string& method, api::ParameterSet& parameters)
{
    const api::MethodDef* def = target.getClass().findMethod(method, false);
    if (def == nullptr)
        fail(api::ERROR_FAMILY_OPERATION_NOT_FOUND, "Method not found '" + method + "'.");
    if (method == "RaiseAlert" || method == "RaiseInBackground") {
        const api::FoundProperty id = target.findProperty("Id");
        const std::string message = "alert from " + (id != nullptr ? id->getValue().toString() : std::string());
        const std::string prefix = inString(parameters, "Identifier");
        if (method == "RaiseInBackground") {
            const uint32_t batch = inUint32(parameters, "Batch");
            if (batch == 0)
                fail(api::ERROR_FAMILY_INVALID_PARAMETER, "Batch must be at least 1");
            startRaising(batch, prefix, message, inUint32(parameters, "Milliseconds"));
            return ZERO;
        }
        const uint32_t count = inUint32(parameters, "Count");
        raise(prefix, message, 1, count, inUint32(parameters, "Batch"));
        return Value(count, Type::TYPE_UINT32);
    }
    if (method == "RaiseAlertAside") {
        const api::FoundProperty id = target.findProperty("Id");
        const std::string message = "alert from " + (id != nullptr ? id->getValue().toString() : std::string());
        const std::string prefix = inString(parameters, "Identifier");
        const uint32_t count = inUint32(parameters, "Count");
        const bool carried = inUint32(parameters, "Carried") == 1;
        const api::ind::RaisedRef request = api::ind::Raised::current();
        std::exception_ptr failed;
        std::thread aside([&] {
            try {
                if (carried) {
                    const api::ind::Raised::ShareRef share = request ? request->share() : api::ind::Raised::ShareRef();
                    raiseHandedOff(prefix, message, count, share);
                } else {
                    const api::ind::Raised::Entered within(request);
                    raise(prefix, message, 1, count, count);
                }
            } catch (...) {
                failed = std::current_exception();
            }
        });
        aside.join();
        if (failed)
            std::rethrow_exception(failed);
        return Value(count, Type::TYPE_UINT32);
    }
    if (method == "Sleep") {
        std::this_thread::sleep_for(std::chrono::milliseconds(inUint32(parameters, "Milliseconds")));
        return ZERO;
    }
    if (method == "Fail") {
        const uint32_t family = inUint32(parameters, "Family");
        if (family > api::ERROR_FAMILY_MAX)
            fail(api::ERROR_FAMILY_INVALID_PARAMETER, "no such family: " + std::to_string(family));
        fail(static_cast<api::ErrorFamily>(family), inString(parameters, "Message"));
    }
    if (method == "Transform") {
        std::lock_guard<std::mutex> hold(lock);
        const Value::uint64 sequence = target.getProperty("SequenceNumber").getValue().getUint64();
        output(parameters, *def, "Product", Value(sequence * inUint32(parameters, "Factor"), Type::TYPE_UINT64));
        const std::string was = target.getProperty("Pattern").getValue().getString();
        target.set("Pattern", Value(inString(parameters, "Text"), Type::TYPE_STRING));
        output(parameters, *def, "Text", Value(was, Type::TYPE_STRING));
        return ZERO;
    }
    if (method == "CreatedCount") {
        output(parameters, *def, "Count", Value(static_cast<Value::uint64>(createsServed.load()), Type::TYPE_UINT64));
        return ZERO;
    }
    // ReadRemote: only a session already open here; nothing is loaded for it.
    const std::string provider = inString(parameters, "Provider");
    const api::SessionRef remote = api::MetaSession::getMetaSession().findSession(
        provider, api::MetaSession::Filter::ProviderId, api::MetaSession::Flag::None);
    if (!remote)
        fail(api::ERROR_FAMILY_NOT_FOUND, "no session of provider " + provider);
    const api::InstanceRef found = remote->getInstance(inString(parameters, "Name"), api::PropertySet::EMPTY);
    if (!found)
        fail(api::ERROR_FAMILY_NOT_FOUND, "no instance " + inString(parameters, "Name"));
    output(parameters, *def, "Text", Value(describe(*found), Type::TYPE_STRING));
    return ZERO;
}

Value Item::invokeMethod(const std::string& name, api::ParameterSet& parameters)
{
    ItemSession* session = dynamic_cast<ItemSession*>(getSession().get());
    if (session == nullptr)
        fail(api::ERROR_FAMILY_FAILED, "instance without its session");
    return session->invoke(*this, name, parameters);
}

class Manager : public api::base::SessionManager {
protected:
    api::SessionRef getSession(const std::string& instanceId, const bio::Properties& config) override
    {
        return api::SessionRef(new ItemSession(instanceId, config, std::make_unique<const Settings>(config, instanceId)));
    }
};

}  // namespace

}  // namespace oopptest::items

extern "C" __attribute__((visibility("default"))) com::vantor::pelk::tirsa::api::base::SessionManager*
com_vantor_pelk_tirsa_oopptest_SessionManager()
{
    return new oopptest::items::Manager();
}
