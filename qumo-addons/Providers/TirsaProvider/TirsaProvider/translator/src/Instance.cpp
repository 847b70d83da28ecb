#include "translator/Instance.h"

#include "CWexaBaseObject.h"
#include "CWexaInstanceName.h"
#include "CWexaProperty.h"
#include "CWexaValue.h"
#include "IWexaObject.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/ind/InstPopulator.h"
#include "translator/EmbeddedInstance.h"
#include "translator/Exception.h"
#include "translator/InstanceName.h"
#include "translator/Namespace.h"
#include "translator/Property.h"
#include "translator/String.h"
#include "translator/src/DefaultPath.h"
#include "translator/src/Parts.h"
#include "translator/src/Qualifiers.h"
#include "translator/src/SharedName.h"

namespace qumo::provider::tirsa::translator::C {

namespace {

thread_local WXNSmrArena* partsArena = nullptr;

// What the translation keeps with an object-layer instance is known by
// this address.
const char translatedKind = 0;

// What is kept with an unchanged instance: its object, and the object as
// a value, as an answer of values hands it on.
struct Translated {
    WXNSmrPtr<IWexaObject> object;
    WXNSmrPtr<IWexaValue> value;
};

}  // namespace

PartsArena::PartsArena(WXNSmrArena& arena) : previous(partsArena) { partsArena = &arena; }

PartsArena::~PartsArena() { partsArena = previous; }

WXNSmrArena* PartsArena::current() { return partsArena; }

namespace {

namespace api = com::vantor::pelk::tirsa::api;
typedef Instance::FInstance FInstance;
typedef Instance::NObject NObject;
typedef Instance::NName NName;

// The properties of one instance in iteration order, on the stack for the
// usual counts (embedded instances convert recursively, so nothing is kept
// per thread).
class HeldProperties {
public:
    void add(const api::Property& property)
    {
        if (count < Inline)
            inline_[count] = &property;
        else
            spill.push_back(&property);
        ++count;
    }
    size_t size() const { return count; }
    const api::Property& operator[](size_t i) const
    {
        return i < Inline ? *inline_[i] : *spill[i - Inline];
    }
    const api::Property* definedBy(const api::PropertyDef& def) const
    {
        for (size_t i = 0; i < count; ++i)
            if (&(*this)[i].getDefinition() == &def)
                return &(*this)[i];
        return nullptr;
    }

private:
    static const size_t Inline = 48;
    const api::Property* inline_[Inline];
    std::vector<const api::Property*> spill;
    size_t count = 0;
};

// The server object built straight from the instance's class and key
// properties: what the conversion through the instance-name text gives,
// without encoding and decoding the text for every instance. Null, for
// the caller to take the long way, wherever the two might differ: a class
// without keys or namespace, a session that does not serve the class with
// this very definition, a key that is missing, of another type or
// definition, or a reference.
//
// With keep, the object made is kept with the instance and handed out
// again while the instance stays unchanged, unless a value depends on
// other instances (references, embedded objects, names of instances
// in strings), which may change on their own.
NObject direct(const FInstance& instance, bool keep)
{
    // Populates a sparse instance before its version is read (filling it
    // changes it), then reads the version before the values: should they
    // change after it was read, what is kept under it is never handed out.
    // The walk holds the values it began with, so that the object is made
    // of one state of the instance whatever changes it meanwhile. One pass
    // over the properties: the keys are then found by their definitions,
    // not by a search of the names without regard to case for every key.
    instance->assurePopulated();
    const uint64_t version = keep ? instance->contentVersion() : 0;
    if (version != 0) {
        if (const api::Instance::Derived made = instance->derived(version, &translatedKind))
            return static_cast<const Translated*>(made.get())->object;
    }
    const CI_AutoPtr_U<api::ConstPropertyIterator> properties = instance->getProperties(true);
    const api::ClassDef& cls = instance->getClass();
    if (cls.isAbstract())
        return NObject();
    const api::SessionRef owner = instance->getSession();
    if (!owner || owner->findClass(cls.getFqName()) != &cls)
        return NObject();
    HeldProperties held;
    while (properties->hasNext())
        held.add(properties->next());
    // Room for the object and its list with a property and a value for
    // each of the instance's properties; what does not fit (array elements,
    // the parts of references) is made apart.
    typedef CWexaBaseObject::PropertyList List;
    WXNSmrArena arena(WXNSmrArena::room<IWexaObject, CWexaBaseObject>() +
                      WXNSmrArena::room<List, List>() +
                      held.size() * (WXNSmrArena::room<IWexaProperty, CWexaProperty>() +
                                     WXNSmrArena::room<IWexaValue, CWexaValue>()));
    const PartsArena parts(arena);
    const WXNSmrPtr<List> list = makePart<List, List>();
    const CI_AutoPtr_U<api::ConstPropertyDefIterator> keys = cls.getKeyProperties();
    if (!keys->hasNext())
        return NObject();
    while (keys->hasNext()) {
        const api::PropertyDef& def = keys->next();
        api::FoundProperty key = held.definedBy(def);
        if (key == nullptr)
            key = instance->findProperty(def.getName());
        if (key == nullptr || &key->getDefinition() != &def || !key->getValue().isAssigned() ||
            key->getValue().getType() != def.getType() ||
            def.getType().getBase() == api::Type::TYPE_REFERENCE)
            return NObject();
        list->append(Property::f2n(*key, owner));
    }
    // The keys make the name once; the other properties go straight into
    // the object's store, after the keys as they would from one list.
    const NObject object = makePart<IWexaObject, CWexaBaseObject>(
        defaultPath(cls.getNamespace()), sharedName(cls.getName()), WXNString(), list);
    CWexaBaseObject* const made = static_cast<CWexaBaseObject*>(object.Get());
    made->reserveProperties(held.size());
    bool independent = version != 0;
    for (size_t i = 0; i < held.size(); ++i) {
        const api::Property& property = held[i];
        if (!property.isKey())
            made->addProperty(Property::f2n(property, owner));
        if (independent) {
            const api::PropertyDef& def = property.getDefinition();
            independent = def.getType().getBase() != api::Type::TYPE_REFERENCE &&
                          property.getValue().getType().getBase() != api::Type::TYPE_REFERENCE &&
                          def.findQualifier(qualifiers::objectRef()) == nullptr;
        }
    }
    if (independent) {
        // Never changed from here on: writers may keep what they make of it.
        made->markShared();
        instance->keepDerived(version, &translatedKind,
                              std::make_shared<const Translated>(
                                  Translated{object, WXNSmrPtr<IWexaValue>(new CWexaValue(object))}));
    }
    return object;
}

NObject converted(const FInstance& instance, bool keep)
{
    if (!instance) {
        const CWexaInstanceName empty{WXNString(), WXNSmrPtr<CWexaBaseObject::PropertyList>(),
                                      WXNSmrPtr<IWexaNameSpacePath>()};
        return NObject(new CWexaBaseObject(empty, WXNSmrPtr<CWexaBaseObject::PropertyList>()));
    }
    if (NObject made = direct(instance, keep))
        return made;
    const std::string name = instance->instanceName();
    const CI_AutoPtr_U<api::ConstPropertyIterator> properties = instance->getProperties(true);
    const api::SessionRef owner = InstanceName::f2f(name, instance->getSession());
    // The object takes its keys from the name and leaves those of the list
    // out, so they are not converted twice.
    const WXNSmrPtr<CWexaBaseObject::PropertyList> list =
        WXNSmrPtr<CWexaBaseObject::PropertyList>::make<CWexaBaseObject::PropertyList>();
    while (properties->hasNext()) {
        const api::Property& property = properties->next();
        if (!property.isKey())
            list->append(Property::f2n(property, owner));
    }
    const NName instanceName = InstanceName::f2n(name, owner, WXNSmrPtr<IWexaNameSpacePath>());
    return NObject::make<CWexaBaseObject>(*instanceName, list);
}

}  // namespace

FInstance Instance::f2f(const FInstance& instance)
{
    instance->assurePopulated();
    return instance;
}

FInstance Instance::f2f(const std::string& name, const api::SessionRef& session,
                        const api::PropertySet& constraints)
{
    FInstance found;
    if (session && session->findClass(api::InstanceName::getClassName(name)) != nullptr)
        found = session->findInstance(name, constraints);
    if (!found)
        found = api::MetaSession::getMetaSession().findInstance(name, constraints);
    // The whole name, which may hold blanks, as a client names it.
    if (!found)
        Exception::raise(api::InstanceName::display(name, session), api::ERROR_FAMILY_NOT_FOUND,
                         Exception::External);
    return found;
}

NObject Instance::f2n(const FInstance& instance)
{
    return converted(instance, false);
}

NObject Instance::shared(const FInstance& instance)
{
    return converted(instance, true);
}

Instance::NValue Instance::sharedValue(const FInstance& instance)
{
    const NObject object = shared(instance);
    if (instance) {
        const uint64_t version = instance->contentVersion();
        if (version != 0)
            if (const api::Instance::Derived made = instance->derived(version, &translatedKind)) {
                const Translated& kept = *static_cast<const Translated*>(made.get());
                if (kept.object.Get() == object.Get())
                    return kept.value;
            }
    }
    return NValue(new CWexaValue(object));
}


WXNSmrPtr<WXNValSlist<NObject> > Instance::f2n(const std::vector<FInstance>& instances)
{
    WXNSmrPtr<WXNValSlist<NObject> > list(new WXNValSlist<NObject>);
    for (const FInstance& instance : instances)
        list->append(f2n(instance));
    return list;
}

FInstance Instance::n2f(const NObject& object, const NName& name, const api::SessionRef& session,
                        const WXNString& ns, bool nameOnly, bool userCreation)
{
    if (object.IsNull() && name.IsNull())
        return FInstance();
    const NName instanceName = !name.IsNull() ? name : object->getInstanceName();
    WXNString where = ns;
    size_t keyCount = 0;
    WXNString className;
    if (!instanceName.IsNull()) {
        const WXNString own = Namespace::n2n(instanceName);
        if (!own.isNull())
            where = own;
        keyCount = instanceName->getNumberOfKeyProperties();
        className = instanceName->getClassname();
    } else {
        className = object->getClassName();
    }
    if (nameOnly)
        return f2f(InstanceName::n2f(instanceName, session, where), session, api::PropertySet::EMPTY);

    const std::string bareName = String::n2f(className);
    const std::string classPath = Namespace::f2f(bareName, String::n2f(where));
    api::SessionRef use = session;
    const api::ClassDef* cls = session ? session->findClass(classPath) : nullptr;
    if (cls == nullptr) {
        const api::MetaSession::ClassDefSessionRef found =
            api::MetaSession::getMetaSession().findClass(classPath);
        if (found.get() != nullptr && found->second != nullptr) {
            cls = found->second;
            use = found->first;
        }
    }
    if (cls == nullptr && !userCreation && session) {
        // An embedded instance may name a class the session knows only
        // without a namespace; build it on a concrete child where one fits.
        cls = session->findClass(Namespace::f2f(bareName, std::string()));
        if (cls != nullptr) {
            const api::ClassDef* replacement = EmbeddedInstance::f2f(session, *cls);
            if (replacement != nullptr)
                cls = replacement;
        }
    }
    if (cls == nullptr)
        Exception::raise(classPath, api::ERROR_FAMILY_NOT_FOUND, Exception::External);

    api::PropertySet properties;
    for (size_t i = 0; i < keyCount; ++i) {
        const WXNSmrPtr<IWexaProperty> key = instanceName->getKeyPropertyAt(i);
        if (!key.IsNull())
            properties.add(Property::n2f(key, *cls, use));
    }
    if (!object.IsNull()) {
        const size_t count = object->getNumberOfProperties(true);
        for (size_t i = 0; i < count; ++i) {
            const WXNSmrPtr<IWexaProperty> property = object->getPropertyAt(i, true);
            // Keys come from the name when it has any.
            if (property.IsNull() || (keyCount != 0 && property->isKey()))
                continue;
            properties.add(Property::n2f(property, *cls, use));
        }
    }
    return api::ind::InstPopulator::createPopulated(use, *cls, properties, api::PropertySet::EMPTY,
                                                    userCreation);
}

FInstance Instance::n2f(const NObject& object, const api::SessionRef& session, const WXNString& ns,
                        bool userCreation)
{
    return n2f(object, NName(), session, ns, false, userCreation);
}

FInstance Instance::n2f(const NName& name, const api::SessionRef& session, const WXNString& ns)
{
    return n2f(NObject(), name, session, ns, true, false);
}

}  // namespace qumo::provider::tirsa::translator::C
