#include "com/vantor/pelk/tirsa/api/ind/internal/ConcreteFactories.h"

#include <exception>
#include <string>

#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/CIM_AlertIndication.h"
#include "com/vantor/pelk/tirsa/api/CIM_Indication.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationFilter.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/CIM_InstCreation.h"
#include "com/vantor/pelk/tirsa/api/CIM_InstDeletion.h"
#include "com/vantor/pelk/tirsa/api/CIM_InstModification.h"
#include "com/vantor/pelk/tirsa/api/CIM_ListenerDestination.h"
#include "com/vantor/pelk/tirsa/api/CIM_ManagedElement.h"
#include "com/vantor/pelk/tirsa/api/CIM_System.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/ind/HandOff.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/ind/Indications.h"
#include "com/vantor/pelk/tirsa/api/ind/InstPopulator.h"

namespace com::vantor::pelk::tirsa::api::ind {

using bexl::type::StringOps;

const char* const IndicationReceiver::CLASS_NAME = "IndicationReceiver";
const char* const IndicationFactory::CLASS_NAME = "IndicationFactory";
const char* const DefFactory::CLASS_NAME = "DefFactory";
const char* const ConcreteDefFactory::CLASS_NAME = "ConcreteDefFactory";
const char* const ConcreteIndFactory::CLASS_NAME = "ConcreteIndFactory";

IndicationFactory::~IndicationFactory() {}
DefFactory::~DefFactory() {}

namespace {

const char* const classNames2[ClassType_Max] = {
    "CIM_IndicationFilter",   "CIM_ListenerDestination", "CIM_IndicationSubscription",
    "CIM_FilterCollectionSubscription", "CIM_FilterCollection", "CIM_MemberOfCollection",
    "CIM_AlertIndication",    "CIM_InstModification",    "CIM_InstCreation",
    "CIM_InstDeletion"};

// The collection classes (3 to 5) have no class here: the session's, if any.
struct OwnClassDefs {
    OwnClassDefs()
        : defs{&IndicationFilter::classDef(), &ListenerDestination::classDef(),
               &IndicationSubscription::classDef(), nullptr, nullptr, nullptr,
               &AlertIndication::classDef(), &InstModification::classDef(),
               &InstCreation::classDef(), &InstDeletion::classDef()}
    {
    }
    const ClassDef* defs[ClassType_Max];
};

const OwnClassDefs& classDefs2()
{
    static const OwnClassDefs own;
    return own;
}

// Filled when the library is loaded, before any factory exists.
const OwnClassDefs& CLASS_DEFS_AT_LOAD = classDefs2();

[[noreturn]] void unknownIndicationType(int type)
{
    throw Exception(uint32_t(type), ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0, 0,
                    "Unknown indication type: " + std::to_string(type));
}

// Drops the properties the class lacks; the walk starts again after each
// removal, which invalidates it.
void pruneProps(const ClassDef& cd, PropertySet& props)
{
    for (bool removed = true; removed;) {
        removed = false;
        CI_AutoPtr_U<ConstPropertyIterator> all = static_cast<const PropertySet&>(props).getAll();
        while (all->hasNext()) {
            const std::string name = all->next().getDefinition().getName();
            if (!cd.hasProperty(name, false)) {
                props.remove(name);
                removed = true;
                break;
            }
        }
    }
}

bool hasAny(const ClassDef& cd, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (cd.hasProperty(name, false))
            return true;
    return false;
}

}  // namespace

// ---- definition factory

ConcreteDefFactory::ConcreteDefFactory(const ConstSessionRef& s) : session(s) {}
ConcreteDefFactory::~ConcreteDefFactory() {}

const ClassDefVector& ConcreteDefFactory::getClassDefs() const
{
    bexl::mt::MutexHolder<bexl::mt::CriticalSection> hold(lock.acquire());
    if (!classDefs.empty())
        return classDefs;
    for (int type = 0; type < ClassType_Max; ++type) {
        const ClassDef* entry = classDefs2().defs[type];
        if (entry == nullptr) {
            try {
                entry = session->findClass(classNames2[type], true);
            } catch (...) {
                entry = nullptr;
            }
        }
        classDefs.push_back(entry);
    }
    return classDefs;
}

const StringVector& ConcreteDefFactory::getClassNames() const
{
    bexl::mt::MutexHolder<bexl::mt::CriticalSection> hold(lock.acquire());
    if (classNames.empty())
        classNames.assign(classNames2, classNames2 + ClassType_Max);
    return classNames;
}

const ClassDef& ConcreteDefFactory::getCIM_IndicationSubscriptionClassDef() const
{
    return CIM_IndicationSubscription::classDef();
}
const ClassDef& ConcreteDefFactory::getCIM_IndicationFilterClassDef() const
{
    return CIM_IndicationFilter::classDef();
}
const ClassDef& ConcreteDefFactory::getCIM_ListenerDestinationClassDef() const
{
    return CIM_ListenerDestination::classDef();
}
const ClassDef& ConcreteDefFactory::getCIM_IndicationClassDef() const
{
    return CIM_Indication::classDef();
}
const ClassDef& ConcreteDefFactory::getCIM_ManagedElementClassDef() const
{
    return CIM_ManagedElement::classDef();
}
const ClassDef& ConcreteDefFactory::getConcreteIndicationFilterClassDef() const
{
    return IndicationFilter::classDef();
}
const ClassDef& ConcreteDefFactory::getConcreteListenerDestinationClassDef() const
{
    return ListenerDestination::classDef();
}
const QualifierDef& ConcreteDefFactory::getWriteQualifierDef() const
{
    return api::getWriteQualifierDef();
}

// ---- indication factory

ConcreteIndFactory::ConcreteIndFactory(const SessionRef& s)
    : session(s), defFactory(getDefFactory(s))
{
}
ConcreteIndFactory::~ConcreteIndFactory() {}

const ClassDefVector& ConcreteIndFactory::getClassDefs() const
{
    return defFactory->getClassDefs();
}

const StringVector& ConcreteIndFactory::getClassNames() const
{
    return defFactory->getClassNames();
}

PropertySetRef ConcreteIndFactory::createPropertySet(const IndicationNamedValueSet& pair,
                                                     bool ignoreUnknownPropertyNames) const
{
    const int type = pair.first;
    if (type < 0 || type > ClassType_Indications_Max)
        throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0, 0,
                        "Unknown class type: " + std::to_string(type));
    const ClassDef* cd = getClassDefs()[type];
    if (cd == nullptr)
        throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NOT_FOUND, 0, 0,
                        "Unspported class type: " + getClassNames()[type]);
    PropertySetRef result(new PropertySet());
    ConstNamedValueIteratorRef values = static_cast<const NamedValueSet&>(*pair.second).getAll();
    while (values->hasNext()) {
        const NamedValue& value = values->next();
        const PropertyDef* def = cd->findProperty(value.getName(), false);
        if (def == nullptr) {
            if (ignoreUnknownPropertyNames)
                continue;
            cd->getProperty(value.getName(), false);
        }
        if (!(def->getType() == value.getType()))
            throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_TYPE_MISMATCH, 0, 0,
                            cd->getName() + ":" + value.getName()
                                + ": Property types do not match. Definition type: "
                                + Type::typeName(def->getType().getType())
                                + ", Given type: " + Type::typeName(value.getType().getType()));
        result->add(Property(*def, value));
    }
    return result;
}

