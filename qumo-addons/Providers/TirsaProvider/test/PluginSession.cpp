#include "PluginSession.h"

#include <deque>
#include <memory>
#include <stdexcept>

#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Iterators.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/meta/QualifierDef.h"

namespace pltest {

namespace meta = com::vantor::pelk::tirsa::api::meta;
using api::Type;
using api::Value;
typedef Type T;

const char* const NS = "root/pltest";
const char* const OTHER = "root/plother";

namespace {

struct P {
    std::string name;
    T::TypeE type;
    bool key;
};

class Instance : public api::Instance {
public:
    Instance(api::Session* session, const api::ClassDef& type, const api::PropertySet& properties)
        : session(session), type(type), props(properties)
    {
    }
    static api::InstanceRef make(const api::SessionRef& session, const api::ClassDef& type,
                                 const api::PropertySet& keys, const api::PropertySet&)
    {
        return api::InstanceRef(new Instance(session.get(), type, keys));
    }
    const api::ClassDef& getClass() const override { return type; }
    std::string getNamespace() const override { return type.getNamespace(); }
    api::SessionRef getSession() const override { return api::SessionRef(session); }
    CI_AutoPtr_U<api::ConstPropertyIterator> getProperties(bool) const override { return props.getAll(); }
    api::FoundProperty findProperty(const std::string& name) const override { return props.find(name); }
    void setProperty(const std::string& name, const Value& value) override
    {
        props.insert(type.getProperty(name)) = value;
    }
    void removeProperty(const std::string& name) override { props.remove(name); }
    std::string instanceName() const override { return api::InstanceName::encode(api::ConstInstanceRef(this)); }

protected:
    bool isSparse() const override { return false; }
    void privilegedSetProperty(const std::string& name, const Value& value) override { setProperty(name, value); }

private:
    api::Session* const session;
    const api::ClassDef& type;
    api::PropertySet props;
};

// A class and the chains it borrows; built once, kept for the process.
class Built {
public:
    Built(const std::string& name, const api::ClassDef* super, const std::vector<P>& ps, bool association = false)
    {
        const meta::PropertyDef* next = nullptr;
        for (auto p = ps.rbegin(); p != ps.rend(); ++p) {
            const meta::Qualifier* q = nullptr;
            if (p->key) {
                quals.emplace_back(api::getKeyQualifierDef(), Value(true, T::TYPE_BOOLEAN), nullptr);
                q = &quals.back();
            }
            defs.emplace_back(p->name, p->type, q, next, nullptr, Value(p->type));
            next = &defs.back();
        }
        const meta::Qualifier* classQuals = nullptr;
        if (association) {
            static const meta::QualifierDef associationDef("Association", T::TYPE_BOOLEAN, 0, nullptr, 0);
            quals.emplace_back(associationDef, Value(true, T::TYPE_BOOLEAN), nullptr);
            classQuals = &quals.back();
        }
        def.reset(new meta::ClassDef(super, std::string(NS) + ":" + name, classQuals, next, nullptr, nullptr,
                                     nullptr, &Instance::make, nullptr, meta::ClassDef::CLS_CREATABLE));
    }
    const api::ClassDef& get() const { return *def; }

private:
    std::deque<meta::Qualifier> quals;
    std::deque<meta::PropertyDef> defs;
    std::unique_ptr<meta::ClassDef> def;
};

const T::TypeE S = T::TYPE_STRING;
const T::TypeE R = T::TYPE_REFERENCE;

struct Classes {
    Built profile{"CIM_RegisteredProfile",
                  nullptr,
                  {{"InstanceID", S, true},
                   {"RegisteredName", S, false},
                   {"Caption", S, false},
                   {"Description", S, false},
                   {"ElementName", S, false},
                   {"OtherRegisteredOrganization", S, false},
                   {"RegisteredVersion", S, false},
                   {"AdvertiseTypes", T::TYPE_UINT16_ARRAY, false},
                   {"AdvertiseTypeDescriptions", T::TYPE_STRING_ARRAY, false},
                   {"RegisteredOrganization", T::TYPE_UINT16, false},
                   {"Odd", T::TYPE_UINT32, false}}};
    Built subProfile{"CIM_RegisteredSubProfile", &profile.get(), {}};
    Built referenced{"CIM_ReferencedProfile", nullptr, {{"Antecedent", R, true}, {"Dependent", R, true}}, true};
    Built conforms{"CIM_ElementConformsToProfile",
                   nullptr,
                   {{"ConformantStandard", R, true}, {"ManagedElement", R, true}},
                   true};
    Built identity{"CIM_SoftwareIdentity", nullptr, {{"InstanceID", S, true}, {"VersionString", S, false}}};
    Built elementIdentity{"CIM_ElementSoftwareIdentity",
                          nullptr,
                          {{"Antecedent", R, true}, {"Dependent", R, true}},
                          true};
    Built element{"PL_Element", nullptr, {{"Id", S, true}}};
    // A profile class of a smaller schema.
    Built narrowProfile{"PL_NarrowProfile", nullptr, {{"InstanceID", S, true}, {"RegisteredName", S, false}}};
    Built filter{"CIM_IndicationFilter",
                 nullptr,
                 {{"CreationClassName", S, true},
                  {"SystemCreationClassName", S, true},
                  {"SystemName", S, true},
                  {"Name", S, true},
                  {"Query", S, false},
                  {"QueryLanguage", S, false},
                  {"Extra", S, false}}};
    Built tirsaFilter{"TIRSA_IndicationFilter", &filter.get(), {}};
    Built collection{"CIM_FilterCollection", nullptr, {{"InstanceID", S, true}, {"CollectionName", S, false}}};
    Built tirsaCollection{"TIRSA_FilterCollection", &collection.get(), {}};
    Built member{"CIM_MemberOfCollection", nullptr, {{"Collection", R, true}, {"Member", R, true}}, true};
    Built tirsaMember{"TIRSA_MemberOfCollection_FC_IF", &member.get(), {}, true};

