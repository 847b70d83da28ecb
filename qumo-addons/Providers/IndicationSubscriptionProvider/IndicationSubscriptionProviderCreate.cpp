// The creation dispatch: a client's CreateInstance and the re-creation of a
// stored object at post-start-up choose their routine by class name.
#include "CollectionAccessRule.h"
#include "IProviderContext.h"
#include "IQumoServer.h"
#include "ISubContext.h"
#include "IndicationSubscriptionProvider.h"
#include "Instance.h"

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
    return createInstance(nameSpace, instance, transaction, restore, false);
}

WXNInstanceName IndicationSubscriptionProvider::createInstance(WXNString nameSpace, WXNObject instance,
                                                               WXNTransaction transaction, bool restore,
                                                               bool keepsStoredRecord)
{
    ISubContext context;
    context.SetKeepsStoredRecord(restore && keepsStoredRecord);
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
            // A session-based destination is answered and ended like any
            // other: its exports go over connections of their own.
            created = createDestinationInstance(context, instance, restore);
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

}  // namespace isubp
}  // namespace qumo
