// The parts of the error translation that carry instances and properties.
#include <memory>
#include <vector>

#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "WXNValSlist.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Transaction.h"
#include "translator/Exception.h"
#include "translator/Instance.h"
#include "translator/Property.h"

namespace qumo::provider::tirsa::translator::C {

namespace api = com::vantor::pelk::tirsa::api;

WexaBaseException::InstanceListPtr Exception::errorInstances(const FException& e)
{
    const api::MultiException* multi = dynamic_cast<const api::MultiException*>(&e);
    if (multi == nullptr)
        return WexaBaseException::InstanceListPtr();
    return Instance::f2n(multi->getInstances());
}

Audit::AuditPropertyLists Audit::f2n(const api::SessionRef& session)
{
    typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > PropertyList;
    AuditPropertyLists lists(new WXNValSlist<WXNSmrPtr<PropertyList> >);
    // Get only: the request's transaction, never a new one.
    const api::Transaction::TransactionRef transaction = session->getTransaction(
        api::Transaction::Argument(static_cast<api::Transaction::Flag>(
            api::Transaction::Flag_Get | api::Transaction::Flag_CalledByClient)));
    if (!transaction)
        return lists;
    const std::unique_ptr<api::Transaction::OperationVector> records(
        transaction->getResponseOperation());
    if (records == nullptr)
        return lists;
    for (const api::Transaction::ConstOperationRef& record : *records) {
        if (!record)
            continue;
        const CI_AutoPtr_U<api::ConstPropertyIterator> all = record->getProperties().getAll();
        lists->append(Property::f2n(*all, api::SessionRef()));
    }
    return lists;
}

}  // namespace qumo::provider::tirsa::translator::C
