// com::vantor::pelk::tirsa::framework::AutoTransactionIterator: wraps the
// result of an association or reference query so that, as the caller walks
// it, the session of each instance runs a transaction: one per run of
// instances of the same session, opened after the instance is read and
// ended when the next session's run begins or the iterator is destroyed.
// Without an operation of its own, the first transaction records the
// instance's class and is made for a get-property operation of it, which
// then serves every later transaction as well.
//
// Owned through InstanceIteratorRef; it owns the iterator it wraps. One
// thread uses it at a time.
#ifndef COM_VANTOR_PELK_TIRSA_FRAMEWORK_AUTOTRANSACTIONITERATOR_H
#define COM_VANTOR_PELK_TIRSA_FRAMEWORK_AUTOTRANSACTIONITERATOR_H

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/Transaction.h"

namespace com::vantor::pelk::tirsa::framework {

class AutoTransactionIterator : public api::InstanceIterator {
public:
    static const char* const CLASS_NAME;  // "AutoTransactionIterator"

    typedef api::Session::InstanceIteratorRef InstanceIteratorRef;
    typedef bexl::mem::ConstRcoRef<api::Transaction::Operation> ConstOperationRef;
    typedef api::Transaction::TransactionRef TransactionRef;

    // An iterator that is one already gets the operation and is handed
    // back; any other is wrapped. Never wraps twice.
    static InstanceIteratorRef getAutoTransactionIterator(InstanceIteratorRef iter,
                                                          const ConstOperationRef& operation);

    AutoTransactionIterator(const AutoTransactionIterator&) = delete;
    AutoTransactionIterator& operator=(const AutoTransactionIterator&) = delete;
    // Closes the current transaction, then deletes the wrapped iterator.
    ~AutoTransactionIterator() override;

    // Replaces the operation later transactions are made for; null too.
    void setOperation(const ConstOperationRef& operation);
    bool hasNext() const override;
    api::ConstInstanceRef next() const override;
    api::InstanceRef next() override;

protected:
    // Takes ownership of iter, which must not be empty.
    AutoTransactionIterator(InstanceIteratorRef iter, const ConstOperationRef& operation);
    void startTransaction(const api::SessionRef& session, const api::ClassDef& classDef);
    void closeTransaction();

private:
    api::InstanceRef advance();

    TransactionRef _currentTransaction;
    api::SessionRef _currentSession;
    const api::ClassDef* _currentClassDef;
    bool _isTransactionStarted;
    InstanceIteratorRef _iter;
    ConstOperationRef _operation;
};

}  // namespace com::vantor::pelk::tirsa::framework

#endif
