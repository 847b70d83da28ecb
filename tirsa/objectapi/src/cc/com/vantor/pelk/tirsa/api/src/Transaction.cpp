#include "com/vantor/pelk/tirsa/api/Transaction.h"

#include "ApiLog.h"
#include "com/vantor/pelk/bexl/mt/CriticalSection.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/mt/Thread.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/NamespaceNames.h"

namespace com::vantor::pelk::tirsa::api {

namespace bl = bexl::log;
using bexl::mt::CriticalSection;
using bexl::type::Context;
using bexl::type::ContainerContext;

typedef bexl::mt::MutexHolder<CriticalSection> Holder;

const char* const Transaction::CLASS_NAME = "Transaction";
const char* const Transaction::Operation::CLASS_NAME = "Operation";
const uint32_t Transaction::KEY = Transaction::ContextManager::allocateKey();

namespace {

// Holds the transaction's lock, when it has one, for a scope.
class SyncHold {
public:
    explicit SyncHold(const std::unique_ptr<CriticalSection>& sync)
        : holder(sync ? Holder(sync->acquire()) : Holder())
    {
    }

private:
    Holder holder;
};

[[noreturn]] void failed(const std::string& text)
{
    throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_FAILED, 0, 0, text);
}

}  // namespace

// ---- Argument

Transaction::Argument::Argument() : key(0), flag(Flag_None) {}

Transaction::Argument::Argument(Flag f) : key(0), flag(f) {}

Transaction::Argument::Argument(uint32_t k, Flag f) : key(k), flag(f) {}

Transaction::Argument::Argument(const ConstOperationRef& op)
    : key(0), flag(Flag_None), requestOperation(op)
{
}

Transaction::Argument::Argument(Flag f, const ConstOperationRef& op)
    : key(0), flag(f), requestOperation(op)
{
}

Transaction::Argument::Argument(uint32_t k, Flag f, const ConstOperationRef& op)
    : key(k), flag(f), requestOperation(op)
{
}

Transaction::Argument::Argument(const Argument& other)
    : key(other.key), flag(other.flag), requestOperation(other.requestOperation)
{
}

Transaction::Argument& Transaction::Argument::operator=(const Argument& other)
{
    key = other.key;
    flag = other.flag;
    requestOperation = other.requestOperation;
    return *this;
}

Transaction::Argument::~Argument() {}

Transaction::Argument& Transaction::Argument::setKey(uint32_t k)
{
    key = k;
    return *this;
}

Transaction::Argument& Transaction::Argument::setFlag(Flag f)
{
    flag = f;
    return *this;
}

Transaction::Argument& Transaction::Argument::setFlag(unsigned int f)
{
    flag = Flag(f);
    return *this;
}

Transaction::Argument& Transaction::Argument::setRequestOperation(const ConstOperationRef& op)
{
    requestOperation = op;
    return *this;
}

// ---- Operation

Transaction::Operation::Operation() {}

Transaction::Operation::Operation(const PropertySet& props) : properties(props) {}

Transaction::Operation::~Operation() {}

bool Transaction::Operation::add(const Property& property)
{
    if (properties.contains(property.getName()))
        return false;
    properties.add(property);
    return true;
}

// ---- ContextManager

uint32_t Transaction::ContextManager::allocateKey()
{
    return Context::allocateKey(Context::ATTR_SHARE);
}

bexl::mem::RcoRef<ContainerContext> Transaction::ContextManager::current()
{
    return ContainerContext::current();
}

Transaction::TransactionRef Transaction::ContextManager::get(uint32_t key)
{
    const bexl::mem::RcoRef<ContainerContext> container = current();
    if (!container)
        return TransactionRef();
    const ContainerContext::ContentRef& found = container->find(key);
    if (!found)
        return TransactionRef();
    Transaction* t = dynamic_cast<Transaction*>(found.get());
    if (t == nullptr)
        throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_LOGICAL, 0, 0,
                             "The object found with key " + std::to_string(key) +
                                 " is not of type " + CLASS_NAME);
    return TransactionRef(t);
}

// The displaced transaction is taken out as it stands, so each level of
// nesting keeps its own predecessor.
bool Transaction::ContextManager::set(const TransactionRef& t)
{
    const bexl::mem::RcoRef<ContainerContext> container = current();
    if (!t || !container)
        return false;
    const uint32_t k = t->key();
    const ContainerContext::ContentRef displaced = container->remove(k);
    t->swappedTransaction = TransactionRef(dynamic_cast<Transaction*>(displaced.get()));
    return container->add(ContainerContext::ContentRef(t.get()), k);
}