InstanceRef ConcreteIndFactory::createInstance(const IndicationNamedValueSet& pair) const
{
    PropertySetRef props = createPropertySet(pair, false);
    return createInstance(pair.first, *props);
}

InstanceRef ConcreteIndFactory::createInstance(ClassType classType,
                                               const PropertySet& properties) const
{
    InstanceRef made;
    switch (classType) {
    case ClassType_IndicationFilter: made = createFilter(properties); break;
    case ClassType_ListenerDestination: made = createListenerDestination(properties); break;
    case ClassType_IndicationSubscription: made = createSubscription(properties); break;
    case ClassType_AlertIndication: made = createAlert(properties); break;
    case ClassType_InstModification: made = createInstModification(properties); break;
    case ClassType_InstCreation: made = createInstCreation(properties); break;
    case ClassType_InstDeletion: made = createInstDeletion(properties); break;
    default: unknownIndicationType(classType);
    }
    made->assurePopulated();
    return made;
}

InstanceRef ConcreteIndFactory::populated(const ClassDef& type, const PropertySet& properties) const
{
    return InstPopulator::createPopulated(session, type, properties, PropertySet::EMPTY, false);
}

InstanceRef ConcreteIndFactory::createFilter(const PropertySet& properties) const
{
    return populated(IndicationFilter::classDef(), properties);
}
InstanceRef ConcreteIndFactory::createListenerDestination(const PropertySet& properties) const
{
    return populated(ListenerDestination::classDef(), properties);
}
InstanceRef ConcreteIndFactory::createSubscription(const PropertySet& properties) const
{
    return populated(IndicationSubscription::classDef(), properties);
}
InstanceRef ConcreteIndFactory::createAlert(const PropertySet& propSet) const
{
    return populated(AlertIndication::classDef(), propSet);
}
InstanceRef ConcreteIndFactory::createInstModification(const PropertySet& properties) const
{
    return populated(InstModification::classDef(), properties);
}
InstanceRef ConcreteIndFactory::createInstCreation(const PropertySet& properties) const
{
    return populated(InstCreation::classDef(), properties);
}
InstanceRef ConcreteIndFactory::createInstDeletion(const PropertySet& properties) const
{
    return populated(InstDeletion::classDef(), properties);
}

