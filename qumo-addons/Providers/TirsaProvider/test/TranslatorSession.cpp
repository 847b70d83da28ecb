#include "TranslatorSession.h"

#include <deque>
#include <memory>
#include <stdexcept>

#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Iterators.h"
#include "com/vantor/pelk/tirsa/api/meta/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/meta/QualifierDef.h"

namespace trtest {

namespace meta = com::vantor::pelk::tirsa::api::meta;
using api::Type;
using api::Value;
typedef Type T;

const char* const NS = "root/trtest";

namespace {

const meta::QualifierDef& qdef(const char* name, T::TypeE type)
{
    // Made once per name, for the life of the process.
    static std::map<std::string, std::unique_ptr<meta::QualifierDef> > defs;
    std::unique_ptr<meta::QualifierDef>& d = defs[name];
    if (!d)
        d.reset(new meta::QualifierDef(name, type, 0, nullptr, 0));
    return *d;
}

struct Q {
    const api::QualifierDef* def;
    Value value;
};
struct P {
    std::string name;
    T::TypeE type;
    std::vector<Q> quals;
    const api::ClassDef* refClass;
};
struct M {
    std::string name;
    T::TypeE type;
    std::vector<P> params;
};

Q key() { return {&api::getKeyQualifierDef(), Value(true, T::TYPE_BOOLEAN)}; }
Q required() { return {&api::getRequiredQualifierDef(), Value(true, T::TYPE_BOOLEAN)}; }
Q flag(const char* name) { return {&qdef(name, T::TYPE_BOOLEAN), Value(true, T::TYPE_BOOLEAN)}; }
Q embeddedInstance(const char* modeled)
{
    const meta::QualifierDef& d = qdef("EmbeddedInstance", T::TYPE_STRING);
    return {&d, modeled != nullptr ? Value(modeled, T::TYPE_STRING) : Value(T::TYPE_STRING)};
}

// A class with the chains it borrows; built once, kept for the process.
class Built {
public:
    Built(const std::string& name, const api::ClassDef* super, const std::vector<P>& ps,
          const std::vector<M>& ms = {}, const std::vector<Q>& cq = {})
    {
        const meta::PropertyDef* props = nullptr;
        for (auto p = ps.rbegin(); p != ps.rend(); ++p) {
            propDefs.emplace_back(p->name, p->type, chain(p->quals), props, p->refClass,
                                  Value(p->type));
            props = &propDefs.back();
        }
        const meta::MethodDef* meths = nullptr;
        for (auto m = ms.rbegin(); m != ms.rend(); ++m) {
            const meta::ParameterDef* params = nullptr;
            for (auto p = m->params.rbegin(); p != m->params.rend(); ++p) {
                paramDefs.emplace_back(p->name, p->type, chain(p->quals), params, p->refClass);
                params = &paramDefs.back();
            }
            methodDefs.emplace_back(m->name, m->type, nullptr, params, meths);
            meths = &methodDefs.back();
        }
        const bool concrete = name.find(':') != std::string::npos;
        def.reset(new meta::ClassDef(super, name, chain(cq), props, meths, nullptr, nullptr,
                                     concrete ? &Instance::make : nullptr, nullptr,
                                     meta::ClassDef::CLS_CREATABLE));
    }
    const api::ClassDef& get() const { return *def; }

private:
    const meta::Qualifier* chain(const std::vector<Q>& qs)
    {
        const meta::Qualifier* next = nullptr;
        for (auto q = qs.rbegin(); q != qs.rend(); ++q) {
            quals.emplace_back(*q->def, q->value, next);
            next = &quals.back();
        }
        return next;
    }

