#include "com/vantor/pelk/tirsa/api/ind/IndicationSubscription.h"

#include <string>

#include "IndLog.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/DateTime.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/QualifierDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/QualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/base/AnyClassDefSession.h"
#include "com/vantor/pelk/tirsa/api/core/ApiClassRegistrar.h"
#include "com/vantor/pelk/tirsa/api/core/Namespaces.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"

namespace com::vantor::pelk::tirsa::api::ind {

using bexl::sys::StackTrack;
using bexl::type::StringOps;

const char* const IndicationSubscription::CLASS_NAME = "IndicationSubscription";

namespace {

InstanceRef new_IndicationSubscription_instance(const SessionRef& session, const ClassDef&,
                                                const PropertySet& keyProps, const PropertySet&)
{
    return InstanceRef(new IndicationSubscription(session, keyProps));
}

void get_IndicationSubscription_instances(InstanceCollector& out, const SessionRef& session,
                                          const ClassDef&, const PropertySet& constraints)
{
    Session::InstanceIteratorRef cached =
        session->getCachedInstances(IndicationSubscription::classDef(), PropertySet(constraints));
    while (cached->hasNext())
        out.add(cached->next());
}

const core::ApiClassRegistrar IndicationSubscription_CLASS_REGISTRAR(&IndicationSubscription::classDef);

Value now()
{
    return Value(DateTime(true), Type::TYPE_DATETIME);
}

}  // namespace

const ClassDef& IndicationSubscription::classDef()
{
    static const meta::ClassDef cls(&VANTOR_IndicationSubscription::classDef(),
                                    core::tirsaMofNamespace() + CLASS_NAME, nullptr, nullptr,
                                    nullptr, &get_IndicationSubscription_instances,
                                    &core::defaultNamespace, &new_IndicationSubscription_instance,
                                    nullptr, 0);
    return cls;
}

IndicationSubscription::IndicationSubscription(SessionRef session, const PropertySet& keys)
    : InstanceOps(session), AssociationOps(session), is_active(false)
{
    StackTrack mark("IndicationSubscription()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    setKeyProperties(keys);
    setInitialState();
}

IndicationSubscription::IndicationSubscription(SessionRef session, const IndicationFilterRef& filter,
                                               const ListenerDestinationRef& handler)
    : InstanceOps(session), AssociationOps(session), is_active(false)
{
    StackTrack mark("IndicationSubscription()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    // The ends are required: a null end is left absent.
    if (filter)
        privilegedSetProperty("Filter", Value(InstanceRef(filter), Type::TYPE_REFERENCE));
    if (handler)
        privilegedSetProperty("Handler", Value(InstanceRef(handler), Type::TYPE_REFERENCE));
    setInitialState();
}

IndicationSubscription::~IndicationSubscription() {}

const ClassDef& IndicationSubscription::getClass() const
{
    return classDef();
}

void IndicationSubscription::setInitialState()
{
    StackTrack mark("setInitialState()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    privilegedSetProperty("SubscriptionState",
                          Value(uint16_t(kSubscriptionState_Disabled), Type::TYPE_UINT16));
    privilegedSetProperty("TimeOfLastStateChange", now());
}

void IndicationSubscription::setProperty(const std::string& name, const Value& value)
{
    const SessionRef session = getSession();
    base::AnyClassDefSession::StateLock hold(
        dynamic_cast<const base::AnyClassDefSession*>(session.get()));
    InstanceOps::setProperty(name, value);
}

void IndicationSubscription::privilegedPopulate() {}

void IndicationSubscription::interceptGetProperty(const std::string&) const {}

void IndicationSubscription::interceptSetProperty(const std::string& name, Value& value)
{
    StackTrack mark("interceptSetProperty()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    static const char* const PROP_NAMES[] = {"SubscriptionState", "SubscriptionDuration",
                                             "SubscriptionStartTime"};
    int index = -1;
    for (int i = 0; i < 3; ++i)
        if (StringOps::compareIgnoreCase(name.c_str(), PROP_NAMES[i]) == 0)
            index = i;
    if (index < 0)
        return;

    // Two writers of one subscription's state keep is_active and the
    // session's table in agreement.
    const SessionRef session = getSession();
    const auto* provider = dynamic_cast<const base::AnyClassDefSession*>(session.get());
    base::AnyClassDefSession::StateLock hold(provider);

    const FoundProperty old = findProperty(name);
    if (old != nullptr && old->getValue() == value)
        return;
    bool new_active = is_active;
    switch (index) {
    case 0: {
        // Without a current property the class's own definition gives the texts.
        const PropertyDef& def =
            old != nullptr ? old->getDefinition() : getClass().getProperty(PROP_NAMES[0], false);
        const Value::StringVector texts =
            def.getQualifier(getValuesQualifierDef().getName()).getValue().getStringArray();
        const uint16_t state = value.getUint16();
        if (state == kSubscriptionState_Enabled) {
            new_active = true;
        } else if (state == kSubscriptionState_Disabled) {
            new_active = false;
        } else {
            throw Exception(0, ERROR_CLASS_UNSUPPORTED_OPERATION, ERROR_FAMILY_INVALID_PARAMETER, 0,
                            0,
                            "Cannot set '" + name + "' to '" + texts.at(state) + "' ("
                                + std::to_string(state) + "). Writable values are '"
                                + texts.at(kSubscriptionState_Enabled) + "' ("
                                + std::to_string(kSubscriptionState_Enabled) + ") and '"
                                + texts.at(kSubscriptionState_Disabled) + "' ("
                                + std::to_string(kSubscriptionState_Disabled) + ").");
        }
        indLog(bexl::log::Severity_INFO, __FILE__, __LINE__, [&](std::ostream& os) {
            const std::string before = old != nullptr && !old->getValue().isNull()
                                           ? texts.at(old->getValue().getUint16())
                                           : std::string();
            os << "Subscription " << instanceName() << "\n\t" << name << " changed from '"
               << before << "' to '" << texts.at(state) << "'.";
        });
        break;
    }
    case 1:
        break;
    case 2:
        if (is_active)
            throw Exception(0, ERROR_CLASS_UNSUPPORTED_OPERATION, ERROR_FAMILY_INVALID_PARAMETER, 0,
                            0,
                            "Cannot change '" + name
                                + "' in an active subscription - consider changing '"
                                + PROP_NAMES[1] + "' instead.");
        break;
    default:
        throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_FAILED, 0, 0,
                             "Missing case clause for property index.");
    }
    if (new_active == is_active)
        return;
    const InstanceRef self(this);
    if (new_active) {
        if (!hasProperty("SubscriptionStartTime"))
            privilegedSetProperty("SubscriptionStartTime", now());
        session->cacheInstance(self, false, 3);
    } else {
        session->uncacheInstance(self);
    }
    is_active = new_active;
    privilegedSetProperty("TimeOfLastStateChange", now());
}

}  // namespace com::vantor::pelk::tirsa::api::ind

template class com::vantor::pelk::bexl::mem::ConstRcoRef<com::vantor::pelk::tirsa::api::ind::IndicationSubscription>;
template class com::vantor::pelk::bexl::mem::RcoRef<com::vantor::pelk::tirsa::api::ind::IndicationSubscription>;
