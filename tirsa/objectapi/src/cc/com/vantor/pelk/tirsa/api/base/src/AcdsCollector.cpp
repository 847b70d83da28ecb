// The enumeration operations of AnyClassDefSession and the collection tasks
// that run them on the session's worker pool.
#include "com/vantor/pelk/tirsa/api/base/AcdsCollector.h"

#include <exception>
#include <typeinfo>

#include "com/vantor/pelk/bexl/log/Header.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/mt/ThreadPool.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/type/ContextScope.h"
#include "com/vantor/pelk/bexl/type/Raiseable.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/InstanceConstraints.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/Transaction.h"
#include "com/vantor/pelk/tirsa/api/base/AnyClassDefSession.h"
#include "com/vantor/pelk/tirsa/api/base/CollectorContext.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"
#include "com/vantor/pelk/tirsa/api/base/NamespaceNames.h"
#include "com/vantor/pelk/tirsa/api/base/src/Internal.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"

namespace com::vantor::pelk::tirsa::api::base {

using bexl::sys::StackTrack;

const char* const AcdsCollectorTask::CLASS_NAME = "AcdsCollectorTask";
const char* const AcdsInstanceCollectorTask::CLASS_NAME = "AcdsInstanceCollectorTask";
const char* const AcdsReferenceCollectorTask::CLASS_NAME = "AcdsReferenceCollectorTask";
const char* const AcdsAssociatorCollectorTask::CLASS_NAME = "AcdsAssociatorCollectorTask";
const char* const AcdsAsyncCollector::CLASS_NAME = "AcdsAsyncCollector";
const char* const AcdsAsyncIterator::CLASS_NAME = "AcdsAsyncIterator";

namespace {

const unsigned int NO_LIMIT = 0xFFFFFFFFu;
const uint32_t CANCELLED = 0x80000000u;

[[noreturn]] void throwCollectionFailure(uint32_t location, const char* detail)
{
    throw Exception(0, ERROR_CLASS_RESOURCE_UNAVAILABLE, ERROR_FAMILY_FAILED, 0, location, detail);
}

// The outermost collection of a context marks it for the length of the
// operation; the mark is shared with the tasks started beneath it.
class CollectionScope {
public:
    CollectionScope()
        : scope(&CollectorContext::opCreate, &bexl::type::ContextScope::opRemove,
                CollectorContext::KEY, 0, bexl::type::ContainerContext::current())
    {
    }
    bool outermost() const { return scope.active(); }

private:
    bexl::type::ContextScope scope;
};

// Hands each instance on to out as the producers add it. A failure of
// out's add is kept, and thrown once they are done, so that they run to
// their end as they would have before an iterator was read; nothing is
// handed on after it.
class HandedOn : public api::InstanceCollector {
public:
    explicit HandedOn(api::InstanceCollector& out) : out(out) {}
    bool add(const InstanceRef& instance) override
    {
        if (failed)
            return true;
        try {
            out.add(instance);
        } catch (...) {
            failed = std::current_exception();
        }
        return true;
    }
    void rethrow() const
    {
        if (failed)
            std::rethrow_exception(failed);
    }

private:
    api::InstanceCollector& out;
    std::exception_ptr failed;
};

// Records on a provider instance whether its traversal wants populated
// instances.
void recordAssurePopulated(const api::ConstInstanceRef& source,
                           const api::PropertySet& constraints)
{
    if (!source)
        return;
    InstanceOps* ops = dynamic_cast<InstanceOps*>(const_cast<api::Instance*>(source.get()));
    if (ops == nullptr)
        return;
    const api::PropertyDef& assure = InstanceConstraints::getAssurePopulated();
    api::PropertySet stored = ops->getConstraints();
    const api::Property* asked = constraints.find(assure.getName());
    const bool wish = asked != nullptr && asked->getValue().isAssigned()
                      && asked->getValue().getBoolean();
    api::Property* held = stored.find(assure.getName());
    if (wish) {
        if (held == nullptr) {
            stored.add(api::Property(assure, Value(true, Type::TYPE_BOOLEAN)));
        } else if (held->getValue().isAssigned() && held->getValue().getType().getType()
                                                        == Type::TYPE_BOOLEAN
                   && held->getValue().getBoolean()) {
            return;
        } else {
            *held = Value(true, Type::TYPE_BOOLEAN);
        }
    } else {
        if (held == nullptr)
            return;
        stored.remove(assure.getName());
    }
    ops->setConstraints(stored);
}

// The other provider sessions of the registry, for the synchronous way.
template <class F>
void forOtherSessions(const AnyClassDefSession& self, F f)
{
    MetaSession::SessionVectorRef all =
        MetaSession::getMetaSession().findSessions(std::string(), MetaSession::Filter::None,
                                                   MetaSession::Flag::None);
    if (all.get() == nullptr)
        return;
    for (const SessionRef& other : *all) {
        if (other.get() == &self)
            continue;
        const AnyClassDefSession* provider = dynamic_cast<const AnyClassDefSession*>(other.get());
        if (provider == nullptr)
            throw std::bad_cast();
        f(*provider);
    }
}

}  // namespace

// ---- the choice and the session's operations

bool AnyClassDefSession::chooseAsync(const api::ClassDef* const* list, std::size_t count) const
{
    for (std::size_t i = 0; i < count; ++i) {
        const api::ClassDef& cd = *list[i];
        if ((cd.classFlags() & CLS_ASYNC_COLLECTION) != 0)
            continue;
        load(LOADED_CLASSES);
        const std::shared_ptr<const ClassMap> map = classMap();
        const auto found = map->find(cd.getFqName());
        if (found == map->end())
            throwClassNotFound(cd.getFqName());
        if ((found->second.childflags & CLS_ASYNC_COLLECTION) == 0)
            return false;
    }
    return true;
}

void AnyClassDefSession::traceCollection(const api::ClassDef& cd, bool async) const
{
    bexl::log::Module& module = ::com_vantor_pelk_bexl_log_module;
    if (!module.isSeveritySatisfied(bexl::log::Severity_TRACE))
        return;
    bexl::log::Header record(bexl::log::Severity_TRACE, __FILE__, __LINE__);
    record.os() << "Collecting " << cd.getFqName() << " "
                << (async ? "asynchronously" : "synchronously") << ".";
    module += record;
}

void AnyClassDefSession::endClientTransaction() const
{
    Transaction::ContextManager::TransactionRef txn =
        getTransaction(Transaction::Argument(Transaction::Flag_Get));
    if (txn && (txn->getFlag() & Transaction::Flag_CalledByClient) != 0)
        txn->end();
}

Session::InstanceIteratorRef AnyClassDefSession::startTask(AcdsCollectorTask* task) const
{
    bexl::mem::RcoRef<AcdsCollectorTask> hold(task);
    InstanceIteratorRef result(new AcdsAsyncIterator(*task));
    workers->add(task, true, true, nullptr);
    return result;
}

Session::InstanceIteratorRef AnyClassDefSession::getInstances(
    const api::ClassDef& type, const api::PropertySet& constraints) const
{
    return instancesOf(nullptr, type, constraints);
}

void AnyClassDefSession::getInstances(api::InstanceCollector& out, const api::ClassDef& type,
                                      const api::PropertySet& constraints) const
{
    if (!collectionStreams()) {
        for (InstanceIteratorRef it = getInstances(type, constraints); it->hasNext();)
            out.add(it->next());
        return;
    }
    HandedOn on(out);
    InstanceIteratorRef rest = instancesOf(&on, type, constraints);
    on.rethrow();
    // Asynchronous: read after the collection's scope, as getInstances' caller would.
    if (rest.get() != nullptr)
        while (rest->hasNext())
            out.add(rest->next());
}

bool AnyClassDefSession::collectionStreams() const
{
    return false;
}

Session::InstanceIteratorRef AnyClassDefSession::instancesOf(
    api::InstanceCollector* out, const api::ClassDef& type, const api::PropertySet& constraints) const
{
    StackTrack mark("getInstances()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    CollectionScope scope;
    const api::ClassDef* tested[] = {&type};
    const bool async = asyncCollection && scope.outermost() && chooseAsync(tested, 1);
    traceCollection(type, async);
    if (async)
        return startTask(new AcdsInstanceCollectorTask(*this, type, constraints));
    if (out != nullptr) {
        collectInstances(*out, type, constraints);
        return InstanceIteratorRef();
    }
    meta::InstanceVectorCollectorIterator* iterator = new meta::InstanceVectorCollectorIterator;
    InstanceIteratorRef result(iterator);
    collectInstances(iterator->getCollector(), type, constraints);
    iterator->setBegin();
    return result;
}

Session::InstanceIteratorRef AnyClassDefSession::getReferences(
    const api::ConstInstanceRef& instance, const api::ClassDef& remoteClass,
    const api::ClassDef& resultClass, const std::string& roleName,
    const api::PropertySet& constraints) const
{
    StackTrack mark("getReferences()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    recordAssurePopulated(instance, constraints);
    CollectionScope scope;
    const api::ClassDef* tested[] = {&remoteClass, &resultClass};
    const bool async = asyncCollection && scope.outermost() && chooseAsync(tested, 2);
    traceCollection(resultClass, async);
    if (async)
        return startTask(new AcdsReferenceCollectorTask(*this, instance, remoteClass, resultClass,
                                                        roleName, constraints));
    meta::InstanceVectorCollectorIterator* iterator = new meta::InstanceVectorCollectorIterator;
    InstanceIteratorRef result(iterator);
    api::InstanceCollector& out = iterator->getCollector();
    collectReferences(out, instance, remoteClass, resultClass, roleName, constraints);
    endClientTransaction();
    forOtherSessions(*this, [&](const AnyClassDefSession& other) {
        other.collectReferences(out, instance, remoteClass, resultClass, roleName, constraints);
    });
    iterator->setBegin();
    return result;
}

Session::InstanceIteratorRef AnyClassDefSession::getAssociators(
    const api::ConstInstanceRef& instance, const api::ClassDef& assocClass,
    const api::ClassDef& resultClass, const std::string& roleName,
    const std::string& resultRoleName, const api::PropertySet& constraints) const
{
    StackTrack mark("getAssociators()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    recordAssurePopulated(instance, constraints);
    CollectionScope scope;
    const api::ClassDef* tested[] = {&assocClass, &resultClass};
    const bool async = asyncCollection && scope.outermost() && chooseAsync(tested, 2);
    traceCollection(resultClass, async);
    if (async) {
        endClientTransaction();
        return startTask(new AcdsAssociatorCollectorTask(*this, instance, assocClass, resultClass,
                                                         roleName, resultRoleName, constraints));
    }
    meta::InstanceVectorCollectorIterator* iterator = new meta::InstanceVectorCollectorIterator;
    InstanceIteratorRef result(iterator);
    api::InstanceCollector& out = iterator->getCollector();
    collectAssociators(out, instance, assocClass, resultClass, roleName, resultRoleName,
                       constraints);
    endClientTransaction();
    forOtherSessions(*this, [&](const AnyClassDefSession& other) {
        other.collectAssociators(out, instance, assocClass, resultClass, roleName, resultRoleName,
                                 constraints);
    });
    iterator->setBegin();
    return result;
}

// ---- tasks

AcdsCollectorTask::QueueElem::~QueueElem() {}

AcdsCollectorTask::AcdsCollectorTask(const AnyClassDefSession& session,
                                     const api::PropertySet& constraints)
    : bexl::mt::Task(nullptr, CLASS_NAME), sess(session), cons(constraints), reads(ReadToken::current()),
      queue(QUEUE_CAPACITY), error(nullptr), status(status_INITED)
{
    sess.acquireRef();
}

AcdsCollectorTask::~AcdsCollectorTask() noexcept
{
    sess.releaseRef(std::nothrow);
    delete error.exchange(nullptr);
}

void AcdsCollectorTask::run()
{
    markWorkerPool(sess.workers.get());
    const ReadToken::Entered asTheCaller(reads);
    try {
        AcdsAsyncCollector collector(*this);
        invoke(collector, sess, cons);
        status.store(status_FILLED, std::memory_order_release);
        queue.complete();
        return;
    } catch (const std::exception& e) {
        error.store(cloneError(e), std::memory_order_release);
    } catch (...) {
        error.store(new LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_FAILED, 0, 0,
                                       "Unexpected collection error."),
                    std::memory_order_release);
    }
    status.store(status_ERROR, std::memory_order_release);
    queue.shutdown();
}

AcdsInstanceCollectorTask::AcdsInstanceCollectorTask(const AnyClassDefSession& session,
                                                     const api::ClassDef& type,
                                                     const api::PropertySet& constraints)
    : AcdsCollectorTask(session, constraints), base_class(type)
{
}

AcdsInstanceCollectorTask::~AcdsInstanceCollectorTask() noexcept {}

void AcdsInstanceCollectorTask::invoke(api::InstanceCollector& instances,
                                       const AnyClassDefSession& session,
                                       const api::PropertySet& constraints)
{
    StackTrack mark("invoke()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    session.collectInstances(instances, base_class, constraints);
}

AcdsReferenceCollectorTask::AcdsReferenceCollectorTask(
    const AnyClassDefSession& session, const api::ConstInstanceRef& instance,
    const api::ClassDef& remoteClass, const api::ClassDef& resultClass, const std::string& role,
    const api::PropertySet& constraints)
    : AcdsCollectorTask(session, constraints), inst(instance), remote_class(remoteClass),
      result_class(resultClass), inst_role(role)
{
}

AcdsReferenceCollectorTask::~AcdsReferenceCollectorTask() noexcept {}

void AcdsReferenceCollectorTask::invoke(api::InstanceCollector& instances,
                                        const AnyClassDefSession& session,
                                        const api::PropertySet& constraints)
{
    StackTrack mark("invoke()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    session.collectReferences(instances, inst, remote_class, result_class, inst_role, constraints);
}

AcdsAssociatorCollectorTask::AcdsAssociatorCollectorTask(
    const AnyClassDefSession& session, const api::ConstInstanceRef& instance,
    const api::ClassDef& assocClass, const api::ClassDef& resultClass, const std::string& role,
    const std::string& resultRole, const api::PropertySet& constraints)
    : AcdsCollectorTask(session, constraints), inst(instance), assoc_class(assocClass),
      result_class(resultClass), inst_role(role), result_role(resultRole)
{
}

AcdsAssociatorCollectorTask::~AcdsAssociatorCollectorTask() noexcept {}

void AcdsAssociatorCollectorTask::invoke(api::InstanceCollector& instances,
                                         const AnyClassDefSession& session,
                                         const api::PropertySet& constraints)
{
    StackTrack mark("invoke()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    session.collectAssociators(instances, inst, assoc_class, result_class, inst_role, result_role,
                               constraints);
}

// ---- the worker's collector

AcdsAsyncCollector::~AcdsAsyncCollector() {}

bool AcdsAsyncCollector::add(const Value::InstanceRef& instance)
{
    bool ok = task.queue.ready();
    if (ok && (task.interrupted() & CANCELLED) != 0) {
        task.queue.shutdown();
        ok = false;
    }
    if (!ok)
        throwCollectionFailure(80, "Collection cancelled.");
    if (!instance)
        return false;
    AcdsCollectorTask::QueueElem* elem = new AcdsCollectorTask::QueueElem(instance);
    if (task.queue.insert(elem, NO_LIMIT))
        return true;
    delete elem;
    throwCollectionFailure(93, task.queue.ready() ? "Insertion timed out." : "Collection cancelled.");
}

// ---- the reader's iterator

AcdsAsyncIterator::AcdsAsyncIterator(AcdsCollectorTask& collector_task) : task(&collector_task) {}

AcdsAsyncIterator::~AcdsAsyncIterator()
{
    task->interrupt(CANCELLED);
    task->queue.shutdown();
    task.clear();
    next_val.clear();
}

// One element from the queue into next_val; false when there is none.
bool AcdsAsyncIterator::take() const
{
    AcdsCollectorTask::QueueElem* elem = task->queue.next(NO_LIMIT);
    if (elem == nullptr)
        return false;
    next_val = elem->inst;
    delete elem;
    return true;
}

bool AcdsAsyncIterator::hasNext() const
{
    if (next_val)
        return true;
    const int state = task->status.load(std::memory_order_acquire);
    if (state == AcdsCollectorTask::status_DRAINED)
        return false;
    if (state == AcdsCollectorTask::status_ERROR)
        return true;
    if (take())
        return true;
    if (task->status.load(std::memory_order_acquire) == AcdsCollectorTask::status_FILLED) {
        task->status.store(AcdsCollectorTask::status_DRAINED, std::memory_order_release);
        return false;
    }
    return true;
}

void AcdsAsyncIterator::report() const
{
    std::exception* failure = task->error.exchange(nullptr, std::memory_order_acq_rel);
    task->status.store(AcdsCollectorTask::status_DRAINED, std::memory_order_release);
    next_val.clear();
    if (failure == nullptr)
        throwNoMoreElements();
    std::unique_ptr<std::exception> owned(failure);
    if (const bexl::type::Raiseable* raiseable = dynamic_cast<const bexl::type::Raiseable*>(failure))
        raiseable->raise();
    throw std::exception(*failure);
}

Value::InstanceRef AcdsAsyncIterator::next()
{
    Value::InstanceRef result = next_val;
    next_val.clear();
    int state = task->status.load(std::memory_order_acquire);
    if (state == AcdsCollectorTask::status_ERROR)
        report();
    if (result)
        return result;
    if (state == AcdsCollectorTask::status_DRAINED)
        throwNoMoreElements();
    if (take()) {
        result = next_val;
        next_val.clear();
        return result;
    }
    state = task->status.load(std::memory_order_acquire);
    if (state == AcdsCollectorTask::status_FILLED)
        task->status.store(AcdsCollectorTask::status_DRAINED, std::memory_order_release);
    else if (state == AcdsCollectorTask::status_ERROR)
        report();
    throwNoMoreElements();
}

api::ConstInstanceRef AcdsAsyncIterator::next() const
{
    return const_cast<AcdsAsyncIterator*>(this)->next();
}

}  // namespace com::vantor::pelk::tirsa::api::base