Transaction::TransactionRef Transaction::ContextManager::remove(uint32_t key)
{
    const bexl::mem::RcoRef<ContainerContext> container = current();
    if (!container)
        return TransactionRef();
    const ContainerContext::ContentRef removed = container->remove(key);
    TransactionRef t(dynamic_cast<Transaction*>(removed.get()));
    if (t && t->swappedTransaction) {
        const TransactionRef back = t->swappedTransaction;
        t->swappedTransaction = TransactionRef();
        container->add(ContainerContext::ContentRef(back.get()), key);
    }
    return t;
}

uint32_t Transaction::ContextManager::key() const
{
    return txn.key();
}

bool Transaction::ContextManager::allowed(const char* what) const
{
    logTo(apiModule(), bl::Severity_TRACE, __FILE__, __LINE__, [&](std::ostream& os) {
        os << what << " transaction. name=" << txn.name() << " key=" << txn.key();
    });
    if ((txn.getFlag() & Flag_NoContext) == 0)
        return true;
    if ((txn.getFlag() & Flag_Throw) != 0)
        failed("Illegal context access in transaction \"" + txn.name() + "\"");
    return false;
}

Transaction::TransactionRef Transaction::ContextManager::get() const
{
    if (!allowed("Getting"))
        return TransactionRef();
    return get(key());
}

bool Transaction::ContextManager::set()
{
    if (!allowed("Setting"))
        return false;
    return set(TransactionRef(&txn));
}

Transaction::TransactionRef Transaction::ContextManager::remove()
{
    if (!allowed("Removing"))
        return TransactionRef();
    return remove(key());
}

// ---- ErrorManager

Transaction::ErrorManager::ErrorManager(Transaction& owner)
    : txn(owner), sync(owner.sync), instances(new MultiException)
{
}

Transaction::ErrorManager::~ErrorManager() {}

Transaction::ErrorManager& Transaction::ErrorManager::set(ErrorFamily family,
                                                          const std::string& description)
{
    SyncHold hold(sync);
    const int f = static_cast<int>(family);
    instances->set(f < 1 || f > 19 ? ERROR_FAMILY_FAILED : family, description);
    return *this;
}

bool Transaction::ErrorManager::isCalledByClient() const
{
    return (txn.getFlag() & Flag_CalledByClient) != 0;
}

Transaction::ErrorManager& Transaction::ErrorManager::add(
    const MultiException::InstanceRef& instance)
{
    SyncHold hold(sync);
    instances->addInstance(instance);
    return *this;
}

Transaction::ErrorManager& Transaction::ErrorManager::add(
    const MultiException::InstanceVector& more)
{
    SyncHold hold(sync);
    instances->addInstances(more);
    return *this;
}

bool Transaction::ErrorManager::add(uint32_t key)
{
    if (key == txn.key())
        return false;
    SyncHold hold(sync);
    if (!instances->hasInstances())
        return true;
    const TransactionRef other = ContextManager::get(key);
    if (!other)
        return false;
    other->errorManager().add(instances->getInstances());
    instances->clear();
    return true;
}

Transaction::ErrorManager& Transaction::ErrorManager::clear()
{
    SyncHold hold(sync);
    instances->clear();
    return *this;
}

void Transaction::ErrorManager::raise(bool clear_first)
{
    std::unique_ptr<MultiException> thrown;
    {
        SyncHold hold(sync);
        thrown.reset(new MultiException(*instances));
        if (clear_first)
            instances->clear();
    }
    thrown->raise();
    throw *thrown;  // an override of raise that returned
}

MultiException::InstanceVector Transaction::ErrorManager::get()
{
    SyncHold hold(sync);
    return instances->getInstances();
}

MultiException::InstanceVector Transaction::ErrorManager::get() const
{
    return const_cast<ErrorManager*>(this)->get();
}

// ---- Auto

Transaction::Auto::Auto(Transaction* transaction) : txn(transaction), started(false)
{
    start();
}

Transaction::Auto::Auto(const TransactionRef& transaction) : txn(transaction), started(false)
{
    start();
}

Transaction::Auto::~Auto()
{
    try {
        end();
    } catch (...) {
        // A failing end step is the transaction's to report: it ran with
        // Flag_Throw, and a destructor cannot pass it on.
    }
}