    std::vector<const api::ClassDef*> all() const
    {
        return {&profile.get(),     &subProfile.get(), &referenced.get(),      &conforms.get(),
                &identity.get(),    &elementIdentity.get(), &element.get(),    &filter.get(),
                &tirsaFilter.get(), &collection.get(), &tirsaCollection.get(), &member.get(),
                &tirsaMember.get(), &narrowProfile.get()};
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
                         std::string("plugin test session: ") + what);
}

Session::InstanceIteratorRef iterate(const std::vector<api::InstanceRef>& found)
{
    meta::InstanceVectorIterator* it = new meta::InstanceVectorIterator();
    it->getVector() = found;
    it->setBegin();
    return Session::InstanceIteratorRef(it);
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

Session::Session() : id("pltest:plugin") {}
Session::~Session() = default;

const com::vantor::pelk::bexl::io::Properties Session::getConfigProperties() const
{
    return com::vantor::pelk::bexl::io::Properties();
}

void Session::getNamespaces(StringVector& namespaces) const
{
    namespaces.push_back(OTHER);
    namespaces.push_back(NS);
}

bool Session::visible(const api::ClassDef& c) const
{
    for (const std::string& h : hidden)
        if (sameText(h, c.getName()))
            return false;
    return true;
}

const api::ClassDef* Session::findClass(const std::string& fq_name) const
{
    for (const api::ClassDef* c : classes().all())
        if (sameText(c->getFqName(), fq_name) && visible(*c))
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
        if (sameText(c->getName(), name) && visible(*c))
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

Session::InstanceIteratorRef Session::getAssociators(const api::ConstInstanceRef& source,
                                                     const api::ClassDef& association, const api::ClassDef& result,
                                                     const std::string& role, const std::string& resultRole,
                                                     const api::PropertySet&) const
{
    const std::string from = source->instanceName();
    std::vector<api::InstanceRef> found;
    for (const api::InstanceRef& link : stored) {
        if (!link->getClass().isA(association))
            continue;
        std::vector<std::pair<std::string, api::InstanceRef> > ends;
        bool sourcePlays = false;
        const CI_AutoPtr_U<api::ConstPropertyIterator> all = link->getProperties(false);
        while (all->hasNext()) {
            const api::Property& p = all->next();
            if (p.getValue().getType().getType() != T::TYPE_REFERENCE || !p.getValue().isAssigned())
                continue;
            const api::InstanceRef target = p.getValue().getReference();
            if (target->instanceName() == from && (role.empty() || sameText(role, p.getName())))
                sourcePlays = true;
            else
                ends.emplace_back(p.getName(), target);
        }
        if (!sourcePlays)
            continue;
        for (const auto& end : ends)
            if ((resultRole.empty() || sameText(resultRole, end.first)) &&
                (&result == &api::Instance::classDef() || end.second->getClass().isA(result)))
                found.push_back(end.second);
    }
    return iterate(found);
}

api::InstanceRef Session::findInstance(const std::string& name, const api::PropertySet&) const
{
    for (const api::InstanceRef& i : stored)
        if (sameText(i->instanceName(), name))
            return i;
    return api::InstanceRef();
}

api::InstanceRef Session::getInstance(const std::string& name, const api::PropertySet& constraints) const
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

api::InstanceRef Session::createInstance(const api::ClassDef&, const api::PropertySet&, const api::PropertySet&)
{
    unsupported("createInstance");
}

void Session::deleteInstance(const std::string&) { unsupported("deleteInstance"); }

Session::InstanceIteratorRef Session::getInstances(const api::ClassDef& type, const api::PropertySet&) const
{
    std::vector<api::InstanceRef> found;
    for (const api::InstanceRef& i : stored)
        if (i->getClass().isA(type))
            found.push_back(i);
    return iterate(found);
}

Session::InstanceIteratorRef Session::getReferences(const api::ConstInstanceRef&, const api::ClassDef&,
                                                    const api::ClassDef&, const std::string&,
                                                    const api::PropertySet&) const
{
    return InstanceIteratorRef(new meta::EmptyInstanceIterator);
}

Session::InstanceIteratorRef Session::getCachedInstances(const api::ClassDef&, const api::PropertySet&) const
{
    return InstanceIteratorRef(new meta::EmptyInstanceIterator);
}

api::InstanceRef Session::add(const std::string& className, const std::vector<std::pair<std::string, Value> >& values)
{
    const api::ClassDef& type = cls(className);
    api::PropertySet props;
    for (const auto& v : values)
        props.insert(type.getProperty(v.first)) = v.second;
    api::InstanceRef made(new Instance(this, type, props));
    stored.push_back(made);
    return made;
}

void Session::clear()
{
    // Instances may hold each other: let go of them outside the vector.
    std::vector<api::InstanceRef> gone;
    gone.swap(stored);
    hidden.clear();
}

Value text(const std::string& s) { return Value(s, T::TYPE_STRING); }
Value u16(unsigned v) { return Value(static_cast<uint16_t>(v), T::TYPE_UINT16); }
Value ref(const api::InstanceRef& target) { return Value(target, T::TYPE_REFERENCE); }

Value texts(const std::vector<std::string>& items)
{
    Value out(T::TYPE_STRING_ARRAY);
    out.getArray();
    for (const std::string& s : items)
        out.getArray().emplace_back(s, T::TYPE_STRING);
    return out;
}

Value u16s(const std::vector<unsigned>& items)
{
    Value out(T::TYPE_UINT16_ARRAY);
    out.getArray();
    for (unsigned v : items)
        out.getArray().emplace_back(static_cast<uint16_t>(v), T::TYPE_UINT16);
    return out;
}

}  // namespace pltest
