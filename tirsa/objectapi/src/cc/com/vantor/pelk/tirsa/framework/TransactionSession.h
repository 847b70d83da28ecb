// com::vantor::pelk::tirsa::framework::TransactionSession: the framework's
// session base that runs each instance operation inside the session's own
// object-layer transaction. For every operation it describes the operation
// (OperationFactory), asks getTransaction for a transaction for it, starts
// that transaction when it is new, performs the object layer's ordinary
// behaviour and ends the transaction again. Association and reference
// queries of a client are handed back wrapped in an AutoTransactionIterator,
// which opens one transaction per run of instances of one session.
//
// A session whose getTransaction gives no transaction behaves exactly as
// the object layer's base session. No lock is taken here; any thread may
// call, each call obtaining its transaction afresh.
#ifndef COM_VANTOR_PELK_TIRSA_FRAMEWORK_TRANSACTIONSESSION_H
#define COM_VANTOR_PELK_TIRSA_FRAMEWORK_TRANSACTIONSESSION_H

#include <string>

#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/base/StaticClassDefSession.h"

namespace com::vantor::pelk::tirsa::framework {

class TransactionSession : public api::base::StaticClassDefSession {
public:
    static const char* const CLASS_NAME;  // "TransactionSession"

    TransactionSession(const TransactionSession&) = delete;
    TransactionSession& operator=(const TransactionSession&) = delete;

    InstanceIteratorRef getAssociators(const api::ConstInstanceRef& instance,
                                       const api::ClassDef& assocClass,
                                       const api::ClassDef& resultClass,
                                       const std::string& roleName,
                                       const std::string& resultRoleName,
                                       const api::PropertySet& constraints) const override;
    api::InstanceRef findInstance(const std::string& name,
                                  const api::PropertySet& constraints) const override;
    api::InstanceRef createInstance(const std::string& name,
                                    const api::PropertySet& constraints) override;
    api::InstanceRef createInstance(const api::ClassDef& classDef,
                                    const api::PropertySet& properties,
                                    const api::PropertySet& constraints) override;
    void deleteInstance(const std::string& name) override;
    // The transaction ends before the caller walks the iterator.
    InstanceIteratorRef getInstances(const api::ClassDef& classDef,
                                     const api::PropertySet& constraints) const override;
    InstanceIteratorRef getReferences(const api::ConstInstanceRef& instance,
                                      const api::ClassDef& remoteClass,
                                      const api::ClassDef& resultClass,
                                      const std::string& roleName,
                                      const api::PropertySet& constraints) const override;

protected:
    TransactionSession(const std::string& instName, const std::string& sessionId,
                       const bexl::io::Properties& configData, const std::string& persistPath);
    ~TransactionSession() override;

private:
    bool calledByClient() const;
};

}  // namespace com::vantor::pelk::tirsa::framework

#endif
