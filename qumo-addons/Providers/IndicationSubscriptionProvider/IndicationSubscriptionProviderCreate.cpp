// The creation dispatch: a client's CreateInstance and the re-creation of a
// stored object at post-start-up choose their routine by class name.
#include "CollectionAccessRule.h"
#include "IProviderContext.h"
#include "IQumoServer.h"
#include "ISMISSubscriptionManager.h"
#include "ISubContext.h"
#include "IWexaOperation.h"
#include "IndicationSubscriptionProvider.h"
#include "Instance.h"
#include "QumoClientInfo.h"
#include "WexaTransactionInfo.h"

namespace qumo {
namespace isubp {

namespace {

enum Routine { FILTER, COLLECTION, SUBSCRIPTION, COLLECTION_SUBSCRIPTION, MEMBERSHIP, DESTINATION };

struct DispatchRow {
    const char* cimName;
    const char* vendorName;
    Routine routine;
    // Only the server and trusted callers create these.
    bool callerRule;
};

const DispatchRow DISPATCH[] = {
    {"CIM_IndicationFilter", "VANTOR_IndicationFilter", FILTER, false},
    {"CIM_FilterCollection", "VANTOR_FilterCollection", COLLECTION, true},
    {"CIM_IndicationSubscription", "VANTOR_IndicationSubscription", SUBSCRIPTION, false},
    {"CIM_FilterCollectionSubscription", "VANTOR_FilterCollectionSubscription",
     COLLECTION_SUBSCRIPTION, false},
    {"CIM_MemberOfCollection", "VANTOR_MemberOfCollection", MEMBERSHIP, true},
    {"CIM_ListenerDestinationCIMXML", "VANTOR_ListenerDestinationCIMXML", DESTINATION, false},
};

const DispatchRow* rowOf(const WXNString& className)
{
    for (const DispatchRow& row : DISPATCH) {
        if (className.equalsIgnoreCase(WXNString(row.cimName)) ||
            className.equalsIgnoreCase(WXNString(row.vendorName)))
            return &row;
    }
    return nullptr;
}

}  // namespace

WXNInstanceName IndicationSubscriptionProvider::createInstance(WXNString nameSpace,
                                                               WXNObject instance,
                                                               WXNTransaction transaction)
{
    return createInstance(nameSpace, instance, transaction, false);
}

WXNInstanceName IndicationSubscriptionProvider::createInstance(WXNString nameSpace,
                                                               WXNObject instance,
                                                               WXNTransaction transaction,
                                                               bool restore)
{
    ISubContext context;
    context.SetCurrentNameSpace(nameSpace);
    const WXNString className = instance->getClassName();
    const DispatchRow* row = rowOf(className);
    if (row == nullptr)
        refuse(WXNString("Unknown class: ") + className, 5);
    if (row->callerRule && !restore &&
        !callerMayChange(transaction, className, CollectionAccessRule::CreateOperation, true))
        refuse(WXNString("CreateInstance not supported for class ") + className, 7);

    PFInstance created;
    switch (row->routine) {
        case FILTER:
            created = createFilterInstance(context, instance, restore);
            break;
        case COLLECTION:
            created = createFilterCollectionInstance(context, instance, restore);
            break;
        case SUBSCRIPTION:
            created = createSubscriptionInstance(context, instance, restore);
            break;
        case COLLECTION_SUBSCRIPTION:
            created = createFilterCollectionSubscriptionInstance(context, instance, restore);
            break;
        case MEMBERSHIP:
            created = createMemberOfCollectionInstance(context, instance, restore);
            break;
        case DESTINATION:
            created = createDestinationInstance(context, instance, restore);
            keepSessionConnection(transaction, instance, created);
            break;
    }
    return created.IsNull() ? WXNInstanceName() : created->getInstanceName();
}

bool IndicationSubscriptionProvider::callerMayChange(const WXNTransaction& transaction,
                                                     const WXNString& className,
                                                     const char* operation, bool settingApplies)
{
    if (CollectionAccessRule::isServerCall(transaction))
        return true;
    WXNSmrPtr<IProviderContext> providerContext = getProviderContext();
    if (providerContext.IsNull())
        return false;
    return CollectionAccessRule::allows(transaction, className, operation, settingApplies,
                                        providerContext->getQumoServer());
}

void IndicationSubscriptionProvider::keepSessionConnection(const WXNTransaction& transaction,
                                                           const WXNObject& request,
                                                           const PFInstance& destination)
{
    const bool sessionBased = getPropertyAsBoolean(request, "isSessionBased", false);
    const unsigned short persistence = getPropertyAsUint16(request, "PersistenceType", 2);
    if (persistence != 3 || !sessionBased || destination.IsNull() || transaction.IsNull())
        return;
    // A restored destination has no client connection to keep.
    WXNSmrPtr<WexaTransactionInfo> info = transaction->getTransactionInfo();
    if (info.IsNull() || info->getOperation().IsNull())
        return;
    WXNSmrPtr<IQumoClientInfo> clientInfo = info->getOperation()->getClientInfo();
    QumoClientInfo* client = dynamic_cast<QumoClientInfo*>(clientInfo.Get());
    if (client == nullptr || client->getOstr() == nullptr)
        return;
    WXNSmrPtr<qumo::ISMISSubscriptionManager> smis = subscriptionManager();
    client->setPersistentConnection();
    smis->storeConnection(destination->getInstanceName()->toString(), client->getOstr());
}

}  // namespace isubp
}  // namespace qumo
