#include "com/vantor/pelk/tirsa/framework/MultiTransaction.h"

#include <algorithm>

#include "FrameworkLog.h"
#include "com/vantor/pelk/bexl/mt/Thread.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Type.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/framework/OperationFactory.h"

namespace com::vantor::pelk::tirsa::framework {

namespace bl = bexl::log;

const char* const MultiTransaction::CLASS_NAME = "MultiTransaction";

namespace {

typedef api::Transaction Txn;

#define FW_MULTI_MARKER(text) \
    bexl::sys::StackTrack fw_marker_(text, MultiTransaction::CLASS_NAME, NAMESPACE_NAME, __LINE__)

[[noreturn]] void raise(const std::string& text)
{
    throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0, text);
}

}  // namespace

bool TransactionAlreadyStartedInThisThread(const MultiTransaction::TransactionRef& transaction)
{
    return transaction->getState() != Txn::State_Inited
           && transaction->getOwnerThread() == bexl::mt::Thread::threadId();
}

bool hasBooleanQualifier(const api::PropertyDef& propertyDef, const std::string& qualifierName)
{
    const api::Qualifier* qualifier = propertyDef.findQualifier(qualifierName);
    return qualifier != nullptr && qualifier->getValue().getBoolean();
}

MultiTransaction::MultiTransaction(OrderFunction orderFunction)
    : _isStarted(false), _orderFunction(orderFunction)
{
}

MultiTransaction::MultiTransaction(OrderFunction orderFunction, const TransactionRef& first)
    : _isStarted(false), _orderFunction(orderFunction)
{
    if (first)
        add(first);
}

MultiTransaction::~MultiTransaction()
{
    FW_MULTI_MARKER("~MultiTransaction()");
    if (!_isStarted)
        return;
    try {
        endTransactions();
    } catch (...) {
        // A destructor does not throw; the transactions log their own ends.
    }
}

bool MultiTransaction::add(const TransactionRef& transaction)
{
    FW_MULTI_MARKER("add()");
    if (!transaction)
        return false;
    if (_isStarted)
        raise("MultiTransaction::add: cannot add transaction when multitransaction is already "
              "started: "
              + transaction->name());
    if (hasTransactionFromSession(transaction->getSession()))
        return false;
    _transactions.push_back(transaction);
    return true;
}

MultiTransaction::TransactionRef MultiTransaction::hasTransactionFromSession(
    const api::SessionRef& session) const
{
    for (const TransactionRef& held : _transactions)
        if (held->getSession().get() == session.get())
            return held;
    return TransactionRef();
}

void MultiTransaction::start()
{
    FW_MULTI_MARKER("start()");
    sortTransactions();
    startTransactions();
}

void MultiTransaction::end()
{
    endTransactions();
}

void MultiTransaction::sortTransactions()
{
    FW_MULTI_MARKER("sortTransactions()");
    if (_transactions.size() < 2)
        return;
    if (_orderFunction == nullptr)
        throw api::LogicException(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0,
                                  "MultiTransaction::start: no order function");
    std::sort(_transactions.begin(), _transactions.end(), _orderFunction);
}

void MultiTransaction::startTransactions()
{
    FW_MULTI_MARKER("startTransactions()");
    _isStarted = true;
    std::size_t failed = 0;
    bool foundStarted = false;
    for (; failed < _transactions.size(); ++failed) {
        const TransactionRef& transaction = _transactions[failed];
        foundStarted = TransactionAlreadyStartedInThisThread(transaction);
        if (foundStarted || !transaction->start())
            break;
    }
    if (failed == _transactions.size())
        return;
    const TransactionRef failing = _transactions[failed];
    FW_LOG(bl::Severity_ERROR, "startTransactions() - "
                                   << "cannot start " << failing->name()
                                   << ", it's either already started "
                                   << "or the start2 method failed");
    // A transaction someone else started is theirs to end; the failed one
    // and those this group started are ended, newest first.
    std::size_t ending = foundStarted ? failed : failed + 1;
    while (ending > 0) {
        const TransactionRef& transaction = _transactions[--ending];
        if (!transaction->end())
            FW_LOG(bl::Severity_NOTICE, "startTransactions() - "
                                            << "Transaction::end of " << transaction->name()
                                            << " returns false");
    }
    _isStarted = false;
    raise("MultiTransaction::start: cannot start transaction " + failing->name());
}

void MultiTransaction::endTransactions()
{
    FW_MULTI_MARKER("endTransactions()");
    for (auto it = _transactions.rbegin(); it != _transactions.rend(); ++it)
        if (!(*it)->end())
            FW_LOG(bl::Severity_NOTICE, "endTransactions() - "
                                            << "Transaction::end of " << (*it)->name()
                                            << " returns false");
    _isStarted = false;
}

void MultiTransaction::printTransactions(std::ostream& os) const
{
    for (const TransactionRef& transaction : _transactions)
        os << transaction->name() << std::endl;
}

void MultiTransaction::addTransactionsForClass(const api::ClassDef& classDef,
                                               const ConstOperationRef& operation,
                                               const api::SessionRef& enclosingSession)
{
    FW_MULTI_MARKER("addTransactionsForClass()");
    const api::MetaSession::SessionVectorRef sessions = api::MetaSession::getMetaSession().findSessions(
        classDef.getFqName(), api::MetaSession::Filter::Class, api::MetaSession::Flag::None);
    if (sessions.get() == nullptr)
        return;
    for (const api::SessionRef& session : *sessions) {
        if (hasTransactionFromSession(session) || session.get() == enclosingSession.get())
            continue;
        add(session->getTransaction(Txn::Argument(0, Txn::Flag_None, operation)));
    }
}

void MultiTransaction::addTransactionsForAssociationReference(
    const api::ClassDef& assocClass, const std::string& roleName,
    const ConstOperationRef& operation, const api::SessionRef& enclosingSession)
{
    FW_MULTI_MARKER("addTransactionsForAssociationReference()");
    const api::ClassDef* target = assocClass.getProperty(roleName, false).getReferenceClassDef();
    if (target != nullptr)
        addTransactionsForClass(*target, operation, enclosingSession);
}

void MultiTransaction::addTransactionsForAssociationReferences(
    const api::ClassDef& assocClass, const api::SessionRef& enclosingSession)
{
    FW_MULTI_MARKER("addTransactionsForAssociationReferences()");
    CI_AutoPtr_U<api::ConstPropertyDefIterator> properties = assocClass.getProperties(false);
    while (properties->hasNext()) {
        const api::PropertyDef& property = properties->next();
        if (property.getType().getType() != api::Type::TYPE_REFERENCE
            || !hasBooleanQualifier(property, "Vantor_external"))
            continue;
        const api::ClassDef* target = property.getReferenceClassDef();
        if (target == nullptr) {
            FW_LOG(bl::Severity_WARNING, "addTransactionsForAssociationReferences() - "
                                             << "Cannot find the type of external reference "
                                             << property.getName() << " from association "
                                             << assocClass.getFqName());
            continue;
        }
        addTransactionsForClass(*target, OperationFactory::createGetPropertyOperation(*target),
                                enclosingSession);
    }
}

}  // namespace com::vantor::pelk::tirsa::framework
