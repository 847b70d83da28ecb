// CI_JoinableThread: runs one call on a thread of its own, owned and
// joined as a std::thread is (its members, with isCurrent in place of
// get_id and no native_handle), the system thread under it started
// detached. CI_ThreadResult is std::async's future for such a thread.
//
// Why detached: the address sanitizer's runtime keeps a record, under its
// kernel id, of every thread started joinable, for the rest of the
// process's life, joined or not. Kernel ids are given anew once they run
// out, and at the exit the leak checker takes that record for the live
// thread that holds the id then: it never reads that thread's stack or
// thread-local data, reports all the thread holds leaked, and the process
// ends with status 1. A thread started detached leaves no record behind,
// so every thread of the server and the provider host that may end while
// the process runs is one of these.
//
// join returns once the thread has run its call, its thread_local
// destructors and the thread-specific destructors of the libraries it
// used (the crypto library's among them): only the C library's release of
// the thread and the kernel's end of it follow, which touch nothing the
// process's exit destroys. The destructor and the move assignment of an
// object still joinable end the process (std::terminate), as does an
// exception that leaves the call, as with std::thread; a thread that
// cannot be started raises std::system_error.
//
// Thread-safety: as std::thread's, the members belong to one owner at a
// time; the call runs on the new thread.
#ifndef CI_JOINABLETHREAD_H
#define CI_JOINABLETHREAD_H

#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <system_error>
#include <tuple>
#include <type_traits>
#include <utility>

class CI_JoinableThread {
public:
    CI_JoinableThread() noexcept = default;

    // f and args are copied (or moved) as std::thread takes them, and
    // called on the new thread; std::ref passes a reference.
    template <class F, class... Args,
              class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, CI_JoinableThread> > >
    explicit CI_JoinableThread(F&& f, Args&&... args)
    {
        using Bound = Call<std::decay_t<F>, std::decay_t<Args>...>;
        _start(std::unique_ptr<Runnable>(new Bound(std::forward<F>(f), std::forward<Args>(args)...)));
    }

    CI_JoinableThread(CI_JoinableThread&& other) noexcept : _end(std::exchange(other._end, nullptr)) {}
    CI_JoinableThread& operator=(CI_JoinableThread&& other) noexcept
    {
        if (joinable())
            std::terminate();
        _end = std::exchange(other._end, nullptr);
        return *this;
    }
    ~CI_JoinableThread()
    {
        if (joinable())
            std::terminate();
    }
    CI_JoinableThread(const CI_JoinableThread&) = delete;
    CI_JoinableThread& operator=(const CI_JoinableThread&) = delete;

    bool joinable() const noexcept { return _end != nullptr; }
    // True when called on the thread itself (for get_id() == this_thread's).
    bool isCurrent() const noexcept;
    // std::system_error when not joinable (invalid_argument), or on the
    // thread itself (resource_deadlock_would_occur).
    void join();
    // The thread runs on, owned by nobody.
    void detach();
    void swap(CI_JoinableThread& other) noexcept { std::swap(_end, other._end); }

private:
    class End;
    struct Start;
    struct Ending;

    struct Runnable {
        virtual ~Runnable() = default;
        virtual void run() = 0;
    };

    template <class F, class... Args>
    struct Call : Runnable {
        template <class G, class... A>
        explicit Call(G&& g, A&&... a) : _call(std::forward<G>(g), std::forward<A>(a)...)
        {
        }
        void run() override { std::apply([](auto&... part) { std::invoke(std::move(part)...); }, _call); }
        std::tuple<F, Args...> _call;
    };

    void _start(std::unique_ptr<Runnable> call);
    static void* _body(void* start);
    static void _endsLast(void* ending);
    static void _run(Runnable& call) noexcept { call.run(); }

    // The owner's share of the thread's end (see End), null once joined
    // or detached.
    End* _end = nullptr;
};

// The value of a call made on a CI_JoinableThread, as std::async's future
// with std::launch::async: get waits for the value and then for the
// thread's end, and the destructor waits for the thread when nobody took
// the value. Where no thread can be had it is made by get on the caller's
// thread, as std::launch::deferred makes it. A default one is not valid.
template <class T>
class CI_ThreadResult {
public:
    CI_ThreadResult() = default;

    template <class F>
    static CI_ThreadResult ahead(F&& f)
    {
        CI_ThreadResult result;
        std::decay_t<F> call(std::forward<F>(f));
        std::packaged_task<T()> task(call);
        result._value = task.get_future();
        try {
            result._thread = CI_JoinableThread(std::move(task));
        } catch (const std::system_error&) {
            result._value = std::async(std::launch::deferred, std::move(call));
        }
        return result;
    }

    CI_ThreadResult(CI_ThreadResult&&) noexcept = default;
    CI_ThreadResult& operator=(CI_ThreadResult&& other) noexcept
    {
        _await();
        _value = std::move(other._value);
        _thread = std::move(other._thread);
        return *this;
    }
    ~CI_ThreadResult() { _await(); }

    bool valid() const noexcept { return _value.valid(); }
    // Raises what the call raised; the result is not valid afterwards.
    T get()
    {
        _await();
        return _value.get();
    }

private:
    void _await() noexcept
    {
        if (_thread.joinable())
            _thread.join();
    }

    std::future<T> _value;
    CI_JoinableThread _thread;
};

#endif
