// com::vantor::pelk::tirsa::framework::MultiTransaction: runs one piece of
// provider work under the object-layer transactions of several sessions at
// once. It holds at most one transaction per session, starts them in the
// order its creator's function gives and, when one cannot be started, ends
// the failed one and those it started itself, newest first, and throws.
// end() ends every transaction, newest first. The collecting operations add
// the transaction of every session that serves a class, never the calling
// (enclosing) session's.
//
// Counted; a started group released without end() is ended by its
// destructor. No lock: one thread uses a group at a time.
#ifndef COM_VANTOR_PELK_TIRSA_FRAMEWORK_MULTITRANSACTION_H
#define COM_VANTOR_PELK_TIRSA_FRAMEWORK_MULTITRANSACTION_H

#include <ostream>
#include <string>
#include <vector>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/Transaction.h"

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
class PropertyDef;
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::framework {

class MultiTransaction : public virtual bexl::mem::RefCntObject {
public:
    static const char* const CLASS_NAME;  // "MultiTransaction"

    typedef api::Transaction::TransactionRef TransactionRef;
    typedef bexl::mem::ConstRcoRef<api::Transaction::Operation> ConstOperationRef;
    // True when the first must be started before the second (a strict weak
    // order). Required: a group without one refuses to start.
    typedef bool (*OrderFunction)(const TransactionRef& first, const TransactionRef& second);

    explicit MultiTransaction(OrderFunction orderFunction);
    MultiTransaction(OrderFunction orderFunction, const TransactionRef& first);
    MultiTransaction(const MultiTransaction&) = delete;
    MultiTransaction& operator=(const MultiTransaction&) = delete;

    // False for a null transaction and for a second one of a session;
    // throws once the group is started.
    bool add(const TransactionRef& transaction);
    // Sorts and starts; on a failure ends what it started and throws
    // "MultiTransaction::start: cannot start transaction <name>".
    void start();
    // Ends every transaction, last first, started here or not.
    void end();
    TransactionRef hasTransactionFromSession(const api::SessionRef& session) const;
    // The transaction, for operation, of every session registered for the
    // class that the group lacks, the enclosing session left out.
    void addTransactionsForClass(const api::ClassDef& classDef, const ConstOperationRef& operation,
                                 const api::SessionRef& enclosingSession);
    // The same for the class of the association's reference property
    // roleName (an unknown role fails in the class definition).
    void addTransactionsForAssociationReference(const api::ClassDef& assocClass,
                                                const std::string& roleName,
                                                const ConstOperationRef& operation,
                                                const api::SessionRef& enclosingSession);
    // The same for every reference property with the qualifier
    // "Vantor_external", each for a get-property operation of its class.
    void addTransactionsForAssociationReferences(const api::ClassDef& assocClass,
                                                 const api::SessionRef& enclosingSession);

protected:
    ~MultiTransaction() override;

    void sortTransactions();
    void startTransactions();
    void endTransactions();
    // Each transaction's name on a line, in the current order.
    void printTransactions(std::ostream& os) const;

private:
    bool _isStarted;
    std::vector<TransactionRef> _transactions;
    OrderFunction _orderFunction;
};

// True when the transaction has left State_Inited and was made by the
// calling thread.
bool TransactionAlreadyStartedInThisThread(const MultiTransaction::TransactionRef& transaction);
// True when the property definition has the qualifier and its value is the
// boolean true; a qualifier of another type fails reading it.
bool hasBooleanQualifier(const api::PropertyDef& propertyDef, const std::string& qualifierName);

}  // namespace com::vantor::pelk::tirsa::framework

#endif
