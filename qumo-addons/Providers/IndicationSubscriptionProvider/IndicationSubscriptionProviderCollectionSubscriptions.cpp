// Filter collection subscriptions: one subscription of the destination per
// member filter of the collection, then the collection subscription itself.
#include <memory>
#include <utility>
#include <vector>

#include "CWexaInstanceName.h"
#include "ISMISSubscriptionManager.h"
#include "ISecurityToken.h"
#include "ISubContext.h"
#include "IWexaType.h"
#include "IndicationSubscriptionProvider.h"
#include "Instance.h"
#include "Reference.h"
#include "VANTOR_FilterCollectionSubscription.h"
#include "VANTOR_IndicationSubscription.h"
#include "VectorCollector.h"

namespace qumo {
namespace isubp {

namespace {

const char NO_PROPERTIES[] =
    "VANTOR_FilterCollectionSubscription create failed, No Filter and/or Handler properties.";
const char NOT_REFERENCES[] =
    "VANTOR_FilterCollectionSubscription create failed, Filter and/or Handler are not references.";
const char NOT_REGISTERED[] =
    "VANTOR_FilterCollectionSubscription create failed, Filter and/or Handler does not exist.";
const char EMPTY_COLLECTION[] =
    "VANTOR_FilterCollectionSubscription create failed, Filter Collection is empty.";
const char REUSE_SOURCE[] =
    "IndicationSubscriptionProvider::createFilterCollectionSubscriptionInstance: ";
const char STORE_SOURCE[] = "IndicationSubscriptionProvider::createSubscriptionInstance";


// A member filter handed to the SMI-S indication manager under the path of
// its subscription.
typedef std::pair<WXNSmrPtr<IWexaInstanceName>, WXNSmrPtr<IWexaObject>> HandOff;

// Nothing of a failed request stays active or registered: every hand-off is
// withdrawn, the new member subscriptions and the collection subscription
// are deregistered.
void undo(const WXNSmrPtr<qumo::ISMISSubscriptionManager>& smis,
          const IndicationSubscriptionProvider::SecurityToken& token,
          const std::vector<HandOff>& handedOff,
          const IndicationSubscriptionProvider::PFInstance& created,
          const std::vector<IndicationSubscriptionProvider::PFInstance>& made)
{
    for (const HandOff& handOff : handedOff)
        smis->unsubscribe(handOff.first, handOff.second, token);
    if (created.IsNull() && made.empty())
        return;
    qumo::pf::InstanceManager& manager =
        (created.IsNull() ? made.front() : created)->getInstanceManager();
    if (!created.IsNull())
        manager.deregisterInstance(created);
    for (const IndicationSubscriptionProvider::PFInstance& subscription : made)
        manager.deregisterInstance(subscription);
}

}  // namespace

IndicationSubscriptionProvider::ObjectList IndicationSubscriptionProvider::memberFiltersOf(
    const WXNSmrPtr<IWexaInstanceName>& collection)
{
    ObjectList members(new WXNValSlist<WXNSmrPtr<IWexaObject>>());
    if (collection.IsNull())
        return members;
    qumo::VectorCollector<WXNSmrPtr<IWexaValue>> found;
    getInstanceManager().associators(found, NAMESPACE, collection, "CIM_MemberOfCollection",
                                     "Collection", "Member", "CIM_IndicationFilter",
                                     getWexaRepository());
    for (const WXNSmrPtr<IWexaValue>& value : found) {
        WXNSmrPtr<IWexaObject> member =
            value.IsNull() ? WXNSmrPtr<IWexaObject>() : value->getObject();
        if (!member.IsNull())
            members->append(member);
    }
    return members;
}

IndicationSubscriptionProvider::PFInstance
IndicationSubscriptionProvider::createFilterCollectionSubscriptionInstance(
    ISubContext& context, WXNSmrPtr<IWexaObject>& object, bool restore)
{
    checkInstanceProperties(object, subscriptionPropertySet);
    WXNSmrPtr<IWexaProperty> filterProperty = object->getPropertyByName("Filter", true);
    if (filterProperty.IsNull())
        refuse(NO_PROPERTIES, 4);
    WXNSmrPtr<IWexaProperty> handlerProperty = object->getPropertyByName("Handler", true);
    if (handlerProperty.IsNull())
        refuse(NO_PROPERTIES, 4);
    WXNSmrPtr<IWexaValue> filterValue = filterProperty->getValue();
    WXNSmrPtr<IWexaValue> handlerValue = handlerProperty->getValue();
    if (filterValue.IsNull() || handlerValue.IsNull())
        refuse(NO_PROPERTIES, 4);
    if (!isPathReference(filterValue) || !isPathReference(handlerValue))
        refuse(NOT_REFERENCES, 4);
    WXNSmrPtr<IWexaObject> collection = registeredAt(filterValue->getReference());
    WXNSmrPtr<IWexaObject> destination =
        collection.IsNull() ? WXNSmrPtr<IWexaObject>() : registeredAt(handlerValue->getReference());
    if (collection.IsNull() || destination.IsNull())
        refuse(NOT_REGISTERED, 4);
    ObjectList members = memberFiltersOf(filterValue->getReference());
    if (members->entries() == 0)
        refuse(EMPTY_COLLECTION, 4);

    qumo::pf::InstanceManager& manager = getInstanceManager();
    WXNSmrPtr<IWexaValue> handlerRef(new qumo::pf::Reference(destination));
    WXNSmrPtr<IWexaValue> collectionRef(new qumo::pf::Reference(collection));
    context.SetSubscriptionHandler(handlerRef);
    context.SetSubscriptionFilter(collectionRef);
    WXNSmrPtr<IWexaInstanceName> path =
        VANTOR_FilterCollectionSubscription::createInstanceName(&context, manager);
    if (!path.IsNull() && !manager.getInstance(path).IsNull())
        refuse("VANTOR_FilterCollectionSubscription instance already exists", 11);
    setSubscriptionProperties(context, object, NameSet());
    // The member subscriptions carry the internal mark; the collection
    // subscription keeps what the client gave.
    const WXNString clientInfo = context.GetCurrentSubscriptionInfo();

    WXNSmrPtr<qumo::ISMISSubscriptionManager> smis = subscriptionManager();
    const SecurityToken token = callerToken(restore);
    std::vector<HandOff> handedOff;
    std::vector<PFInstance> made;
    PFInstance created;
    std::unique_ptr<WexaBaseException> repositoryError;
    try {
        WXNValSlistIterator<WXNSmrPtr<IWexaObject>> next(*members);
        while (next()) {
            const WXNSmrPtr<IWexaObject>& member = next.key();
            WXNSmrPtr<IWexaValue> memberRef(new qumo::pf::Reference(member));
            context.SetSubscriptionFilter(memberRef);
            WXNSmrPtr<IWexaInstanceName> memberPath =
                VANTOR_IndicationSubscription::createInstanceName(&context, manager);
            WXNSmrPtr<IWexaObject> existing = registeredAt(memberPath);
            if (!existing.IsNull()) {
                memberPath = existing->getInstanceName();
                log(WexaTraceLog::WEXA_TRACE, REUSE_SOURCE,
                    WXNString("Using existing IndicationSubscription: ") +
                        memberPath->toFullPathString());
            } else {
                context.SetCurrentSubscriptionInfo(subscriptionInfoPropName);
                WXNSmrPtr<IWexaValue> filterArg = memberRef;
                WXNSmrPtr<IWexaValue> handlerArg = handlerRef;
                PFInstance subscription = VANTOR_IndicationSubscription::create(
                    manager, filterArg, handlerArg, true, true, &context);
                if (subscription.IsNull())
                    refuse("Error creating subscription association", 1);
                made.push_back(subscription);
                memberPath = subscription->getInstanceName();
            }
            WXNSmrPtr<IWexaInstanceName> handedPath(new CWexaInstanceName(*memberPath));
            if (!smis->subscribe(handedPath, member, token))
                refuse("Rejected by SMISSubscriptionManager", 1);
            handedOff.push_back(HandOff(handedPath, member));
        }

        context.SetCurrentSubscriptionInfo(clientInfo);
        WXNSmrPtr<IWexaValue> filterArg = collectionRef;
        WXNSmrPtr<IWexaValue> handlerArg = handlerRef;
        created = VANTOR_FilterCollectionSubscription::create(filterArg, handlerArg, manager, true,
                                                              true, &context);
        if (created.IsNull())
            refuse("Error creating filtercollectionsubscription association", 1);
        if (!context.GetKeepsStoredRecord() && !isTransientSessionBased(destination)) {
            WXNSmrPtr<IWexaObject> stored;
            CopySmrPtr(stored, created);
            try {
                updateRepository(stored);
            } catch (const WexaBaseException& e) {
                repositoryError.reset(new WexaBaseException(e));
            }
        }
    } catch (...) {
        undo(smis, token, handedOff, created, made);
        throw;
    }
    if (repositoryError) {
        const WXNString fullPath = created->getInstanceName()->toFullPathString();
        undo(smis, token, handedOff, created, made);
        log(WexaTraceLog::WEXA_WARNING, STORE_SOURCE,
            WXNString("Deregistered the following instance due to repository error: ") + fullPath);
        throw WexaBaseException(*repositoryError);
    }
    return created;
}

}  // namespace isubp
}  // namespace qumo
