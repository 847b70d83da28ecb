#include "translator/Operation.h"

#include "IQumoClientInfo.h"
#include "IWexaAssociatorNamesOperation.h"
#include "IWexaAssociatorsOperation.h"
#include "IWexaInstanceName.h"
#include "IWexaOperation.h"
#include "IWexaReferenceNamesOperation.h"
#include "IWexaReferencesOperation.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "translator/String.h"
#include "translator/Value.h"

namespace qumo::provider::tirsa::translator::C {

namespace api = com::vantor::pelk::tirsa::api;

namespace {

typedef api::Transaction::Operation Record;

struct Definitions {
    const api::meta::PropertyDef methodName{Operation::methodNameStr, api::Type::TYPE_STRING,
                                            nullptr, nullptr, nullptr, api::Value()};
    const api::meta::PropertyDef objectClass{Operation::objectClassStr, api::Type::TYPE_STRING,
                                             nullptr, nullptr, nullptr, api::Value()};
    const api::meta::PropertyDef requesterIPAddress{Operation::requesterIPAddressStr,
                                                    api::Type::TYPE_STRING, nullptr, nullptr,
                                                    nullptr, api::Value()};
    const api::meta::PropertyDef localIPAddress{Operation::localIPAddressStr,
                                                api::Type::TYPE_STRING, nullptr, nullptr,
                                                nullptr, api::Value()};
    const api::meta::PropertyDef localPort{Operation::localPortStr, api::Type::TYPE_STRING,
                                           nullptr, nullptr, nullptr, api::Value()};
    const api::meta::PropertyDef isPPP{Operation::isPPPStr, api::Type::TYPE_BOOLEAN, nullptr,
                                       nullptr, nullptr, api::Value()};
    const api::meta::PropertyDef isLoopback{Operation::isLoopbackStr, api::Type::TYPE_BOOLEAN,
                                            nullptr, nullptr, nullptr, api::Value()};
    const api::meta::PropertyDef userName{Operation::userNameStr, api::Type::TYPE_STRING,
                                          nullptr, nullptr, nullptr, api::Value()};
    const api::meta::PropertyDef userRoles{
        Operation::userRolesStr,
        static_cast<api::Type::TypeE>(api::Type::TYPE_STRING | api::Type::TYPE_ARRAY), nullptr,
        nullptr, nullptr, api::Value()};
    const api::meta::PropertyDef resultClass{Operation::resultClassStr, api::Type::TYPE_STRING,
                                             nullptr, nullptr, nullptr, api::Value()};
    const api::meta::PropertyDef role{Operation::roleStr, api::Type::TYPE_STRING, nullptr,
                                      nullptr, nullptr, api::Value()};
    const api::meta::PropertyDef resultRole{Operation::resultRoleStr, api::Type::TYPE_STRING,
                                            nullptr, nullptr, nullptr, api::Value()};
    const api::meta::PropertyDef associationClass{Operation::associationClassStr,
                                                  api::Type::TYPE_STRING, nullptr, nullptr,
                                                  nullptr, api::Value()};
    const api::meta::PropertyDef sourceInstance{Operation::sourceInstanceStr,
                                                api::Type::TYPE_STRING, nullptr, nullptr,
                                                nullptr, api::Value()};
};

// Built on first use, once per process.
const Definitions& definitions()
{
    static const Definitions defs;
    return defs;
}

void addText(Record& record, const api::meta::PropertyDef& def, const WXNString& text)
{
    record.add(api::Property(def, api::Value(String::n2f(text), api::Type::TYPE_STRING)));
}

WXNString sourceText(const WXNSmrPtr<IWexaInstanceName>& source)
{
    return source.IsNull() ? WXNString("") : source->toString();
}

template <class Filter>
void addReferenceFilter(Record& record, const Definitions& defs, const Filter& op)
{
    addText(record, defs.resultClass, op.getResultClass());
    addText(record, defs.role, op.getRole());
    addText(record, defs.sourceInstance, sourceText(op.getSourceInstance()));
}

template <class Filter>
void addAssociatorFilter(Record& record, const Definitions& defs, const Filter& op)
{
    addText(record, defs.resultClass, op.getResultClass());
    addText(record, defs.role, op.getRole());
    addText(record, defs.resultRole, op.getResultRole());
    addText(record, defs.associationClass, op.getAssociationClass());
    addText(record, defs.sourceInstance, sourceText(op.getSourceInstance()));
}

}  // namespace

api::Transaction::Argument Operation::n2f(const WXNSmrPtr<WexaTransactionInfo>& info)
{
    const Definitions& defs = definitions();
    Record* made = new Record;
    const api::Transaction::ConstOperationRef recordRef(made);
    Record& record = *made;

    const WXNString method = info->getMethodName();
    addText(record, defs.methodName, method);
    addText(record, defs.objectClass, info->getObjectClass());
    addText(record, defs.requesterIPAddress, info->getIPAddress());
    addText(record, defs.localIPAddress, info->getLocalIPAddress());
    addText(record, defs.localPort, info->getLocalPort());

    const WXNSmrPtr<IWexaOperation> op = info->getOperation();
    IWexaOperation* operation = op.Get();
    if (operation != nullptr) {
        const WXNSmrPtr<IQumoClientInfo> client = operation->getClientInfo();
        if (!client.IsNull()) {
            record.add(api::Property(defs.isPPP, api::Value(client->isPPP(), api::Type::TYPE_BOOLEAN)));
            record.add(api::Property(defs.isLoopback,
                                     api::Value(client->isLoopback(), api::Type::TYPE_BOOLEAN)));
            addText(record, defs.userName, client->getUserName());
            record.add(api::Property(defs.userRoles, Value::n2f(client->getUserRoles())));
        }
    }

    // Exact names only: another spelling is another operation.
    const std::string name = String::n2f(method);
    if (name == referenceNames) {
        if (auto* f = dynamic_cast<IWexaReferenceNamesOperation*>(operation))
            addReferenceFilter(record, defs, *f);
    } else if (name == references) {
        if (auto* f = dynamic_cast<IWexaReferencesOperation*>(operation))
            addReferenceFilter(record, defs, *f);
    } else if (name == associatorNames) {
        if (auto* f = dynamic_cast<IWexaAssociatorNamesOperation*>(operation))
            addAssociatorFilter(record, defs, *f);
    } else if (name == associators) {
        if (auto* f = dynamic_cast<IWexaAssociatorsOperation*>(operation))
            addAssociatorFilter(record, defs, *f);
    }

    return api::Transaction::Argument(
        static_cast<api::Transaction::Flag>(api::Transaction::Flag_CalledByClient |
                                            api::Transaction::Flag_Create),
        recordRef);
}

}  // namespace qumo::provider::tirsa::translator::C
