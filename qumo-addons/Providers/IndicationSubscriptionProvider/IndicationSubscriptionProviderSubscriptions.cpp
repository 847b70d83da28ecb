// Creating indication subscriptions: hand-off to the SMI-S indication
// manager, registration and store, each undone when a later step fails;
// the rules of the policy and state properties, on creation and on
// modification; and the mark of the provider's own member subscriptions.
#include "IndicationSubscriptionProvider.h"

#include <string>

#include "CWexaInstanceName.h"
#include "ISMISSubscriptionManager.h"
#include "ISubContext.h"
#include "IWexaType.h"
#include "Instance.h"
#include "Reference.h"
#include "VANTOR_IndicationSubscription.h"

namespace qumo {
namespace isubp {

namespace {

const char SUBSCRIPTION_SOURCE[] = "IndicationSubscriptionProvider::createSubscriptionInstance";

// Policy and state values of the DMTF value maps.
const WXNuint16 OTHER = 1;
const WXNuint16 REPEAT_NONE = 2;
const WXNuint16 REPEAT_HIGHEST = 4;
const WXNuint16 FIRST_ACCEPTED = 2;  // IGNORE, ENABLED
const WXNuint16 LAST_ACCEPTED = 4;   // REMOVE, DISABLED

bool applies(const IndicationSubscriptionProvider::NameSet& properties, const char* name)
{
    return properties.IsNull() || properties->count(WXNString(name)) != 0;
}


// The value of a property of the request, null when it is missing.
WXNSmrPtr<IWexaValue> valueOf(const WXNSmrPtr<IWexaObject>& object, const char* name)
{
    WXNSmrPtr<IWexaProperty> property = object->getPropertyByName(WXNString(name), true);
    return property.IsNull() ? WXNSmrPtr<IWexaValue>() : property->getValue();
}

WXNSmrPtr<IWexaInstanceName> copyOf(const WXNSmrPtr<IWexaInstanceName>& path)
{
    return WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(*path));
}

WXNString fullPathOf(const WXNSmrPtr<IWexaInstanceName>& path)
{
    try {
        return path->toFullPathString();
    } catch (...) {
        return path->toString();
    }
}

}  // namespace

IndicationSubscriptionProvider::PFInstance IndicationSubscriptionProvider::createSubscriptionInstance(
    ISubContext& context, WXNSmrPtr<IWexaObject>& object, bool restore)
{
    checkInstanceProperties(object, subscriptionPropertySet);

    WXNSmrPtr<IWexaValue> filterValue = valueOf(object, "Filter");
    WXNSmrPtr<IWexaValue> handlerValue = valueOf(object, "Handler");
    if (filterValue.IsNull() || handlerValue.IsNull())
        refuse("VANTOR_IndicationSubscription create failed, No Filter and/or Handler properties.", 4);
    if (!isPathReference(filterValue) || !isPathReference(handlerValue))
        refuse("VANTOR_IndicationSubscription create failed, Filter and/or Handler are not references.",
               4);
    WXNSmrPtr<IWexaObject> filter = getInstanceManager().getInstance(filterValue->getReference());
    WXNSmrPtr<IWexaObject> destination =
        filter.IsNull() ? WXNSmrPtr<IWexaObject>()
                        : getInstanceManager().getInstance(handlerValue->getReference());
    if (filter.IsNull() || destination.IsNull())
        refuse("VANTOR_IndicationSubscription create failed, Filter and/or Handler does not exist.", 4);

    // The subscription names the registered instances, not the client's text.
    WXNSmrPtr<IWexaValue> filterRef(new qumo::pf::Reference(filter));
    WXNSmrPtr<IWexaValue> handlerRef(new qumo::pf::Reference(destination));
    context.SetSubscriptionHandler(handlerRef);
    context.SetSubscriptionFilter(filterRef);

    WXNSmrPtr<IWexaInstanceName> path =
        VANTOR_IndicationSubscription::createInstanceName(&context, getInstanceManager());
    if (!path.IsNull() && !getInstanceManager().getInstance(path).IsNull())
        refuse("VANTOR_IndicationSubscription instance already exists", 11);

    WXNSmrPtr<qumo::ISMISSubscriptionManager> manager = subscriptionManager();
    const SecurityToken token = callerToken(restore);
    if (!manager->subscribe(copyOf(path), filter, token))
        refuse("Rejected by SMISSubscriptionManager", 1);

    PFInstance subscription;
    bool withdrawn = false;
    try {
        setSubscriptionProperties(context, object, NameSet());
        subscription = VANTOR_IndicationSubscription::create(getInstanceManager(), filterRef,
                                                             handlerRef, true, true, &context);
        if (subscription.IsNull())
            refuse("Error creating subscription association", 1);
        if (!context.GetKeepsStoredRecord() && !isTransientSessionBased(destination)) {
            WXNSmrPtr<IWexaObject> stored;
            CopySmrPtr(stored, subscription);
            try {
                updateRepository(stored);
            } catch (const WexaBaseException& e) {
                withdrawn = true;
                manager->unsubscribe(copyOf(path), filter, token);
                getInstanceManager().deregisterInstance(subscription);
                log(WexaTraceLog::WEXA_WARNING, SUBSCRIPTION_SOURCE,
                    WXNString("Deregistered the following instance due to repository error: ") +
                        fullPathOf(subscription->getInstanceName()));
                throw WexaBaseException(e);
            }
        }
    } catch (...) {
        // No filter stays active, and nothing half-made stays registered,
        // after any later failure.
        if (!withdrawn) {
            try {
                manager->unsubscribe(copyOf(path), filter, token);
            } catch (const WexaBaseException& e) {
                log(WexaTraceLog::WEXA_WARNING, SUBSCRIPTION_SOURCE,
                    WXNString("Unable to withdraw the subscription: ") + e.getMessage());
            }
            if (!subscription.IsNull())
                getInstanceManager().deregisterInstance(subscription);
        }
        throw;
    }
    return subscription;
}

void IndicationSubscriptionProvider::setSubscriptionProperties(ISubContext& context,
                                                               WXNSmrPtr<IWexaObject> object,
                                                               NameSet properties)
{
    const WXNuint16 repeatPolicy = getPropertyAsUint16(object, "repeatNotificationPolicy", 2);
    const WXNuint16 fatalPolicy = getPropertyAsUint16(object, "OnFatalErrorPolicy", 2);
    const WXNuint16 state = getPropertyAsUint16(object, "SubscriptionState", 2);

    if (applies(properties, "repeatNotificationPolicy")) {
        if (repeatPolicy > REPEAT_HIGHEST)
            refuse("repeatNotificationPolicy > 4", 4);
        if (repeatPolicy != REPEAT_NONE)
            refuse("repeatNotificationPolicy other than NONE is not supported", 4);
        context.SetCurrentRepeatNotificationPolicy(repeatPolicy);
    }
    if (applies(properties, "OtherRepeatNotificationPolicy")) {
        const WXNString other = getPropertyAsString(object, "OtherRepeatNotificationPolicy", WXNString());
        if (repeatPolicy == OTHER && other.isNull())
            refuse("otherRepeatNotificationPolicy must be supplied", 4);
        if (repeatPolicy != OTHER && !other.isNull())
            refuse("otherRepeatNotificationPolicy must be null when repeatNotificationPolicy is not "
                   "set to 'other'",
                   4);
        context.SetCurrentOtherRepeatNotificationPolicy(other);
    }
    if (applies(properties, "RepeatNotificationInterval"))
        context.SetCurrentRepeatNotificationInterval(
            getPropertyAsUint64(object, "RepeatNotificationInterval", 0));
    if (applies(properties, "repeatNotificationGap"))
        context.SetCurrentRepeatNotificationGap(getPropertyAsUint64(object, "repeatNotificationGap", 0));
    if (applies(properties, "repeatNotificationCount"))
        context.SetCurrentRepeatNotificationCount(
            getPropertyAsUint16(object, "repeatNotificationCount", 0));
    if (applies(properties, "OnFatalErrorPolicy")) {
        if (fatalPolicy < FIRST_ACCEPTED || fatalPolicy > LAST_ACCEPTED)
            refuse("onFatalErrorPolicy other than IGNORE(2), DISABLE(3) and REMOVE(4) is not supported",
                   4);
        context.SetCurrentOnFatalErrorPolicy(fatalPolicy);
    }
    if (applies(properties, "otherOnFatalErrorPolicy")) {
        const WXNString other = getPropertyAsString(object, "otherOnFatalErrorPolicy", WXNString());
        if (fatalPolicy == OTHER && other.isNull())
            refuse("otherOnFatalErrorPolicy must be supplied", 4);
        if (fatalPolicy != OTHER && !other.isNull())
            refuse("otherOnFatalErrorPolicy must be null if onFatalErrorPolicy is not 'other'", 4);
        context.SetCurrentOtherOnFatalErrorPolicy(other);
    }
    if (applies(properties, "FailureTriggerTimeInterval"))
        context.SetCurrentFailureTriggerTimeInterval(
            getPropertyAsUint64(object, "FailureTriggerTimeInterval", 0));
    if (applies(properties, "SubscriptionState")) {
        if (state < FIRST_ACCEPTED || state > LAST_ACCEPTED)
            refuse("SubscriptionState other than ENABLED(2), ENABLED_DEGRADED(3) and DISABLED(4) is "
                   "not supported",
                   4);
        context.SetCurrentSubscriptionState(state);
    }
    if (applies(properties, "otherSubscriptionState")) {
        const WXNString other = getPropertyAsString(object, "otherSubscriptionState", WXNString());
        if (state == OTHER && other.isNull())
            refuse("otherSubscriptionState must be supplied", 4);
        if (state != OTHER && !other.isNull())
            refuse("otherSubscriptionState must be null", 4);
        context.SetCurrentOtherSubscriptionState(other);
    }
    if (applies(properties, "timeOfLastStateChange"))
        context.SetCurrentTimeOfLastStateChange(
            getPropertyAsDatetime(object, "timeOfLastStateChange", WXNdatetime("")));
    if (applies(properties, "subscriptionDuration"))
        context.SetCurrentSubscriptionDuration(getPropertyAsUint64(object, "subscriptionDuration", 0));
    if (applies(properties, "subscriptionStartTime"))
        context.SetCurrentSubscriptionStartTime(
            getPropertyAsDatetime(object, "subscriptionStartTime", WXNdatetime("")));
    if (applies(properties, "subscriptionTimeRemaining"))
        context.SetCurrentSubscriptionTimeRemaining(
            getPropertyAsUint64(object, "subscriptionTimeRemaining", 0));
    if (applies(properties, "AlertOnStateChange"))
        context.SetCurrentAlertOnStateChange(getPropertyAsBoolean(object, "AlertOnStateChange", false));
    if (applies(properties, "LastIndicationIdentifier"))
        context.SetCurrentLastIndicationIdentifier(
            getPropertyAsString(object, "LastIndicationIdentifier", WXNString()));
    if (applies(properties, "LastIndicationProductionDateTime"))
        context.SetCurrentLastIndicationProductionDateTime(
            getPropertyAsDatetime(object, "LastIndicationProductionDateTime", WXNdatetime("")));
    if (applies(properties, "SubscriptionInfo"))
        context.SetCurrentSubscriptionInfo(getPropertyAsString(object, "SubscriptionInfo", WXNString()));
}

bool IndicationSubscriptionProvider::isSubscriptionInternal(WXNSmrPtr<IWexaObject> subscription)
{
    if (subscription.IsNull())
        return false;
    WXNSmrPtr<IWexaValue> info = valueOf(subscription, "SubscriptionInfo");
    if (info.IsNull())
        return false;
    const WXNString typeName = info->getType().IsNull() ? WXNString("") : info->getType()->getName();
    return typeName.equalsIgnoreCase("string") && info->toString().equals(subscriptionInfoPropName);
}

}  // namespace isubp
}  // namespace qumo
