#include "IntrinsicMethodTable.h"

#include "AssociatorNamesOperation.h"
#include "AssociatorsOperation.h"
#include "CloseEnumerationOperation.h"
#include "CreateInstanceOperation.h"
#include "DeleteInstanceOperation.h"
#include "EnumerateClassNamesOperation.h"
#include "EnumerateClassesOperation.h"
#include "EnumerateInstanceNamesOperation.h"
#include "EnumerateInstancesOperation.h"
#include "EnumerateQualifiersOperation.h"
#include "ExecQueryOperation.h"
#include "GetClassOperation.h"
#include "GetInstanceOperation.h"
#include "GetPropertyOperation.h"
#include "GetQualifierOperation.h"
#include "InvokeMethodOperation.h"
#include "ModifyInstanceOperation.h"
#include "OpenAssociatorInstancePathsOperation.h"
#include "OpenAssociatorInstancesOperation.h"
#include "OpenEnumerateInstancePathsOperation.h"
#include "OpenEnumerateInstancesOperation.h"
#include "OpenQueryInstancesOperation.h"
#include "OpenReferenceInstancePathsOperation.h"
#include "OpenReferenceInstancesOperation.h"
#include "PullInstancePathsOperation.h"
#include "PullInstancesOperation.h"
#include "PullInstancesWithPathOperation.h"
#include "ReferenceNamesOperation.h"
#include "ReferencesOperation.h"
#include "SetPropertyOperation.h"

namespace cimxmlpa {

namespace {

template <class Operation>
WexaOperationBase* make(IWexaOperationHandlerContext* context, WXNSmrPtr<WXNCIMMethodCall>& call,
                        const IntrinsicMethodTable::TokenPtr& token)
{
    return new Operation(context, call, token);
}

const IntrinsicMethodTable::Row ROWS[] = {
    {"GetInstance", &make<GetInstanceOperation>},
    {"AssociatorNames", &make<AssociatorNamesOperation>},
    {"ReferenceNames", &make<ReferenceNamesOperation>},
    {"EnumerateInstances", &make<EnumerateInstancesOperation>},
    {"EnumerateClassNames", &make<EnumerateClassNamesOperation>},
    {"EnumerateInstanceNames", &make<EnumerateInstanceNamesOperation>},
    {"CreateInstance", &make<CreateInstanceOperation>},
    {"ModifyInstance", &make<ModifyInstanceOperation>},
    {"DeleteInstance", &make<DeleteInstanceOperation>},
    {"GetProperty", &make<GetPropertyOperation>},
    {"SetProperty", &make<SetPropertyOperation>},
    {"Associators", &make<AssociatorsOperation>},
    {"References", &make<ReferencesOperation>},
    {"GetClass", &make<GetClassOperation>},
    {"EnumerateClasses", &make<EnumerateClassesOperation>},
    {"GetQualifier", &make<GetQualifierOperation>},
    {"EnumerateQualifiers", &make<EnumerateQualifiersOperation>},
    {"OpenEnumerateInstances", &make<OpenEnumerateInstancesOperation>},
    {"CloseEnumeration", &make<CloseEnumerationOperation>},
    {"PullInstancesWithPath", &make<PullInstancesWithPathOperation>},
    {"OpenEnumerateInstancePaths", &make<OpenEnumerateInstancePathsOperation>},
    {"OpenReferenceInstances", &make<OpenReferenceInstancesOperation>},
    {"OpenAssociatorInstances", &make<OpenAssociatorInstancesOperation>},
    {"OpenReferenceInstancePaths", &make<OpenReferenceInstancePathsOperation>},
    {"OpenAssociatorInstancePaths", &make<OpenAssociatorInstancePathsOperation>},
    {"PullInstancePaths", &make<PullInstancePathsOperation>},
    {"ExecQuery", &make<ExecQueryOperation>},
    {"OpenQueryInstances", &make<OpenQueryInstancesOperation>},
    {"PullInstances", &make<PullInstancesOperation>},
};

const size_t ROW_COUNT = sizeof ROWS / sizeof ROWS[0];

}  // namespace

const IntrinsicMethodTable::Row* IntrinsicMethodTable::find(const WXNString& methodName)
{
    for (const Row& row : ROWS) {
        if (methodName.equalsIgnoreCase(row.methodName))
            return &row;
    }
    return nullptr;
}

IntrinsicMethodTable::Factory IntrinsicMethodTable::extrinsic()
{
    return &make<InvokeMethodOperation>;
}

size_t IntrinsicMethodTable::size()
{
    return ROW_COUNT;
}

const IntrinsicMethodTable::Row& IntrinsicMethodTable::at(size_t index)
{
    return ROWS[index];
}

}  // namespace cimxmlpa