InstanceRef ConcreteIndFactory::createInstCreation(const InstanceRef& sourceInstance) const
{
    InstCreationRef made(new InstCreation(session));
    static_cast<CIM_InstIndication&>(*made).setSourceInstance(sourceInstance);
    return made;
}

InstanceRef ConcreteIndFactory::createInstDeletion(const InstanceRef& sourceInstance) const
{
    InstDeletionRef made(new InstDeletion(session));
    static_cast<CIM_InstIndication&>(*made).setSourceInstance(sourceInstance);
    return made;
}

InstanceRef ConcreteIndFactory::createInstModification(const InstanceRef& sourceInstance,
                                                       const InstanceRef& previousInstance) const
{
    InstModificationRef made(new InstModification(session));
    static_cast<CIM_InstIndication&>(*made).setSourceInstance(sourceInstance);
    if (previousInstance)
        static_cast<CIM_InstModification&>(*made).setPreviousInstance(previousInstance);
    return made;
}

InstanceRef ConcreteIndFactory::copyIndication(const ConstInstanceRef& srcInd) const
{
    const ClassDef& cd = srcInd->getClass();
    PropertySet props;
    CI_AutoPtr_U<ConstPropertyIterator> all = srcInd->getProperties(true);
    while (all->hasNext()) {
        const Property& prop = all->next();
        if (StringOps::compareIgnoreCase(prop.getDefinition().getName(), "SourceInstanceModelPath") != 0)
            props.add(prop);
    }
    if (cd.isA(CIM_AlertIndication::classDef()))
        return InstanceRef(new AlertIndication(session, props));
    if (cd.isA(CIM_InstCreation::classDef()))
        return InstanceRef(new InstCreation(session, props));
    if (cd.isA(CIM_InstDeletion::classDef()))
        return InstanceRef(new InstDeletion(session, props));
    if (cd.isA(CIM_InstModification::classDef()))
        return InstanceRef(new InstModification(session, props));
    if (hasAny(cd, {"AlertType", "PerceivedSeverity", "ProbableCause"})) {
        pruneProps(AlertIndication::classDef(), props);
        return InstanceRef(new AlertIndication(session, props));
    }
    if (hasAny(cd, {"PreviousInstance", "ChangedPropertyNames"})) {
        pruneProps(InstModification::classDef(), props);
        return InstanceRef(new InstModification(session, props));
    }
    if (hasAny(cd, {"SourceInstance", "SourceInstanceModelPath", "SourceInstanceHost"})) {
        std::string name = cd.getName();
        StringOps::toLower(name);
        if (name.find("delete") != std::string::npos) {
            pruneProps(InstDeletion::classDef(), props);
            return InstanceRef(new InstDeletion(session, props));
        }
        pruneProps(InstCreation::classDef(), props);
        return InstanceRef(new InstCreation(session, props));
    }
    throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NOT_SUPPORTED, 0, 0,
                    "Source instance class name " + cd.getName()
                        + " is not a supported Indication class type.");
}

