#include "com/vantor/pelk/tirsa/api/ind/ListenerDestination.h"

#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/CIM_Indication.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationFilter.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/CIM_System.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/OptionalValue.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/QualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/core/ApiClassRegistrar.h"
#include "com/vantor/pelk/tirsa/api/core/Namespaces.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationQueue.h"
#include "com/vantor/pelk/tirsa/api/ind/internal/SubscriptionEnds.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"

namespace com::vantor::pelk::tirsa::api::ind {

using bexl::sys::StackTrack;
using bexl::type::StringOps;

const char* const ListenerDestination::CLASS_NAME = "ListenerDestination";

namespace {

const internal::EndRoles HANDLER_ROLES = {"Handler", "Filter"};

struct MethodDefs {
    MethodDefs()
        : indicationEmbeddedInstanceQualifier(getEmbeddedinstanceQualifierDef(),
                                              Value("CIM_Indication", Type::TYPE_STRING)),
          subscriptionParameter(IndicationQueue::receiveIndicationMethodSubsName,
                                Type::TYPE_REFERENCE, nullptr, nullptr,
                                &CIM_IndicationSubscription::classDef()),
          indicationInstanceParameter(IndicationQueue::receiveIndicationMethodIndicationParamName,
                                      Type::TYPE_STRING, &indicationEmbeddedInstanceQualifier,
                                      &subscriptionParameter, nullptr),
          receiveIndicationMethodDef(IndicationQueue::receiveIndicationMethodName,
                                     Type::TYPE_UINT32, nullptr, &indicationInstanceParameter,
                                     nullptr, nullptr)
    {
    }
    const meta::Qualifier indicationEmbeddedInstanceQualifier;
    const meta::ParameterDef subscriptionParameter;
    const meta::ParameterDef indicationInstanceParameter;
    const meta::MethodDef receiveIndicationMethodDef;
};

const MethodDefs& methodDefs()
{
    static const MethodDefs defs;
    return defs;
}

InstanceRef new_ListenerDestination_instance(const SessionRef& session, const ClassDef&,
                                             const PropertySet& keyProps, const PropertySet&)
{
    return InstanceRef(new ListenerDestination(session, keyProps));
}

void get_ListenerDestination_instances(InstanceCollector& out, const SessionRef& session,
                                       const ClassDef&, const PropertySet& constraints)
{
    internal::collectEnds(out, session, ListenerDestination::classDef(), "Handler", constraints);
}

// Made at load time, as the method's definitions are.
const MethodDefs& METHOD_DEFS_AT_LOAD = methodDefs();
const core::ApiClassRegistrar ListenerDestination_CLASS_REGISTRAR(&ListenerDestination::classDef);

}  // namespace

const ClassDef& ListenerDestination::classDef()
{
    static const meta::ClassDef cls(&VANTOR_ListenerDestination::classDef(),
                                    core::tirsaMofNamespace() + CLASS_NAME, nullptr, nullptr,
                                    &methodDefs().receiveIndicationMethodDef,
                                    &get_ListenerDestination_instances, &core::defaultNamespace,
                                    &new_ListenerDestination_instance, nullptr, 0);
    return cls;
}

ListenerDestination::ListenerDestination(SessionRef session, const std::string& name,
                                         const bexl::mem::ConstRcoRef<CIM_System>& system)
    : InstanceOps(session)
{
    StackTrack mark("ListenerDestination()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    for (const auto& key : internal::endKeys(session, system, classDef().getName(), name))
        privilegedSetProperty(key.first, key.second);
}

ListenerDestination::ListenerDestination(SessionRef session, const PropertySet& keys)
    : InstanceOps(session)
{
    StackTrack mark("ListenerDestination()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    setKeyProperties(keys);
}

ListenerDestination::~ListenerDestination() {}

const ClassDef& ListenerDestination::getClass() const
{
    return classDef();
}

void ListenerDestination::privilegedPopulate() {}

void ListenerDestination::registerReceiver(const IndicationReceiverRef& receiver)
{
    IndicationReceiverRef old;
    {
        bexl::mt::MutexHolder<bexl::mt::CriticalSection> hold(callbackLock.acquire());
        old = callback;
        callback = receiver;
    }
    // The old receiver may go with its last reference, outside the lock.
}

IndicationReceiverRef ListenerDestination::receiver() const
{
    bexl::mt::MutexHolder<bexl::mt::CriticalSection> hold(callbackLock.acquire());
    return callback;
}

void ListenerDestination::receiveIndication(
    const bexl::mem::ConstRcoRef<CIM_Indication>& indication,
    const bexl::mem::RcoRef<CIM_IndicationSubscription>& subscription)
{
    const IndicationReceiverRef target = receiver();
    if (target)
        target->receive(ConstInstanceRef(indication), InstanceRef(subscription));
}

void ListenerDestination::receiveIndications(const ConstInstanceVector& indications,
                                             const InstanceRef& subscription,
                                             const bexl::mem::RcoRef<HandOff>& handOff)
{
    const IndicationReceiverRef target = receiver();
    if (target && !indications.empty())
        target->receiveAll(indications, subscription, handOff);
}

Value ListenerDestination::invokeMethod(const std::string& name, ParameterSet& parameters)
{
    StackTrack mark("invokeMethod()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const MethodDef& method = getClass().getMethod(name, false);
    method.isLegal(parameters, false, true);
    Value result;
    if (StringOps::compareIgnoreCase(name.c_str(), IndicationQueue::receiveIndicationMethodName) != 0)
        throw Exception(0, ERROR_CLASS_RESOURCE_UNAVAILABLE, ERROR_FAMILY_OPERATION_NOT_FOUND, 0, 0,
                        "Method " + name + " not found.");
    OptionalValue<InstanceRef> indication;
    OptionalValue<InstanceRef> subscription;
    if (const Parameter* p = parameters.find(IndicationQueue::receiveIndicationMethodIndicationParamName))
        indication = p->getValue().getReference();
    if (const Parameter* p = parameters.find(IndicationQueue::receiveIndicationMethodSubsName))
        subscription = p->getValue().getReference();
    const IndicationReceiverRef target = receiver();
    if (target) {
        const InstanceRef& ind = indication.getValue();
        const InstanceRef& sub = subscription.getValue();
        target->receive(ConstInstanceRef(ind), sub);
    }
    result = Value(uint32_t(0), Type::TYPE_UINT32);
    method.isLegal(parameters, true, true);
    return result;
}

CI_AutoPtr_U<InstanceIterator> ListenerDestination::references(const ClassDef& remoteClass,
                                                               const ClassDef& resultClass,
                                                               const std::string& roleName,
                                                               const PropertySet& constraints) const
{
    return internal::walkSubscriptions(*this, HANDLER_ROLES, CIM_IndicationFilter::classDef(),
                                       resultClass, remoteClass, roleName, "", constraints, false);
}

CI_AutoPtr_U<InstanceIterator> ListenerDestination::references(const ClassDef&,
                                                               const std::string& roleName) const
{
    StackTrack mark("references()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return references(CIM_IndicationFilter::classDef(), CIM_IndicationSubscription::classDef(),
                      roleName, PropertySet());
}

CI_AutoPtr_U<InstanceIterator> ListenerDestination::references() const
{
    return references(classDef(), "");
}

CI_AutoPtr_U<InstanceIterator> ListenerDestination::associators(const ClassDef& assocClass,
                                                                const ClassDef& resultClass,
                                                                const std::string& roleName,
                                                                const std::string& resultRoleName,
                                                                const PropertySet& constraints) const
{
    return internal::walkSubscriptions(*this, HANDLER_ROLES, CIM_IndicationFilter::classDef(),
                                       assocClass, resultClass, roleName, resultRoleName,
                                       constraints, true);
}

CI_AutoPtr_U<InstanceIterator> ListenerDestination::associators(
    const ClassDef& assocClass, const std::string& roleName, const std::string& resultRoleName) const
{
    StackTrack mark("associators()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return associators(assocClass, CIM_IndicationFilter::classDef(), roleName, resultRoleName,
                       PropertySet());
}

CI_AutoPtr_U<InstanceIterator> ListenerDestination::associators() const
{
    return associators(CIM_IndicationSubscription::classDef(), "", "");
}

}  // namespace com::vantor::pelk::tirsa::api::ind

template class com::vantor::pelk::bexl::mem::ConstRcoRef<com::vantor::pelk::tirsa::api::ind::ListenerDestination>;
template class com::vantor::pelk::bexl::mem::RcoRef<com::vantor::pelk::tirsa::api::ind::ListenerDestination>;
