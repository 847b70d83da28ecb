// CI_JoinableThread: the detached system thread under a joinable object,
// and how its owner learns of its end.
#include "CI_JoinableThread.h"

#include <limits.h>
#include <pthread.h>

#include <condition_variable>
#include <mutex>

// The thread sanitizer ends its record of a thread in a thread-specific
// destructor of its own that runs last too: a lock taken after it crashes
// the process. It keeps no record a later thread could be taken for, so
// under it the system joins the thread as for std::thread.
#if defined(__SANITIZE_THREAD__)
#define CI_JOINED_BY_THE_SYSTEM 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CI_JOINED_BY_THE_SYSTEM 1
#endif
#endif

// Shared by the object and its thread, and deleted by whichever of them
// is last: the owner once it has seen the end, the thread once the owner
// has let go of it. The thread lets go of everything of its own before it
// tells: once its owner has seen the end the process may exit, and the
// leak checker reads no ended thread's stack.
class CI_JoinableThread::End {
public:
    // The thread's: true when nobody owns it any more (then the caller
    // deletes it); otherwise the owner does, and the caller touches it no
    // more.
    bool tell()
    {
        std::lock_guard<std::mutex> hold(_lock);
        if (_letGo)
            return true;
        _ended = true;
        _change.notify_all();
        return false;
    }
    void await()
    {
        std::unique_lock<std::mutex> hold(_lock);
        _change.wait(hold, [this] { return _ended; });
    }
    // The owner's, for a detach: true when the thread has told already
    // (then the caller deletes it).
    bool letGo()
    {
        std::lock_guard<std::mutex> hold(_lock);
        if (_ended)
            return true;
        _letGo = true;
        return false;
    }

    pthread_t thread{};

private:
    std::mutex _lock;
    std::condition_variable _change;
    bool _ended = false;
    bool _letGo = false;
};

struct CI_JoinableThread::Start {
    std::unique_ptr<Runnable> call;
    End* end;
};

// What the thread holds of its end while the thread-specific destructors
// of its libraries run.
struct CI_JoinableThread::Ending {
    End* end;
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
    End* end = ending->end;
    delete ending;
    if (end->tell())
        delete end;
}

void* CI_JoinableThread::_body(void* argument)
{
    std::unique_ptr<Start> start(static_cast<Start*>(argument));
    End* end = start->end;
    ownEnd = end;
#ifdef CI_JOINED_BY_THE_SYSTEM
    const bool toldLast = false;
#else
    Ending* ending = new Ending{end, 0};
    const bool toldLast = pthread_setspecific(endKey(&_endsLast), ending) == 0;
    if (!toldLast)
        delete ending;
#endif
    _run(*start->call);
    // What the call was given goes with it, on this thread.
    start.reset();
    // Without the key the end is told here, before the thread's own end;
    // joined by the system, the join itself waits for the rest.
    if (!toldLast && end->tell())
        delete end;
    return nullptr;
}

void CI_JoinableThread::_start(std::unique_ptr<Runnable> call)
{
    endKey(&_endsLast);
    std::unique_ptr<End> end(new End());
    std::unique_ptr<Start> start(new Start{std::move(call), end.get()});
    pthread_attr_t attributes;
    int rc = pthread_attr_init(&attributes);
    if (rc == 0) {
#ifdef CI_JOINED_BY_THE_SYSTEM
        rc = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_JOINABLE);
#else
        rc = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
#endif
        if (rc == 0)
            rc = pthread_create(&end->thread, &attributes, &_body, start.get());
        pthread_attr_destroy(&attributes);
    }
    if (rc != 0)
        throw std::system_error(rc, std::generic_category(), "a joinable thread could not be started");
    start.release();
    _end = end.release();
}

bool CI_JoinableThread::isCurrent() const noexcept
{
    return _end != nullptr && ownEnd == _end;
}

void CI_JoinableThread::join()
{
    if (_end == nullptr)
        throw std::system_error(std::make_error_code(std::errc::invalid_argument), "join of no thread");
    if (isCurrent())
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur),
                                "a thread joins itself");
#ifdef CI_JOINED_BY_THE_SYSTEM
    const int rc = pthread_join(_end->thread, nullptr);
    if (rc != 0)
        throw std::system_error(rc, std::generic_category(), "a joinable thread could not be joined");
#else
    _end->await();
#endif
    delete _end;
    _end = nullptr;
}

void CI_JoinableThread::detach()
{
    if (_end == nullptr)
        throw std::system_error(std::make_error_code(std::errc::invalid_argument), "detach of no thread");
#ifdef CI_JOINED_BY_THE_SYSTEM
    pthread_detach(_end->thread);
#endif
    if (_end->letGo())
        delete _end;
    _end = nullptr;
}
