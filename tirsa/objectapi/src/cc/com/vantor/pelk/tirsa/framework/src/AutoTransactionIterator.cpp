#include "com/vantor/pelk/tirsa/framework/AutoTransactionIterator.h"

#include "FrameworkLog.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/framework/OperationFactory.h"

namespace com::vantor::pelk::tirsa::framework {

const char* const AutoTransactionIterator::CLASS_NAME = "AutoTransactionIterator";

namespace {
typedef api::Transaction Txn;
}

AutoTransactionIterator::InstanceIteratorRef AutoTransactionIterator::getAutoTransactionIterator(
    InstanceIteratorRef iter, const ConstOperationRef& operation)
{
    if (AutoTransactionIterator* wrapped = dynamic_cast<AutoTransactionIterator*>(iter.get())) {
        wrapped->setOperation(operation);
        return iter;
    }
    return InstanceIteratorRef(new AutoTransactionIterator(iter, operation));
}

AutoTransactionIterator::AutoTransactionIterator(InstanceIteratorRef iter,
                                                 const ConstOperationRef& operation)
    : _currentClassDef(nullptr), _isTransactionStarted(false), _iter(iter), _operation(operation)
{
    FW_ASSERT_TEXT(_iter.get() != nullptr, "NULL != _iter.get()");
}

AutoTransactionIterator::~AutoTransactionIterator()
{
    try {
        closeTransaction();
    } catch (...) {
        // A destructor does not throw; the transaction's own end logs.
    }
}

void AutoTransactionIterator::setOperation(const ConstOperationRef& operation)
{
    _operation = operation;
}

bool AutoTransactionIterator::hasNext() const
{
    return _iter->hasNext();
}

api::InstanceRef AutoTransactionIterator::advance()
{
    bexl::sys::StackTrack marker("next()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    api::InstanceRef instance = _iter->next();
    const api::SessionRef session = instance->getSession();
    const api::ClassDef& cls = instance->getClass();
    const bool other = session.get() != _currentSession.get()
                       || (!_operation && _currentClassDef != nullptr && cls != *_currentClassDef);
    if (other)
        startTransaction(session, cls);
    return instance;
}

api::ConstInstanceRef AutoTransactionIterator::next() const
{
    return const_cast<AutoTransactionIterator*>(this)->advance();
}

api::InstanceRef AutoTransactionIterator::next()
{
    return advance();
}

void AutoTransactionIterator::startTransaction(const api::SessionRef& session,
                                               const api::ClassDef& classDef)
{
    bexl::sys::StackTrack marker("startTransaction()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (_currentTransaction)
        closeTransaction();
    _currentSession = session;
    if (!_operation) {
        _currentClassDef = &classDef;
        _operation = OperationFactory::createGetPropertyOperation(classDef);
    }
    _currentTransaction = session->getTransaction(Txn::Argument(0, Txn::Flag_None, _operation));
    if (_currentTransaction && _currentTransaction->getState() == Txn::State_Inited) {
        _currentTransaction->start();
        _isTransactionStarted = true;
    }
}

void AutoTransactionIterator::closeTransaction()
{
    bexl::sys::StackTrack marker("closeTransaction()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (_currentTransaction) {
        // Cleared at every close, so that a transaction ended elsewhere does
        // not make the next one count as started here.
        const bool started = _isTransactionStarted;
        _isTransactionStarted = false;
        if (started && _currentTransaction->getState() == Txn::State_Started)
            _currentTransaction->end();
        _currentTransaction = TransactionRef();
    }
    _currentSession = api::SessionRef();
    _currentClassDef = nullptr;
}

}  // namespace com::vantor::pelk::tirsa::framework
