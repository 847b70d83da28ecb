// CI_JoinableThread: the detached system thread under a joinable object,
// and how its owner learns of its end.
#include "CI_JoinableThread.h"

#include <limits.h>
#include <pthread.h>

#include <condition_variable>
#include <mutex>

// Shared by the object and its thread: the thread tells it last.
class CI_JoinableThread::End {
public:
    void tell()
    {
        std::lock_guard<std::mutex> hold(_lock);
        _ended = true;
        _change.notify_all();
    }
    void await()
    {
        std::unique_lock<std::mutex> hold(_lock);
        _change.wait(hold, [this] { return _ended; });
    }

private:
    std::mutex _lock;
    std::condition_variable _change;
    bool _ended = false;
};

struct CI_JoinableThread::Start {
    std::unique_ptr<Runnable> call;
    std::shared_ptr<End> end;
};

// What the thread holds of its end while the thread-specific destructors
// of its libraries run.
struct CI_JoinableThread::Ending {
    std::shared_ptr<End> end;
    unsigned round;
};

namespace {

// The end of the object whose call runs on the calling thread, if any.
thread_local const void* ownEnd = nullptr;

pthread_key_t endKey(void (*destructor)(void*))
{
    static const pthread_key_t key = [destructor] {
        pthread_key_t made;
        if (pthread_key_create(&made, destructor) != 0)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                    "no thread-specific key for the end of a joinable thread");
        return made;
    }();
    return key;
}

}  // namespace

// The system calls the destructors of a thread's keys in rounds, once more
// for every key set anew in a round, at most PTHREAD_DESTRUCTOR_ITERATIONS
// times: set anew each round, this one tells the end in the last, after
// the destructors of every other library.
void CI_JoinableThread::_endsLast(void* value)
{
    Ending* ending = static_cast<Ending*>(value);
    if (++ending->round < PTHREAD_DESTRUCTOR_ITERATIONS &&
        pthread_setspecific(endKey(&_endsLast), ending) == 0)
        return;
    ending->end->tell();
    delete ending;
}

void* CI_JoinableThread::_body(void* argument)
{
    std::unique_ptr<Start> start(static_cast<Start*>(argument));
    ownEnd = start->end.get();
    Ending* ending = new Ending{start->end, 0};
    const bool toldLast = pthread_setspecific(endKey(&_endsLast), ending) == 0;
    if (!toldLast)
        delete ending;
    _run(*start->call);
    // What the call was given goes with it, on this thread.
    std::shared_ptr<End> end = std::move(start->end);
    start.reset();
    // Without the key the end is told here, before the thread's own end.
    if (!toldLast)
        end->tell();
    return nullptr;
}

void CI_JoinableThread::_start(std::unique_ptr<Runnable> call)
{
    endKey(&_endsLast);
    std::unique_ptr<Start> start(new Start{std::move(call), std::make_shared<End>()});
    std::shared_ptr<End> end = start->end;
    pthread_attr_t attributes;
    int rc = pthread_attr_init(&attributes);
    if (rc == 0) {
        rc = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        pthread_t thread;
        if (rc == 0)
            rc = pthread_create(&thread, &attributes, &_body, start.get());
        pthread_attr_destroy(&attributes);
    }
    if (rc != 0)
        throw std::system_error(rc, std::generic_category(), "a joinable thread could not be started");
    start.release();
    _end = std::move(end);
}

bool CI_JoinableThread::isCurrent() const noexcept
{
    return _end != nullptr && ownEnd == _end.get();
}

void CI_JoinableThread::join()
{
    if (_end == nullptr)
        throw std::system_error(std::make_error_code(std::errc::invalid_argument), "join of no thread");
    if (isCurrent())
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur),
                                "a thread joins itself");
    _end->await();
    _end.reset();
}

void CI_JoinableThread::detach()
{
    if (_end == nullptr)
        throw std::system_error(std::make_error_code(std::errc::invalid_argument), "detach of no thread");
    _end.reset();
}
