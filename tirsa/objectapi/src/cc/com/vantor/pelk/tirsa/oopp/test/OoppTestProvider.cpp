#include "OoppTestProvider.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/Transaction.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"
#include "com/vantor/pelk/tirsa/api/base/AnyClassDefSession.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"
#include "com/vantor/pelk/tirsa/api/base/SessionManager.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/meta/QualifierDef.h"

namespace oopptest {

namespace api = com::vantor::pelk::tirsa::api;
namespace meta = com::vantor::pelk::tirsa::api::meta;
using api::Type;
using api::Value;
using com::vantor::pelk::bexl::io::Properties;

const char* const PROVIDER_LIBRARY = "oopp_test_provider";
const char* const PROVIDER_ENTRY = "oopptest.provider.Session";
const char* const NAMESPACE = "root/oopptest";

namespace {

const std::string S = "com.vantor.pelk.tirsa.api.Session.";

class TestSession;

std::mutex senderLock;
IndicationSender indicationSender;

class TestTransaction : public api::Transaction {
public:
    TestTransaction(const api::SessionRef& session, const Argument& argument) : api::Transaction(session, argument) {}
    uint32_t key() const override { return KEY; }
    std::string name() const override { return "OoppTestTransaction"; }

protected:
    ~TestTransaction() override = default;
    void start2() override {}
    void end2() override {}
};

// The calling thread's transaction as text: name, state and the request
// operation's properties.
std::string transactionInfo()
{
    api::Transaction::TransactionRef t = api::Transaction::ContextManager::get(api::Transaction::KEY);
    if (!t)
        return "none";
    std::string text = t->name() + " state=" + std::to_string(t->getState());
    if (const api::Transaction::Operation* op = t->getRequestOperation().get()) {
        CI_AutoPtr_U<api::ConstPropertyIterator> all = op->getProperties().getAll();
        while (all->hasNext()) {
            const api::Property& p = all->next();
            text += " " + p.getName() + "=" + p.getValue().toString();
        }
    }
    return text;
}

api::InstanceRef makeInstance(const api::SessionRef& session, const api::ClassDef& type,
                              const api::PropertySet& keys, const api::PropertySet& constraints);
void collectNothing(api::InstanceCollector&, const api::SessionRef&, const api::ClassDef&,
                    const api::PropertySet&)
{
}

const meta::QualifierDef& outQualifier()
{
    static const meta::QualifierDef q("Out", Type::TYPE_BOOLEAN, 0, nullptr, 0);
    return q;
}

struct Row {
    const char* name;
    Type::TypeE type;
    bool key;
    const api::ClassDef* ref;
    bool write = false;  // clients may set it
};

struct ParamRow {
    const char* name;
    Type::TypeE type;
    bool in;
    bool out;
};

struct MethodRow {
    const char* name;
    std::vector<ParamRow> params;
};

// One class with the definitions it owns, kept for the life of the library.
class TestClass {
public:
    TestClass(const char* name, const api::ClassDef* super, const std::vector<Row>& rows,
              const std::vector<MethodRow>& methods = {})
    {
        const meta::PropertyDef* nextProp = nullptr;
        for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
            const meta::Qualifier* q = nullptr;
            if (r->key) {
                quals.emplace_back(api::getKeyQualifierDef(), Value(true, Type::TYPE_BOOLEAN), q);
                q = &quals.back();
            }
            if (r->write) {
                quals.emplace_back(api::getWriteQualifierDef(), Value(true, Type::TYPE_BOOLEAN), q);
                q = &quals.back();
            }
            props.emplace_back(r->name, r->type, q, nextProp, r->ref, Value(r->type));
            nextProp = &props.back();
        }
        const meta::MethodDef* nextMethod = nullptr;
        for (auto m = methods.rbegin(); m != methods.rend(); ++m) {
            const meta::ParameterDef* nextParam = nullptr;
            for (auto p = m->params.rbegin(); p != m->params.rend(); ++p) {
                quals.emplace_back(api::getInQualifierDef(), Value(p->in, Type::TYPE_BOOLEAN), nullptr);
                const meta::Qualifier* q = &quals.back();
                if (p->out) {
                    quals.emplace_back(outQualifier(), Value(true, Type::TYPE_BOOLEAN), q);
                    q = &quals.back();
                }
                params.emplace_back(p->name, p->type, q, nextParam, nullptr);
                nextParam = &params.back();
            }
            methodDefs.emplace_back(m->name, Type::TYPE_UINT32, nullptr, nextParam, nextMethod, nullptr);
            nextMethod = &methodDefs.back();
        }
        const std::string fq = std::string(NAMESPACE) + ":" + name;
        cls.reset(new meta::ClassDef(super, fq, nullptr, nextProp, nextMethod, &collectNothing, nullptr,
                                     &makeInstance, nullptr, meta::ClassDef::CLS_CREATABLE));
    }
    const api::ClassDef& def() const { return *cls; }

private:
    std::deque<meta::Qualifier> quals;
    std::deque<meta::PropertyDef> props;
    std::deque<meta::ParameterDef> params;
    std::deque<meta::MethodDef> methodDefs;
    std::unique_ptr<meta::ClassDef> cls;
};

bool isA(const api::ClassDef& cls, const api::ClassDef& base)
{
    for (const api::ClassDef* c = &cls; c; c = c->findSuperClass())
        if (c == &base)
            return true;
    return false;
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The provider's instances: all their properties, kept by the session.
class TestInstance : public api::base::InstanceOps {
public:
    TestInstance(const api::SessionRef& session, const api::ClassDef& cls)
        : api::base::InstanceOps(session), type(cls)
    {
        assurePopulated();
    }
    const api::ClassDef& getClass() const override { return type; }
    void setKeys(const api::PropertySet& keys) { setKeyProperties(keys); }
    void set(const std::string& name, const Value& value) { privilegedSetProperty(name, value); }
    Value invokeMethod(const std::string& name, api::ParameterSet& parameters) override;

protected:
    void privilegedPopulate() override {}

private:
    const api::ClassDef& type;
};

class TestSession : public api::base::AnyClassDefSession {
public:
    TestSession(const std::string& instanceId, const Properties& config)
        : AnyClassDefSession(instanceId, instanceId, config,
                             config.getProperty(instanceId + "/oopptest.cachefile")),
          volumes(std::strtoul(config.getProperty(instanceId + "/oopptest.volumes").c_str(), nullptr, 10))
    {
    }

    void start() override
    {
        AnyClassDefSession::start();
        const api::SessionRef self(this);
        std::lock_guard<std::mutex> hold(lock);
        if (!store.empty())
            return;
        const char* sizes[] = {"100", "200", "300"};
        for (int i = 1; i <= 3; ++i) {
            add(self, diskClass(), {{"Id", Value(("d" + std::to_string(i)).c_str(), Type::TYPE_STRING)},
                                    {"Size", Value(sizes[i - 1], Type::TYPE_UINT64)},
                                    {"Label", Value(("disk " + std::to_string(i)).c_str(), Type::TYPE_STRING)},
                                    {"Status", Value(static_cast<uint16_t>(i), Type::TYPE_UINT16)}});
        }
        for (int i = 1; i <= 2; ++i)
            add(self, poolClass(), {{"Id", Value(("p" + std::to_string(i)).c_str(), Type::TYPE_STRING)},
                                    {"Name", Value(("pool " + std::to_string(i)).c_str(), Type::TYPE_STRING)}});
        const std::pair<const char*, const char*> links[] = {{"p1", "d1"}, {"p1", "d2"}, {"p2", "d3"}};
        for (const auto& l : links)
            add(self, poolDiskClass(), {{"Pool", Value(byKey(poolClass(), l.first), Type::TYPE_REFERENCE)},
                                        {"Disk", Value(byKey(diskClass(), l.second), Type::TYPE_REFERENCE)}});
        for (unsigned long v = 0; v < volumes; ++v)
            add(self, volumeClass(), volumeValues(v));
    }

    api::InstanceRef findInstance(const std::string& name, const api::PropertySet&) const override
    {
        std::lock_guard<std::mutex> hold(lock);
        auto it = store.find(lower(name));
        return it == store.end() ? api::InstanceRef() : it->second;
    }

    api::InstanceRef getInstance(const std::string& name, const api::PropertySet& constraints) const override
    {
        api::InstanceRef found = findInstance(name, constraints);
        if (!found)
            throw api::Exception(6, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0, 0,
                                 "Object not found '" + name + "'.");
        return found;
    }

    api::InstanceRef createInstance(const api::ClassDef& cls, const api::PropertySet& properties,
                                    const api::PropertySet&) override
    {
        if (findClass(cls.getFqName()) == nullptr)
            throw api::Exception(5, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0, 0,
                                 "Invalid class '" + cls.getFqName() + "'.");
        api::InstanceRef made(new TestInstance(api::SessionRef(this), cls));
        TestInstance& t = dynamic_cast<TestInstance&>(*made);
        api::PropertySet keys;
        CI_AutoPtr_U<api::ConstPropertyIterator> all = properties.getAll();
        while (all->hasNext()) {
            const api::Property& p = all->next();
            const api::PropertyDef* def = cls.findProperty(p.getName(), false);
            if (def == nullptr)
                throw api::Exception(12, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0, 0,
                                     "No such property '" + p.getName() + "'.");
            if (def->isKey())
                keys.add(api::Property(*def, p.getValue()));
        }
        t.setKeys(keys);
        all = properties.getAll();
        while (all->hasNext()) {
            const api::Property& p = all->next();
            if (!cls.findProperty(p.getName(), false)->isKey())
                t.set(p.getName(), p.getValue());
        }
        std::lock_guard<std::mutex> hold(lock);
        const std::string key = lower(made->instanceName());
        if (store.count(key))
            throw api::Exception(11, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_ALREADY_EXISTS, 0, 0,
                                 "Object already exists '" + made->instanceName() + "'.");
        store[key] = made;
        order.push_back(key);
        return made;
    }

    void deleteInstance(const std::string& name) override
    {
        std::lock_guard<std::mutex> hold(lock);
        const std::string key = lower(name);
        if (store.erase(key) == 0)
            throw api::Exception(6, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0, 0,
                                 "Object not found '" + name + "'.");
        order.erase(std::find(order.begin(), order.end(), key));
    }

    api::Transaction::ContextManager::TransactionRef getTransaction(
        const api::Transaction::Argument& argument) const override
    {
        if ((argument.getFlag() & api::Transaction::Flag_Get) != 0)
            return api::Transaction::ContextManager::get(argument.getKey() != 0 ? argument.getKey()
                                                                                : api::Transaction::KEY);
        if ((argument.getFlag() & api::Transaction::Flag_Create) != 0)
            return api::Transaction::ContextManager::TransactionRef(
                new TestTransaction(api::SessionRef(const_cast<TestSession*>(this)), argument));
        return api::Transaction::ContextManager::TransactionRef();
    }

    Value invoke(TestInstance& target, const std::string& method, api::ParameterSet& parameters)
    {
        if (method == "TransactionInfo") {
            const api::MethodDef& def = target.getClass().getMethod(method, false);
            parameters.remove("Info");
            parameters.add(api::Parameter(*def.findParameter("Info"), Value(transactionInfo().c_str(), Type::TYPE_STRING)));
            return Value(static_cast<uint32_t>(0), Type::TYPE_UINT32);
        }
        if (method == "RaiseIndications")
            return raise(parameters);
        if (method == "Sleep") {
            const api::Parameter* ms = parameters.find("Milliseconds");
            if (ms && !ms->getValue().isNull())
                std::this_thread::sleep_for(std::chrono::milliseconds(ms->getValue().getUint32()));
            return Value(static_cast<uint32_t>(0), Type::TYPE_UINT32);
        }
        if (method != "Resize" || !isA(target.getClass(), diskClass()))
            throw api::Exception(17, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0, 0,
                                 "Method not found '" + method + "'.");
        const api::Parameter* size = parameters.find("NewSize");
        if (!size || size->getValue().isNull() || size->getValue().getUint64() == 0)
            throw api::Exception(4, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0, 7,
                                 "Invalid parameter 'NewSize'.");
        const api::MethodDef& def = target.getClass().getMethod("Resize", false);
        std::lock_guard<std::mutex> hold(lock);
        const Value old = target.getProperty("Size").getValue();
        target.set("Size", size->getValue());
        api::Parameter* label = parameters.find("Label");
        if (label) {
            const std::string was = target.getProperty("Label").getValue().getString();
            if (!label->getValue().isNull())
                target.set("Label", label->getValue());
            *label = Value(was.c_str(), Type::TYPE_STRING);
        } else {
            parameters.add(api::Parameter(*def.findParameter("Label"),
                                          target.getProperty("Label").getValue()));
        }
        api::Parameter* was = parameters.find("OldSize");
        if (was)
            *was = old;
        else
            parameters.add(api::Parameter(*def.findParameter("OldSize"), old));
        return Value(static_cast<uint32_t>(0), Type::TYPE_UINT32);
    }

protected:
    ~TestSession() override = default;

    Value raise(const api::ParameterSet& parameters)
    {
        const api::Parameter* count = parameters.find("Count");
        const api::Parameter* batch = parameters.find("Batch");
        const uint32_t n = count && !count->getValue().isNull() ? count->getValue().getUint32() : 0;
        const uint32_t per = batch && !batch->getValue().isNull() ? batch->getValue().getUint32() : 0;
        IndicationSender send;
        {
            std::lock_guard<std::mutex> hold(senderLock);
            send = indicationSender;
        }
        if (!send || per == 0)
            throw api::Exception(1, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_OTHER, 0, 0,
                                 "no indication sender");
        api::ind::IndicationFactoryRef factory = api::ind::getIndicationFactory(api::SessionRef(this));
        const api::PropertyDef& id =
            factory->createAlert(api::PropertySet())->getClass().getProperty("IndicationIdentifier", false);
        api::Value::InstanceVector pending;
        for (uint32_t i = 1; i <= n; ++i) {
            api::PropertySet props;
            props.add(api::Property(id, Value(("ind-" + std::to_string(i)).c_str(), Type::TYPE_STRING)));
            pending.push_back(factory->createAlert(props));
            if (pending.size() == per || i == n) {
                send(pending);
                pending.clear();
            }
        }
        return Value(n, Type::TYPE_UINT32);
    }

    void getClassDefs(ClassDefVector& classdefs) const override
    {
        classdefs.push_back(&diskClass());
        classdefs.push_back(&poolClass());
        classdefs.push_back(&poolDiskClass());
        classdefs.push_back(&volumeClass());
    }

    void collectInstances(api::InstanceCollector& out, const api::ClassDef& type,
                          const api::PropertySet&) const override
    {
        for (const api::InstanceRef& i : snapshot())
            if (isA(i->getClass(), type))
                out.add(i);
    }

    void collectAssociators(api::InstanceCollector& out, const api::ConstInstanceRef& source,
                            const api::ClassDef& assocClass, const api::ClassDef& resultClass,
                            const std::string& role, const std::string& resultRole,
                            const api::PropertySet&) const override
    {
        walk(source, assocClass, role, [&](const api::InstanceRef& link, const std::string& from) {
            CI_AutoPtr_U<api::ConstPropertyIterator> all = link->getProperties(false);
            while (all->hasNext()) {
                const api::Property& p = all->next();
                if (p.getName() == from || p.getValue().getType().getType() != Type::TYPE_REFERENCE)
                    continue;
                if (!resultRole.empty() && lower(resultRole) != lower(p.getName()))
                    continue;
                api::InstanceRef other = findInstance(p.getValue().getReference()->instanceName(),
                                                      api::PropertySet::EMPTY);
                if (other && isA(other->getClass(), resultClass))
                    out.add(other);
            }
        });
    }

    void collectReferences(api::InstanceCollector& out, const api::ConstInstanceRef& source,
                           const api::ClassDef& remoteClass, const api::ClassDef&, const std::string& role,
                           const api::PropertySet&) const override
    {
        walk(source, remoteClass, role, [&](const api::InstanceRef& link, const std::string&) { out.add(link); });
    }

private:
    std::vector<api::InstanceRef> snapshot() const
    {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<api::InstanceRef> all;
        all.reserve(order.size());
        for (const std::string& k : order)
            all.push_back(store.at(k));
        return all;
    }

    // Every association instance of assocClass that refers to source
    // (through role when one is named), with the name of that reference.
    template <class F>
    void walk(const api::ConstInstanceRef& source, const api::ClassDef& assocClass, const std::string& role,
              F each) const
    {
        const std::string name = lower(source->instanceName());
        for (const api::InstanceRef& link : snapshot()) {
            if (!isA(link->getClass(), assocClass))
                continue;
            CI_AutoPtr_U<api::ConstPropertyIterator> all = link->getProperties(false);
            while (all->hasNext()) {
                const api::Property& p = all->next();
                if (p.getValue().getType().getType() != Type::TYPE_REFERENCE || p.getValue().isNull())
                    continue;
                if (!role.empty() && lower(role) != lower(p.getName()))
                    continue;
                if (lower(p.getValue().getReference()->instanceName()) == name) {
                    each(link, p.getName());
                    break;
                }
            }
        }
    }

    api::InstanceRef byKey(const api::ClassDef& cls, const char* id) const
    {
        for (const auto& e : store)
            if (&e.second->getClass() == &cls && e.second->getProperty("Id").getValue().getString() == id)
                return e.second;
        return api::InstanceRef();
    }

    static std::vector<std::pair<std::string, Value>> volumeValues(unsigned long v)
    {
        const std::string n = std::to_string(v);
        return {{"Id", Value(("v" + n).c_str(), Type::TYPE_STRING)},
                {"Name", Value(("volume number " + n).c_str(), Type::TYPE_STRING)},
                {"Capacity", Value(static_cast<Value::uint64>(v) * 1048576u, Type::TYPE_UINT64)},
                {"Used", Value(static_cast<Value::uint64>(v) * 4096u, Type::TYPE_UINT64)},
                {"BlockSize", Value(static_cast<uint32_t>(512), Type::TYPE_UINT32)},
                {"Blocks", Value(static_cast<Value::uint64>(v) * 2048u, Type::TYPE_UINT64)},
                {"Online", Value(v % 2 == 0, Type::TYPE_BOOLEAN)},
                {"Thin", Value(v % 3 == 0, Type::TYPE_BOOLEAN)},
                {"Health", Value(static_cast<uint16_t>(v % 5), Type::TYPE_UINT16)},
                {"Tier", Value(static_cast<uint8_t>(v % 4), Type::TYPE_UINT8)},
                {"Label", Value(("label-" + n).c_str(), Type::TYPE_STRING)},
                {"Owner", Value("storage administrators", Type::TYPE_STRING)},
                {"Pool", Value(("pool-" + std::to_string(v % 7)).c_str(), Type::TYPE_STRING)},
                {"Extents", Value(static_cast<uint32_t>(v % 1000), Type::TYPE_UINT32)},
                {"Redundancy", Value(static_cast<uint16_t>(v % 3), Type::TYPE_UINT16)},
                {"Ratio", Value(static_cast<double>(v) / 8.0, Type::TYPE_REAL64)},
                {"Offset", Value(static_cast<Value::sint64>(v) - 5000, Type::TYPE_SINT64)},
                {"Serial", Value(("SN-0000-" + n).c_str(), Type::TYPE_STRING)},
                {"Location", Value("rack 4, shelf 2", Type::TYPE_STRING)},
                {"Comment", Value("", Type::TYPE_STRING)}};
    }

    // Under the lock.
    void add(const api::SessionRef& self, const api::ClassDef& cls,
             const std::vector<std::pair<std::string, Value>>& values)
    {
        api::InstanceRef made(new TestInstance(self, cls));
        TestInstance& t = dynamic_cast<TestInstance&>(*made);
        api::PropertySet keys;
        for (const auto& v : values) {
            const api::PropertyDef* def = cls.findProperty(v.first, false);
            if (def->isKey())
                keys.add(api::Property(*def, v.second));
        }
        t.setKeys(keys);
        for (const auto& v : values)
            if (!cls.findProperty(v.first, false)->isKey())
                t.set(v.first, v.second);
        const std::string key = lower(made->instanceName());
        store[key] = made;
        order.push_back(key);
    }

    const unsigned long volumes;
    mutable std::mutex lock;
    std::map<std::string, api::InstanceRef> store;
    std::vector<std::string> order;
};

Value TestInstance::invokeMethod(const std::string& name, api::ParameterSet& parameters)
{
    TestSession* s = dynamic_cast<TestSession*>(getSession().get());
    if (s == nullptr)
        throw api::Exception(1, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_OTHER, 0, 0, "no session");
    return s->invoke(*this, name, parameters);
}

api::InstanceRef makeInstance(const api::SessionRef& session, const api::ClassDef& type,
                              const api::PropertySet& keys, const api::PropertySet&)
{
    api::InstanceRef made(new TestInstance(session, type));
    dynamic_cast<TestInstance&>(*made).setKeys(keys);
    return made;
}

class Manager : public api::base::SessionManager {
protected:
    api::SessionRef getSession(const std::string& instanceId, const Properties& config) override
    {
        return api::SessionRef(new TestSession(instanceId, config));
    }
};

}  // namespace

const api::ClassDef& diskClass()
{
    static const TestClass c("OT_Disk", nullptr,
                             {{"Id", Type::TYPE_STRING, true, nullptr},
                              {"Size", Type::TYPE_UINT64, false, nullptr},
                              {"Label", Type::TYPE_STRING, false, nullptr, true},
                              {"Status", Type::TYPE_UINT16, false, nullptr}},
                             {{"Resize",
                               {{"NewSize", Type::TYPE_UINT64, true, false},
                                {"OldSize", Type::TYPE_UINT64, false, true},
                                {"Label", Type::TYPE_STRING, true, true}}},
                              {"Sleep", {{"Milliseconds", Type::TYPE_UINT32, true, false}}},
                              {"TransactionInfo", {{"Info", Type::TYPE_STRING, false, true}}},
                              {"RaiseIndications",
                               {{"Count", Type::TYPE_UINT32, true, false}, {"Batch", Type::TYPE_UINT32, true, false}}}});
    return c.def();
}

const api::ClassDef& poolClass()
{
    static const TestClass c("OT_Pool", nullptr,
                             {{"Id", Type::TYPE_STRING, true, nullptr}, {"Name", Type::TYPE_STRING, false, nullptr}});
    return c.def();
}

const api::ClassDef& poolDiskClass()
{
    static const TestClass c("OT_PoolDisk", &api::Association::classDef(),
                             {{"Pool", Type::TYPE_REFERENCE, true, &poolClass()},
                              {"Disk", Type::TYPE_REFERENCE, true, &diskClass()}});
    return c.def();
}

const api::ClassDef& volumeClass()
{
    static const TestClass c("OT_Volume", nullptr,
                             {{"Id", Type::TYPE_STRING, true, nullptr},
                              {"Name", Type::TYPE_STRING, false, nullptr},
                              {"Capacity", Type::TYPE_UINT64, false, nullptr},
                              {"Used", Type::TYPE_UINT64, false, nullptr},
                              {"BlockSize", Type::TYPE_UINT32, false, nullptr},
                              {"Blocks", Type::TYPE_UINT64, false, nullptr},
                              {"Online", Type::TYPE_BOOLEAN, false, nullptr},
                              {"Thin", Type::TYPE_BOOLEAN, false, nullptr},
                              {"Health", Type::TYPE_UINT16, false, nullptr},
                              {"Tier", Type::TYPE_UINT8, false, nullptr},
                              {"Label", Type::TYPE_STRING, false, nullptr},
                              {"Owner", Type::TYPE_STRING, false, nullptr},
                              {"Pool", Type::TYPE_STRING, false, nullptr},
                              {"Extents", Type::TYPE_UINT32, false, nullptr},
                              {"Redundancy", Type::TYPE_UINT16, false, nullptr},
                              {"Ratio", Type::TYPE_REAL64, false, nullptr},
                              {"Offset", Type::TYPE_SINT64, false, nullptr},
                              {"Serial", Type::TYPE_STRING, false, nullptr},
                              {"Location", Type::TYPE_STRING, false, nullptr},
                              {"Comment", Type::TYPE_STRING, false, nullptr}});
    return c.def();
}

Properties providerSettings(const std::string& instance, const std::string& provider, const std::string& dir,
                            unsigned volumes)
{
    Properties p;
    p.setProperty("*/" + S + "provider." + provider + ".resource", PROVIDER_LIBRARY);
    p.setProperty("*/" + S + "provider." + provider + ".entry", PROVIDER_ENTRY);
    p.setProperty(instance + "/oopptest.cachefile", dir + "/" + instance + "-" + provider + ".cache");
    p.setProperty(instance + "/oopptest.volumes", std::to_string(volumes));
    return p;
}

void setIndicationSender(const IndicationSender& sender)
{
    std::lock_guard<std::mutex> hold(senderLock);
    indicationSender = sender;
}

}  // namespace oopptest

extern "C" com::vantor::pelk::tirsa::api::base::SessionManager* oopptest_provider_SessionManager()
{
    return new oopptest::Manager();
}
