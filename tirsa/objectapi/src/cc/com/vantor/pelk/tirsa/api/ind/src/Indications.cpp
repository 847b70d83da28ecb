#include "com/vantor/pelk/tirsa/api/ind/Indications.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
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

// The call chains indications were made in last, shared: what one change
// raises, from two or three chains, holds one copy of each, whatever
// thread made it. Keyed by the chain's labels; an entry ends when
// TRACES_KEPT newer chains or TRACE_BYTES_KEPT bytes of newer ones' text
// came after it (an indication keeps its own copy for as long as it
// lives). Any thread.
class RecentTraces {
public:
    std::shared_ptr<const bexl::sys::StackTrace> of(const bexl::sys::StackTrace& now)
    {
        std::lock_guard<std::mutex> hold(lock);
        for (auto kept = recent.begin(); kept != recent.end(); ++kept) {
            if ((*kept)->trace() != now.trace())
                continue;
            std::shared_ptr<const bexl::sys::StackTrace> found = *kept;
            // The last used first.
            recent.erase(kept);
            recent.push_front(found);
            return found;
        }
        auto made = std::make_shared<const bexl::sys::StackTrace>(now);
        // Its text is built now, so that readers on other threads change
        // nothing.
        bytes += made->toString().size();
        recent.push_front(made);
        while (recent.size() > TRACES_KEPT || (recent.size() > 1 && bytes > TRACE_BYTES_KEPT)) {
            bytes -= recent.back()->toString().size();
            recent.pop_back();
        }
        return made;
    }

private:
    static constexpr std::size_t TRACES_KEPT = 8;
    static constexpr std::size_t TRACE_BYTES_KEPT = 64 * 1024;
    std::mutex lock;
    std::deque<std::shared_ptr<const bexl::sys::StackTrace>> recent;
    std::size_t bytes = 0;
};

std::shared_ptr<const bexl::sys::StackTrace> callersTrace()
{
    static RecentTraces* const traces = new RecentTraces;
    return traces->of(bexl::sys::StackTrace());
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
