#include "com/vantor/pelk/tirsa/api/ind/Indications.h"

#include <memory>
#include <string>

#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/sys/UniqueID.h"
#include "com/vantor/pelk/tirsa/api/DateTime.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/QualifierDef.h"
#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/base/AnyClassDefSession.h"
#include "com/vantor/pelk/tirsa/api/core/ApiClassRegistrar.h"
#include "com/vantor/pelk/tirsa/api/core/Namespaces.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationQueue.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"

namespace com::vantor::pelk::tirsa::api::ind {

using bexl::sys::StackTrack;

const char* const IndicationBase::CLASS_NAME = "IndicationBase";

namespace {

// The calling thread's chain, as one of the few this thread took last where
// it is the same: what one change raises shares one copy.
std::shared_ptr<const bexl::sys::StackTrace> callersTrace()
{
    thread_local std::shared_ptr<const bexl::sys::StackTrace> recent[4];
    thread_local std::size_t next = 0;
    bexl::sys::StackTrace now;
    for (const auto& taken : recent)
        if (taken && taken->trace() == now.trace())
            return taken;
    std::shared_ptr<const bexl::sys::StackTrace>& slot = recent[next];
    next = (next + 1) % 4;
    auto made = std::make_shared<const bexl::sys::StackTrace>(now);
    // Its text is built now, so that readers on other threads change nothing.
    made->toString();
    slot = made;
    return slot;
}

}  // namespace

IndicationBase::IndicationBase(SessionRef session)
    : InstanceOps(session), IndicationOps(session), origin(callersTrace())
{
    StackTrack mark("IndicationBase()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
}

IndicationBase::~IndicationBase() {}

void IndicationBase::init()
{
    StackTrack mark("init()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    privilegedSetProperty("IndicationTime", Value(DateTime(true), Type::TYPE_DATETIME));
    privilegedSetProperty("IndicationIdentifier",
                          Value(std::to_string(bexl::sys::UniqueID::nextAcrossRuns()),
                                Type::TYPE_STRING));
}

void IndicationBase::load(const PropertySet& props)
{
    StackTrack mark("load()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    CI_AutoPtr_U<ConstPropertyIterator> all = props.getAll();
    while (all->hasNext()) {
        const Property& prop = all->next();
        privilegedSetProperty(prop.getDefinition().getName(), prop.getValue());
    }
}

void IndicationBase::setProperty(const std::string& propName, const Value& propVal)
{
    StackTrack mark("setProperty()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const PropertyDef& def = getClass().getProperty(propName, false);
    if (def.isKey())
        throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0, 0,
                             "Property " + propName + " is a key and cannot be changed.");
    const Qualifier* write = def.findQualifier(getWriteQualifierDef().getName());
    if (write != nullptr && !write->getValue().getBoolean())
        throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0, 0,
                             "Property " + propName + " is immutable and cannot be changed.");
    Value copy(propVal);
    interceptSetProperty(propName, copy);
    privilegedSetProperty(propName, copy);
}

void IndicationBase::send()
{
    StackTrack mark("send()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    SessionRef session = getSession();
    const base::AnyClassDefSession& provider = dynamic_cast<const base::AnyClassDefSession&>(*session);
    if (provider.getIndicationsEnabled())
        IndicationQueue::send(*this);
}

void IndicationBase::keepIdentifier(const std::string& identifier)
{
    StackTrack mark("keepIdentifier()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (identifier.empty())
        throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0, 0,
                             "An indication's identifier cannot be empty.");
    privilegedSetProperty("IndicationIdentifier", Value(identifier, Type::TYPE_STRING));
}

void IndicationBase::privilegedPopulate() {}

void IndicationBase::interceptInstanceName(Value::StringVector& pseudo_keys) const
{
    pseudo_keys.push_back("IndicationIdentifier");
}

// The eight classes differ only in names and views.
#define TIRSA_IND_CONCRETE_DEFS(Name, View)                                                    \
    const char* const Name::CLASS_NAME = #Name;                                              \
    Name::Name(SessionRef sess) : InstanceOps(sess), IndicationBase(sess) { init(); }        \
    Name::Name(SessionRef sess, const PropertySet& props)                                    \
        : InstanceOps(sess), IndicationBase(sess)                                            \
    {                                                                                        \
        StackTrack mark(#Name "()", CLASS_NAME, NAMESPACE_NAME, __LINE__);                    \
        init();                                                                              \
        load(props);                                                                         \
    }                                                                                        \
    Name::~Name() {}                                                                         \
    const ClassDef& Name::getClass() const { return classDef(); }                            \
    namespace {                                                                              \
    InstanceRef new_##Name##_instance(const SessionRef& session, const ClassDef&,            \
                                      const PropertySet& keyProps, const PropertySet&)       \
    {                                                                                        \
        return InstanceRef(new Name(session, keyProps));                                     \
    }                                                                                        \
    }                                                                                        \
    const ClassDef& Name::classDef()                                                         \
    {                                                                                        \
        static const meta::ClassDef cls(&View::classDef(), core::tirsaMofNamespace() + CLASS_NAME, \
                                        nullptr, nullptr, nullptr, nullptr,                  \
                                        &core::defaultNamespace, &new_##Name##_instance,      \
                                        nullptr, 0);                                         \
        return cls;                                                                          \
    }                                                                                        \
    namespace {                                                                              \
    const core::ApiClassRegistrar Name##_CLASS_REGISTRAR(&Name::classDef);                   \
    }

TIRSA_IND_CONCRETE_DEFS(AlertIndication, VANTOR_AlertIndication)
TIRSA_IND_CONCRETE_DEFS(InstCreation, VANTOR_InstCreation)
TIRSA_IND_CONCRETE_DEFS(InstDeletion, VANTOR_InstDeletion)
TIRSA_IND_CONCRETE_DEFS(InstModification, VANTOR_InstModification)
TIRSA_IND_CONCRETE_DEFS(JobCompletion, VANTOR_JobCompletion)
TIRSA_IND_CONCRETE_DEFS(JobInstCreation, VANTOR_JobInstCreation)
TIRSA_IND_CONCRETE_DEFS(JobInstDeletion, VANTOR_JobInstDeletion)
TIRSA_IND_CONCRETE_DEFS(JobInstModification, VANTOR_JobInstModification)

#undef TIRSA_IND_CONCRETE_DEFS

}  // namespace com::vantor::pelk::tirsa::api::ind