    std::deque<meta::Qualifier> quals;
    std::deque<meta::PropertyDef> propDefs;
    std::deque<meta::ParameterDef> paramDefs;
    std::deque<meta::MethodDef> methodDefs;
    std::unique_ptr<meta::ClassDef> def;
};

std::string fq(const char* name) { return std::string(NS) + ":" + name; }

struct Classes {
    Built part{fq("TR_Part"), nullptr, {{"Name", T::TYPE_STRING, {key()}, nullptr},
                                        {"Size", T::TYPE_UINT32, {}, nullptr}}};
    Built bigPart{fq("TR_BigPart"), &part.get(), {{"Extra", T::TYPE_STRING, {}, nullptr}}};
    Built other{fq("TR_Other"), nullptr, {{"Id", T::TYPE_STRING, {key()}, nullptr}}};
    Built thing{fq("TR_Thing"),
                nullptr,
                {{"Id", T::TYPE_STRING, {key()}, nullptr},
                 {"Label", T::TYPE_STRING, {}, nullptr},
                 {"Count", T::TYPE_UINT32, {}, nullptr},
                 {"Small", T::TYPE_SINT8, {}, nullptr},
                 {"Ratio", T::TYPE_REAL64, {}, nullptr},
                 {"Flags", T::TYPE_BOOLEAN_ARRAY, {}, nullptr},
                 {"Letter", T::TYPE_CHAR16, {}, nullptr},
                 {"Letters", T::TYPE_CHAR16_ARRAY, {}, nullptr},
                 {"When", T::TYPE_DATETIME, {}, nullptr},
                 {"Times", T::TYPE_DATETIME_ARRAY, {}, nullptr},
                 {"Sizes", T::TYPE_UINT64_ARRAY, {}, nullptr},
                 {"Owner", T::TYPE_REFERENCE, {}, nullptr},
                 {"Peers", T::TYPE_REFERENCE_ARRAY, {}, nullptr},
                 {"Inner", T::TYPE_REFERENCE, {embeddedInstance("TR_Part")}, nullptr},
                 {"Parts", T::TYPE_REFERENCE_ARRAY, {embeddedInstance("TR_Part")}, nullptr},
                 {"Any", T::TYPE_REFERENCE, {flag("EmbeddedObject")}, nullptr},
                 {"Loose", T::TYPE_REFERENCE, {embeddedInstance("")}, nullptr},
                 {"Unset", T::TYPE_REFERENCE, {embeddedInstance(nullptr)}, nullptr},
                 {"Missing", T::TYPE_REFERENCE, {embeddedInstance("TR_Missing")}, nullptr},
                 {"Path", T::TYPE_STRING, {flag("VANTOR_ObjectRef")}, nullptr},
                 {"PathRef", T::TYPE_REFERENCE, {flag("VANTOR_ObjectRef")}, nullptr},
                 {"Plain", T::TYPE_REFERENCE, {flag("Reference"), flag("VANTOR_ObjectRef")}, nullptr}},
                {{"Act",
                  T::TYPE_UINT32,
                  {{"In1", T::TYPE_UINT32, {}, nullptr},
                   {"Txt", T::TYPE_STRING, {}, nullptr},
                   {"Target", T::TYPE_REFERENCE, {}, nullptr},
                   {"Named", T::TYPE_REFERENCE, {flag("VANTOR_ObjectRef")}, nullptr},
                   {"Emb", T::TYPE_REFERENCE, {embeddedInstance("TR_Part")}, nullptr},
                   {"Objs", T::TYPE_REFERENCE_ARRAY, {flag("EmbeddedObject")}, nullptr},
                   {"Names", T::TYPE_REFERENCE_ARRAY, {}, nullptr},
                   {"Req", T::TYPE_UINT32, {required()}, nullptr},
                   {"ReqList", T::TYPE_UINT32_ARRAY, {required()}, nullptr},
                   {"ReqRef", T::TYPE_REFERENCE, {required()}, nullptr},
                   {"ReqObj", T::TYPE_REFERENCE, {required(), flag("EmbeddedObject")}, nullptr},
                   {"OutRef", T::TYPE_REFERENCE, {flag("VANTOR_ObjectRef")}, nullptr},
                   {"OutRefs", T::TYPE_REFERENCE_ARRAY, {flag("VANTOR_ObjectRef"), flag("Reference")},
                    nullptr}}}}};
    Built link{fq("TR_Link"), nullptr, {{"Left", T::TYPE_REFERENCE, {key()}, &thing.get()},
                                        {"Tag", T::TYPE_STRING, {key()}, nullptr}}};
    Built node{fq("TR_Node"), nullptr, {{"Id", T::TYPE_STRING, {key()}, nullptr},
                                        {"Self", T::TYPE_REFERENCE, {flag("EmbeddedObject")}, nullptr},
                                        {"Kids", T::TYPE_REFERENCE_ARRAY, {flag("EmbeddedObject")},
                                         nullptr}}};
    Built shape{"TR_Shape", nullptr, {{"Kind", T::TYPE_STRING, {key(), required()}, nullptr}}};
    Built draft{"TR_Draft", &shape.get(), {}};
    Built blob{fq("TR_Blob"), &shape.get(), {{"A", T::TYPE_STRING, {required()}, nullptr},
                                             {"B", T::TYPE_STRING, {required()}, nullptr}}};
    Built circle{fq("TR_Circle"), &shape.get(), {{"Radius", T::TYPE_UINT32, {}, nullptr}}};
    Built solid{"TR_Solid", nullptr, {{"Kind", T::TYPE_STRING, {key()}, nullptr}}, {},
                {flag("Abstract")}};
    Built cube{fq("TR_Cube"), &solid.get(), {}};
    Built heavy{"TR_Heavy", nullptr, {{"Kind", T::TYPE_STRING, {key()}, nullptr}}};
    Built lump{fq("TR_Lump"), &heavy.get(), {{"Mass", T::TYPE_UINT32, {required()}, nullptr}}};