InstanceRef ConcreteIndFactory::createFilter(const String& name, const String& query,
                                             const String& queryLanguage,
                                             Boolean isExternallyControlled) const
{
    IndicationFilterRef made(new IndicationFilter(session, name, bexl::mem::ConstRcoRef<CIM_System>(),
                                                  isExternallyControlled));
    CIM_IndicationFilter& view = *made;
    view.setQuery(query);
    view.setQueryLanguage(queryLanguage);
    return made;
}

InstanceRef ConcreteIndFactory::createListenerDestination(const String& name,
                                                          const IndicationReceiverRef& callback) const
{
    ListenerDestinationRef made(
        new ListenerDestination(session, name, bexl::mem::ConstRcoRef<CIM_System>()));
    made->registerReceiver(callback);
    return made;
}

InstanceRef ConcreteIndFactory::createSubscription(const InstanceRef& filter,
                                                   const InstanceRef& destination) const
{
    ListenerDestinationRef handler;
    handler.assign(destination);
    IndicationFilterRef typedFilter;
    typedFilter.assign(filter);
    return InstanceRef(new IndicationSubscription(session, typedFilter, handler));
}

// ---- get functions

IndicationFactoryRef getIndicationFactory(const SessionRef& session)
{
    return IndicationFactoryRef(new ConcreteIndFactory(session));
}

DefFactoryRef getDefFactory(const ConstSessionRef& session)
{
    return DefFactoryRef(new ConcreteDefFactory(session));
}

// ---- receiver defaults

IndicationReceiver::~IndicationReceiver() {}

void IndicationReceiver::receive(const ConstInstanceRef& indication, const InstanceRef& subscription)
{
    bexl::mem::ConstRcoRef<CIM_Indication> typed;
    if (dynamic_cast<const CIM_Indication*>(indication.get()) != nullptr) {
        typed.assign(InstanceRef::unconst(indication));
    } else {
        const InstanceRef copy = getIndicationFactory(indication->getSession())->copyIndication(indication);
        typed.assign(copy);
    }
    bexl::mem::RcoRef<CIM_IndicationSubscription> sub;
    sub.assign(subscription);
    receive(typed, sub);
}

void IndicationReceiver::receive(const bexl::mem::ConstRcoRef<CIM_Indication>&,
                                 const bexl::mem::RcoRef<CIM_IndicationSubscription>&)
{
    throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_FAILED, 0, 0,
                    "One of the IndicationReceiver::receive() methods *must* be implemented in a plugin.");
}

void IndicationReceiver::receiveAll(const ConstInstanceVector& indications, const InstanceRef& subscription)
{
    for (const ConstInstanceRef& indication : indications)
        receive(indication, subscription);
}

void IndicationReceiver::receiveAll(const ConstInstanceVector& indications, const InstanceRef& subscription,
                                    const bexl::mem::RcoRef<HandOff>& handOff)
{
    try {
        receiveAll(indications, subscription);
    } catch (const std::exception& e) {
        if (handOff)
            handOff->retryLater(std::string("the receiver failed: ") + e.what());
        throw;
    } catch (...) {
        if (handOff)
            handOff->retryLater("the receiver failed");
        throw;
    }
}

}  // namespace com::vantor::pelk::tirsa::api::ind

template class com::vantor::pelk::bexl::mem::ConstRcoRef<com::vantor::pelk::tirsa::api::ind::IndicationReceiver>;
template class com::vantor::pelk::bexl::mem::RcoRef<com::vantor::pelk::tirsa::api::ind::IndicationReceiver>;