bool Transaction::Auto::start()
{
    if (started || !txn || txn->getState() != State_Inited)
        return false;
    txn->start();
    started = true;
    return true;
}

bool Transaction::Auto::end()
{
    if (!txn || !started)
        return true;
    if (txn->getState() != State_Started)
        return false;
    started = false;
    return txn->end();
}

// ---- Transaction

Transaction::Transaction(const SessionRef& ses, const Argument& arg)
    : state(State_Inited),
      session(ses),
      threadID(bexl::mt::Thread::threadId()),
      argument(arg),
      ctx(*this),
      eManager(nullptr)
{
    if (!ses)
        throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0, 0,
                        "Unable to operate on nil Session reference.");
    const int f = static_cast<int>(arg.getFlag());
    if (f < 0 || f >= Flag_Max)
        throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0, 0,
                        "Invalid flag");
    if ((f & Flag_NoSharedThread) != 0)
        sync.reset(new CriticalSection(true));
}

Transaction::~Transaction()
{
    delete eManager.load();
}

uint32_t Transaction::key() const
{
    return KEY;
}

Transaction::Flag Transaction::getFlag() const
{
    return argument.getFlag();
}

Transaction::State Transaction::getState() const
{
    return state.load();
}

bool Transaction::isStateActive() const
{
    return state.load() != State_Inited;
}

const Transaction::ConstOperationRef& Transaction::getRequestOperation() const
{
    return argument.getRequestOperation();
}

void Transaction::addResponseOperation(const ConstOperationRef& op)
{
    SyncHold hold(sync);
    responseOperation.push_back(op);
}

Transaction::OperationVector* Transaction::getResponseOperation() const
{
    SyncHold hold(sync);
    return new OperationVector(responseOperation);
}

bool Transaction::hasErrorManager() const
{
    return eManager.load() != nullptr;
}

Transaction::ErrorManager& Transaction::errorManager()
{
    ErrorManager* made = eManager.load(std::memory_order_acquire);
    if (made != nullptr)
        return *made;
    SyncHold hold(sync);
    made = eManager.load(std::memory_order_acquire);
    if (made == nullptr) {
        made = new ErrorManager(*this);
        eManager.store(made, std::memory_order_release);
    }
    return *made;
}

void Transaction::unexpectedState(const char* method, State expected)
{
    if ((getFlag() & Flag_NoStateCheck) != 0)
        return;
    const std::string text = std::string("Transaction is in unexpected state for method ") +
                             method + " in transaction \"" + name() + "\". current=" +
                             std::to_string(static_cast<int>(state.load())) +
                             " expected=" + std::to_string(static_cast<int>(expected));
    logTo(apiModule(), bl::Severity_ERROR, __FILE__, __LINE__,
          [&](std::ostream& os) { os << text; });
    if ((getFlag() & Flag_Throw) != 0)
        failed(text);
}

bool Transaction::start()
{
    bexl::sys::StackTrack mark("start()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    SyncHold hold(sync);
    const State now = state.load();
    if (now == State_Starting)
        return false;
    if (now != State_Inited) {
        unexpectedState("start()", State_Inited);
        return false;
    }
    const bool in_context = (getFlag() & Flag_NoContext) == 0;
    if (in_context)
        ctx.set();
    state = State_Starting;
    logTo(apiModule(), bl::Severity_TRACE, __FILE__, __LINE__,
          [](std::ostream& os) { os << "Calling start2()"; });
    try {
        start2();
    } catch (...) {
        if (in_context)
            ctx.remove();
        state = State_Ended;
        if ((getFlag() & Flag_Throw) != 0)
            throw;
        return false;
    }
    state = State_Started;
    return true;
}

bool Transaction::end()
{
    bexl::sys::StackTrack mark("end()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    SyncHold hold(sync);
    const State now = state.load();
    if (now == State_Ending)
        return false;
    if (now != State_Started) {
        unexpectedState("end()", State_Started);
        return false;
    }
    const bool in_context = (getFlag() & Flag_NoContext) == 0;
    state = State_Ending;
    logTo(apiModule(), bl::Severity_TRACE, __FILE__, __LINE__,
          [](std::ostream& os) { os << "Calling end2()"; });
    try {
        end2();
    } catch (...) {
        state = State_Ended;
        if (in_context)
            ctx.remove();
        if ((getFlag() & Flag_Throw) != 0)
            throw;
        return false;
    }
    if (in_context)
        ctx.remove();
    state = State_Ended;
    return true;
}

}  // namespace com::vantor::pelk::tirsa::api