    std::vector<const api::ClassDef*> all() const
    {
        return {&part.get(),  &bigPart.get(), &other.get(), &thing.get(),  &link.get(),
                &node.get(),  &shape.get(),   &draft.get(), &blob.get(),   &circle.get(),
                &solid.get(), &cube.get(),    &heavy.get(), &lump.get()};
    }
};

const Classes& classes()
{
    static const Classes c;
    return c;
}

bool sameText(const std::string& a, const std::string& b)
{
    return com::vantor::pelk::bexl::type::StringOps::compareIgnoreCase(a, b) == 0;
}

[[noreturn]] void unsupported(const char* what)
{
    throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_SUPPORTED, 0, 0,
                         std::string("test session: ") + what);
}

}  // namespace

const api::ClassDef& cls(const std::string& name)
{
    for (const api::ClassDef* c : classes().all())
        if (sameText(c->getName(), name))
            return *c;
    throw std::invalid_argument("no test class " + name);
}

Session& Session::get()
{
    // Held for the life of the process: its instances point back at it.
    static Session* s = [] {
        Session* made = new Session;
        made->acquireRef();
        return made;
    }();
    return *s;
}

Session::Session() : id("trtest:translator") {}
Session::~Session() = default;

const com::vantor::pelk::bexl::io::Properties Session::getConfigProperties() const
{
    return com::vantor::pelk::bexl::io::Properties();
}

void Session::getNamespaces(StringVector& namespaces) const { namespaces.push_back(NS); }

const api::ClassDef* Session::findClass(const std::string& fq_name) const
{
    for (const api::ClassDef* c : classes().all())
        if (sameText(c->getFqName(), fq_name))
            return c;
    return nullptr;
}

const api::ClassDef* Session::findClass(const std::string& name, const std::string& ns_name) const
{
    return findClass(api::ClassDef::getFqName(name, ns_name));
}

const api::ClassDef* Session::findClass(const std::string& name, bool) const
{
    for (const api::ClassDef* c : classes().all())
        if (sameText(c->getName(), name))
            return c;
    return nullptr;
}

const Session::ClassDefVector Session::getClassChildren(const api::ClassDef& classDef) const
{
    ClassDefVector children;
    getClassChildren(children, classDef);
    return children;
}

void Session::getClassChildren(ClassDefVector& children, const api::ClassDef& classDef) const
{
    for (const api::ClassDef* c : classes().all())
        if (c->findSuperClass() == &classDef)
            children.push_back(c);
}

Session::InstanceIteratorRef Session::getAssociators(const api::ConstInstanceRef&,
                                                     const api::ClassDef&, const api::ClassDef&,
                                                     const std::string&, const std::string&,
                                                     const api::PropertySet&) const
{
    return InstanceIteratorRef(new meta::EmptyInstanceIterator);
}

api::InstanceRef Session::findInstance(const std::string& name, const api::PropertySet&) const
{
    const auto it = stored.find(name);
    return it == stored.end() ? api::InstanceRef() : it->second;
}

api::InstanceRef Session::getInstance(const std::string& name,
                                      const api::PropertySet& constraints) const
{
    api::InstanceRef found = findInstance(name, constraints);
    if (!found)
        throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0, 0,
                             "Object not found '" + name + "'.");
    return found;
}

api::InstanceRef Session::createInstance(const std::string&, const api::PropertySet&)
{
    unsupported("createInstance by name");
}

