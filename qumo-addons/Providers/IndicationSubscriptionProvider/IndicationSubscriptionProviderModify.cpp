// ModifyInstance: the policy and state of subscriptions and the properties
// of CIM-XML listener destinations; the registered instance is set back
// when the repository cannot store the change.
#include "Exception.h"
#include "ISubContext.h"
#include "IWexaType.h"
#include "IndicationSubscriptionProvider.h"
#include "Instance.h"

namespace qumo {
namespace isubp {

namespace {

const char* const SUBSCRIPTION_CLASSES[] = {
    "CIM_IndicationSubscription", "VANTOR_IndicationSubscription",
    "CIM_FilterCollectionSubscription", "VANTOR_FilterCollectionSubscription"};
const char* const DESTINATION_CLASSES[] = {"CIM_ListenerDestinationCIMXML",
                                           "VANTOR_ListenerDestinationCIMXML"};
const char MODIFY_SOURCE[] = "IndicationSubscriptionProvider::modifyInstance";

template <size_t N>
bool isOneOf(const WXNString& className, const char* const (&names)[N])
{
    for (const char* name : names) {
        if (className.equalsIgnoreCase(WXNString(name)))
            return true;
    }
    return false;
}

WXNSmrPtr<IWexaValue> referenceValueOf(const WXNSmrPtr<IWexaObject>& object, const char* name)
{
    WXNSmrPtr<IWexaProperty> property = object->getPropertyByName(WXNString(name), true);
    if (property.IsNull())
        return WXNSmrPtr<IWexaValue>();
    WXNSmrPtr<IWexaValue> value = property->getValue();
    if (value.IsNull() || value->getType().IsNull() || !value->getType()->isReference())
        return WXNSmrPtr<IWexaValue>();
    return value;
}

}  // namespace

void IndicationSubscriptionProvider::modifyInstance(const WXNString&, const WXNObject& instance,
                                                    const PropertyList& propertyList,
                                                    const WXNTransaction&)
{
    const WXNString className = instance->getClassName();
    const bool subscription = isOneOf(className, SUBSCRIPTION_CLASSES);
    if (!subscription && !isOneOf(className, DESTINATION_CLASSES))
        refuse(WXNString("ModifyInstance not supported for class ") + className, 7);

    checkInstanceProperties(instance,
                            subscription ? subscriptionPropertySet : destinationPropertySet);
    WXNSmrPtr<IWexaInstanceName> path = instance->getInstanceName();
    PFInstance registered;
    if (!path.IsNull())
        registered = getInstanceManager().getPFInstance(path, nullptr);
    if (registered.IsNull()) {
        if (subscription)
            refuse("VANTOR_IndicationSubscription Instance not found", 6);
        throw qumo::pf::Exception(WXNString("IndicationSubscriptionProvider::ModifyInstance"),
                                  WXNString("VANTOR_ListenerDestinationCIMXML Instance not found"),
                                  6);
    }
    WXNSmrPtr<IWexaObject> current;
    CopySmrPtr(current, registered);

    ISubContext context;
    if (subscription) {
        // The references stay those of the registered subscription.
        WXNSmrPtr<IWexaValue> filter = referenceValueOf(current, "Filter");
        WXNSmrPtr<IWexaValue> handler = referenceValueOf(current, "Handler");
        if (!filter.IsNull() && !handler.IsNull()) {
            context.SetSubscriptionHandler(handler);
            context.SetSubscriptionFilter(filter);
        }
        setSubscriptionProperties(context, current, NameSet());
    } else {
        // The keys stay those of the registered destination.
        context.SetSystemCreationClass(
            getPropertyAsString(current, "SystemCreationClassName", WXNString()));
        context.SetSystemName(getPropertyAsString(current, "SystemName", WXNString()));
        context.SetCurrentDestinationName(getPropertyAsString(current, "Name", WXNString()));
        setDestinationProperties(context, current, NameSet());
    }
    ISubContext saved(context);
    const NameSet selected = propertyListToSet(propertyList);
    if (subscription)
        setSubscriptionProperties(context, instance, selected);
    else
        setDestinationProperties(context, instance, selected);

    registered->update(&context);
    try {
        updateRepository(current);
    } catch (const WexaBaseException& e) {
        registered->update(&saved);
        log(WexaTraceLog::WEXA_WARNING, MODIFY_SOURCE,
            WXNString("Backed out changes due to repository error: ") +
                registered->getInstanceName()->toFullPathString());
        throw WexaBaseException(e);
    }
}

}  // namespace isubp
}  // namespace qumo
