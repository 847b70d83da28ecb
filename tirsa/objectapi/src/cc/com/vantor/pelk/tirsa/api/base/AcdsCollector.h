// The asynchronous enumeration of AnyClassDefSession: a collection task runs
// the provider's collect hook on the session's worker pool and feeds an
// AcdsAsyncCollector into a blocking queue of at most 60 instances; the
// caller reads them through an AcdsAsyncIterator while they are produced.
// The end, an error of the producer and the reader's departure (which
// cancels the producer with "Collection cancelled.") travel through the
// queue. The producer's work is the caller's read: it reads by the token
// the caller read by (ReadToken), a change's drafts and its hold of the
// session's locks too, on the worker. The task holds a count on its
// session. Two threads share a task:
// the worker writes status and error before it completes or shuts the
// queue down, the reader reads them after the queue woke it.
#ifndef COM_VANTOR_PELK_TIRSA_API_BASE_ACDSCOLLECTOR_H
#define COM_VANTOR_PELK_TIRSA_API_BASE_ACDSCOLLECTOR_H

#include <atomic>
#include <exception>
#include <string>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/bexl/mt/Queue.h"
#include "com/vantor/pelk/bexl/mt/Task.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
}

namespace com::vantor::pelk::tirsa::api::base {

class AnyClassDefSession;

class AcdsCollectorTask : public virtual bexl::mem::RefCntObject, public bexl::mt::Task {
public:
    static const char* const CLASS_NAME;  // "AcdsCollectorTask"
    enum : unsigned { QUEUE_CAPACITY = 60 };
    enum Status : int { status_INITED = 0, status_FILLED = 1, status_DRAINED = 2, status_ERROR = 3 };

    class QueueElem : public bexl::mt::QueueElement {
    public:
        explicit QueueElem(const Value::InstanceRef& instance) : inst(instance) {}
        QueueElem(const QueueElem&) = delete;
        QueueElem& operator=(const QueueElem&) = delete;
        ~QueueElem() override;

        const Value::InstanceRef inst;
    };

    AcdsCollectorTask(const AcdsCollectorTask&) = delete;
    AcdsCollectorTask& operator=(const AcdsCollectorTask&) = delete;

protected:
    AcdsCollectorTask(const AnyClassDefSession& session, const api::PropertySet& constraints);
    ~AcdsCollectorTask() noexcept override;

    virtual void invoke(api::InstanceCollector& instances, const AnyClassDefSession& session,
                        const api::PropertySet& constraints) = 0;

private:
    friend class AcdsAsyncCollector;
    friend class AcdsAsyncIterator;

    void run() override;

    const AnyClassDefSession& sess;
    const api::PropertySet cons;
    const ReadToken reads;
    bexl::mt::QueueT<QueueElem> queue;
    std::atomic<std::exception*> error;
    std::atomic<int> status;
};

class AcdsInstanceCollectorTask : public AcdsCollectorTask {
public:
    static const char* const CLASS_NAME;  // "AcdsInstanceCollectorTask"
    AcdsInstanceCollectorTask(const AnyClassDefSession& session, const api::ClassDef& type,
                              const api::PropertySet& constraints);

private:
    ~AcdsInstanceCollectorTask() noexcept override;
    void invoke(api::InstanceCollector& instances, const AnyClassDefSession& session,
                const api::PropertySet& constraints) override;

    const api::ClassDef& base_class;
};

class AcdsReferenceCollectorTask : public AcdsCollectorTask {
public:
    static const char* const CLASS_NAME;  // "AcdsReferenceCollectorTask"
    AcdsReferenceCollectorTask(const AnyClassDefSession& session,
                               const api::ConstInstanceRef& instance,
                               const api::ClassDef& remoteClass,
                               const api::ClassDef& resultClass, const std::string& role,
                               const api::PropertySet& constraints);

private:
    ~AcdsReferenceCollectorTask() noexcept override;
    void invoke(api::InstanceCollector& instances, const AnyClassDefSession& session,
                const api::PropertySet& constraints) override;

    const api::ConstInstanceRef inst;
    const api::ClassDef& remote_class;
    const api::ClassDef& result_class;
    const std::string inst_role;
};

class AcdsAssociatorCollectorTask : public AcdsCollectorTask {
public:
    static const char* const CLASS_NAME;  // "AcdsAssociatorCollectorTask"
    AcdsAssociatorCollectorTask(const AnyClassDefSession& session,
                                const api::ConstInstanceRef& instance,
                                const api::ClassDef& assocClass,
                                const api::ClassDef& resultClass, const std::string& role,
                                const std::string& resultRole,
                                const api::PropertySet& constraints);

private:
    ~AcdsAssociatorCollectorTask() noexcept override;
    void invoke(api::InstanceCollector& instances, const AnyClassDefSession& session,
                const api::PropertySet& constraints) override;

    const api::ConstInstanceRef inst;
    const api::ClassDef& assoc_class;
    const api::ClassDef& result_class;
    const std::string inst_role;
    const std::string result_role;
};

// The worker's sink: waits while the queue is full; "Collection
// cancelled." once the reader has gone.
class AcdsAsyncCollector : public api::InstanceCollector {
public:
    static const char* const CLASS_NAME;  // "AcdsAsyncCollector"
    explicit AcdsAsyncCollector(AcdsCollectorTask& collector_task) : task(collector_task) {}
    AcdsAsyncCollector(const AcdsAsyncCollector&) = delete;
    AcdsAsyncCollector& operator=(const AcdsAsyncCollector&) = delete;
    ~AcdsAsyncCollector() override;

    bool add(const Value::InstanceRef& instance) override;

private:
    AcdsCollectorTask& task;
};

// The reader's side; destroying it cancels a collection still running.
class AcdsAsyncIterator : public api::InstanceIterator {
public:
    static const char* const CLASS_NAME;  // "AcdsAsyncIterator"
    explicit AcdsAsyncIterator(AcdsCollectorTask& collector_task);
    AcdsAsyncIterator(const AcdsAsyncIterator&) = delete;
    AcdsAsyncIterator& operator=(const AcdsAsyncIterator&) = delete;
    ~AcdsAsyncIterator() override;

    // Waits while the producer runs and has queued nothing.
    bool hasNext() const override;
    // The producer's error, with its own type, after the instances before it.
    api::ConstInstanceRef next() const override;
    Value::InstanceRef next() override;

private:
    bool take() const;
    [[noreturn]] void report() const;

    bexl::mem::RcoRef<AcdsCollectorTask> task;
    mutable Value::InstanceRef next_val;
};

}  // namespace com::vantor::pelk::tirsa::api::base

#endif