api::InstanceRef Session::createInstance(const api::ClassDef& classDef,
                                         const api::PropertySet& properties,
                                         const api::PropertySet&)
{
    api::PropertySet keys;
    const CI_AutoPtr_U<api::ConstPropertyIterator> all = properties.getAll();
    while (all->hasNext()) {
        const api::Property& p = all->next();
        if (p.isKey())
            keys.add(p);
    }
    api::InstanceRef made(new Instance(this, classDef, keys));
    created(made);
    return made;
}

void Session::deleteInstance(const std::string& name) { stored.erase(name); }

Session::InstanceIteratorRef Session::getInstances(const api::ClassDef&,
                                                   const api::PropertySet&) const
{
    return InstanceIteratorRef(new meta::EmptyInstanceIterator);
}

Session::InstanceIteratorRef Session::getReferences(const api::ConstInstanceRef&,
                                                    const api::ClassDef&, const api::ClassDef&,
                                                    const std::string&,
                                                    const api::PropertySet&) const
{
    return InstanceIteratorRef(new meta::EmptyInstanceIterator);
}

Session::InstanceIteratorRef Session::getCachedInstances(const api::ClassDef&,
                                                         const api::PropertySet&) const
{
    return InstanceIteratorRef(new meta::EmptyInstanceIterator);
}

void Session::put(const api::InstanceRef& instance) { stored[instance->instanceName()] = instance; }

void Session::created(const api::InstanceRef& instance)
{
    put(instance);
    ++creations;
}

void Session::clear()
{
    std::map<std::string, api::InstanceRef, com::vantor::pelk::bexl::type::StringLessIgnoreCase>
        gone;
    gone.swap(stored);
    creations = 0;
}

Instance::Instance(api::Session* session, const api::ClassDef& type,
                   const api::PropertySet& properties)
    : session(session), type(type), props(properties)
{
}

api::InstanceRef Instance::make(const api::SessionRef& session, const api::ClassDef& type,
                                const api::PropertySet& keys, const api::PropertySet& constraints)
{
    api::InstanceRef made(new Instance(session.get(), type, keys));
    // The class marks an explicit creation with a constraint.
    if (!constraints.empty())
        static_cast<Session&>(*session).created(made);
    return made;
}

std::string Instance::getNamespace() const { return type.getNamespace(); }

CI_AutoPtr_U<api::ConstPropertyIterator> Instance::getProperties(bool) const
{
    return props.getAll();
}

api::FoundProperty Instance::findProperty(const std::string& name) const
{
    return props.find(name);
}

void Instance::setProperty(const std::string& name, const Value& value)
{
    props.insert(type.getProperty(name)) = value;
}

void Instance::removeProperty(const std::string& name) { props.remove(name); }

std::string Instance::instanceName() const
{
    return api::InstanceName::encode(api::ConstInstanceRef(this));
}

void Instance::privilegedSetProperty(const std::string& name, const Value& value)
{
    props.insert(type.getProperty(name)) = value;
}

api::InstanceRef make(const std::string& className,
                      const std::vector<std::pair<std::string, Value> >& values)
{
    const api::ClassDef& type = cls(className);
    api::PropertySet props;
    for (const auto& v : values)
        props.insert(type.getProperty(v.first)) = v.second;
    return api::InstanceRef(new Instance(&Session::get(), type, props));
}

namespace {

class Tracked : public api::base::InstanceOps {
public:
    Tracked(const api::SessionRef& session, const api::ClassDef& type)
        : api::base::InstanceOps(session), type(type)
    {
    }
    const api::ClassDef& getClass() const override { return type; }
    void set(const std::string& name, const Value& value) { privilegedSetProperty(name, value); }

protected:
    ~Tracked() override {}
    void privilegedPopulate() override {}

private:
    const api::ClassDef& type;
};

}  // namespace

api::InstanceRef makeTracked(const std::string& className,
                             const std::vector<std::pair<std::string, api::Value> >& values)
{
    Tracked* made = new Tracked(Session::ref(), cls(className));
    const api::InstanceRef held(made);
    for (const auto& v : values)
        made->set(v.first, v.second);
    made->assurePopulated();
    return held;
}

void writeTracked(const api::InstanceRef& instance, const std::string& name, const api::Value& value)
{
    dynamic_cast<Tracked&>(*instance).set(name, value);
}

}  // namespace trtest
