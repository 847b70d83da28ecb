// qumo::util::SessionManager<K,V>: a store of payloads under keys, each
// session with an idle time-out counted in ticks (0: never expires). The
// time-outs sit in a delta list, so one tick costs a decrement plus the
// sessions that expire in it; adding and resetting walk that list.
//
// Subclasses supply the lock (lock/unlock), new keys (getSessionId) and the
// reactions to adds, removals and time-outs (the *Notify hooks), and drive
// the clock by calling _tick. Keys of type WXNString compare without regard
// to letter case, as WXNString's ordering does.
//
// Ownership: the store owns its sessions and frees them when they expire,
// are removed or the store is destroyed; a payload (V) is held by value and
// handed out as a copy.
//
// Thread-safety: every public operation and every tick runs under the
// subclass's lock for its whole length, and the hooks run inside it. The
// destructor takes no lock and calls no hook: nobody else may use the store
// by then.
#ifndef QUMO_UTIL_SESSION_MANAGER_H
#define QUMO_UTIL_SESSION_MANAGER_H

#include <cstddef>
#include <exception>
#include <map>
#include <memory>

namespace qumo {
namespace util {

template <class K, class V>
class SessionManager {
public:
    class Session {
    public:
        Session(const K& sessionId, size_t ticks, const V& payload)
            : _payload(payload), _sessionId(sessionId), _remainingTicks(ticks), _next(nullptr),
              _inDeltaList(false)
        {
        }

        const K& getId() const { return _sessionId; }
        const V& getPayload() const { return _payload; }
        size_t getRemainingTicks() const { return _remainingTicks; }
        void setRemainingTicks(size_t ticks) { _remainingTicks = ticks; }

    private:
        friend class SessionManager;

        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

        const V _payload;
        const K _sessionId;
        // In the delta list: the ticks after the previous entry expires
        // (for the head, the ticks left).
        size_t _remainingTicks;
        Session* _next;
        bool _inDeltaList;
    };

    class Exception : public std::exception {
    public:
        enum ExceptionType_t { INTERNAL_ERROR = 0, SESSIONID_EXISTS = 1, NOT_FOUND = 2 };

        explicit Exception(ExceptionType_t err, const char* file = "", size_t line = 0)
            : _err(err), _file(file), _line(line)
        {
        }

        ExceptionType_t getCode() const { return _err; }
        const char* getFile() const { return _file; }
        size_t getLine() const { return _line; }

        const char* what() const noexcept override
        {
            switch (_err) {
            case SESSIONID_EXISTS:
                return "Session id exists already";
            case NOT_FOUND:
                return "Session not found";
            default:
                return "Session store internal error";
            }
        }

    private:
        ExceptionType_t _err;
        const char* _file;
        size_t _line;
    };

    class LockGuard {
    public:
        explicit LockGuard(SessionManager& store) : _store(store) { _store.lock(); }
        ~LockGuard() { _store.unlock(); }

    private:
        LockGuard(const LockGuard&) = delete;
        LockGuard& operator=(const LockGuard&) = delete;

        SessionManager& _store;
    };

    SessionManager() : _deltaList(nullptr), _deltaListCount(0) {}
    // Frees every session without calling a hook.
    virtual ~SessionManager() {}

    // Throws SESSIONID_EXISTS, leaving the store unchanged, when the key is
    // taken.
    K add(const K& key, const V& payload, size_t ticks)
    {
        _addHelper(key, payload, ticks);
        return key;
    }

    // The key comes from getSessionId, asked before the lock is taken.
    K add(const V& payload, size_t ticks)
    {
        K key = getSessionId();
        _addHelper(key, payload, ticks);
        return key;
    }

    // False when there is no such session; removeNotify otherwise.
    bool remove(const K& key)
    {
        LockGuard guard(*this);
        Session* session = _getSession(key);
        if (session == nullptr)
            return false;
        _removeFromDeltaList(session);
        std::unique_ptr<Session> owned = _removeFromMap(key);
        removeNotify(owned->getPayload(), owned->getId());
        return true;
    }

    // Throws NOT_FOUND; leaves the time-out alone.
    V get(const K& key)
    {
        LockGuard guard(*this);
        return _existingSession(key)->getPayload();
    }

    // Throws NOT_FOUND. With 0 the session stops expiring. Calls no hook.
    void resetTimeout(const K& key, size_t ticks)
    {
        LockGuard guard(*this);
        Session* session = _existingSession(key);
        _removeFromDeltaList(session);
        session->setRemainingTicks(ticks);
        if (ticks != 0)
            _addToDeltaList(session);
    }

    // The number of sessions that have a time-out.
    size_t getDeltaListCount()
    {
        LockGuard guard(*this);
        return _deltaListCount;
    }

protected:
    virtual void addNotify(const V& payload, const K& key, size_t ticks)
    {
        (void)payload;
        (void)key;
        (void)ticks;
    }
    virtual void removeNotify(const V& payload, const K& key)
    {
        (void)payload;
        (void)key;
    }
    virtual void timeoutNotify(const V& payload, const K& key)
    {
        (void)payload;
        (void)key;
    }
    virtual void lock() = 0;
    virtual void unlock() = 0;
    virtual K getSessionId() = 0;

    // One tick: expires the sessions whose time-out is reached, head first,
    // each with timeoutNotify. Returns the sessions left in the delta list.
    size_t _tick()
    {
        LockGuard guard(*this);
        return _tickLocked();
    }

    // _tick for a caller that already holds the lock.
    size_t _tickLocked()
    {
        if (_deltaList == nullptr)
            return 0;
        --_deltaList->_remainingTicks;
        while (_deltaList != nullptr && _deltaList->_remainingTicks == 0) {
            Session* expired = _deltaList;
            _deltaList = expired->_next;
            expired->_next = nullptr;
            expired->_inDeltaList = false;
            typename SessionMap::iterator it = _sessionMap.find(expired->getId());
            if (it == _sessionMap.end() || it->second.get() != expired)
                throw Exception(Exception::INTERNAL_ERROR, __FILE__, __LINE__);
            std::unique_ptr<Session> owned = std::move(it->second);
            _sessionMap.erase(it);
            --_deltaListCount;
            // The hook may change the list; the loop goes on from its head.
            timeoutNotify(owned->getPayload(), owned->getId());
        }
        return _deltaListCount;
    }

private:
    typedef std::map<K, std::unique_ptr<Session> > SessionMap;

    SessionManager(const SessionManager&) = delete;
    SessionManager& operator=(const SessionManager&) = delete;

    void _addHelper(const K& key, const V& payload, size_t ticks)
    {
        std::unique_ptr<Session> session(new Session(key, ticks, payload));
        LockGuard guard(*this);
        std::pair<typename SessionMap::iterator, bool> inserted =
            _sessionMap.emplace(key, std::unique_ptr<Session>());
        if (!inserted.second)
            throw Exception(Exception::SESSIONID_EXISTS);
        Session* added = session.get();
        inserted.first->second = std::move(session);
        if (ticks != 0)
            _addToDeltaList(added);
        addNotify(added->getPayload(), added->getId(), added->getRemainingTicks());
    }

    void _addToDeltaList(Session* session)
    {
        size_t t = session->_remainingTicks;
        Session** link = &_deltaList;
        // Strictly smaller: a session goes in front of an entry that expires
        // in the same tick, so the last one added is reported first.
        while (*link != nullptr && (*link)->_remainingTicks < t) {
            t -= (*link)->_remainingTicks;
            link = &(*link)->_next;
        }
        session->_next = *link;
        *link = session;
        session->_remainingTicks = t;
        if (session->_next != nullptr)
            session->_next->_remainingTicks -= t;
        ++_deltaListCount;
        session->_inDeltaList = true;
    }

    void _removeFromDeltaList(Session* session)
    {
        if (!session->_inDeltaList)
            return;
        Session** link = &_deltaList;
        while (*link != nullptr && *link != session)
            link = &(*link)->_next;
        if (*link == nullptr)
            throw Exception(Exception::INTERNAL_ERROR, __FILE__, __LINE__);
        *link = session->_next;
        // The follower inherits the gap, so its moment of expiry stays.
        if (session->_next != nullptr)
            session->_next->_remainingTicks += session->_remainingTicks;
        session->_next = nullptr;
        --_deltaListCount;
        session->_inDeltaList = false;
    }

    std::unique_ptr<Session> _removeFromMap(const K& key)
    {
        typename SessionMap::iterator it = _sessionMap.find(key);
        if (it == _sessionMap.end())
            return std::unique_ptr<Session>();
        std::unique_ptr<Session> owned = std::move(it->second);
        _sessionMap.erase(it);
        return owned;
    }

    Session* _getSession(const K& key) const
    {
        typename SessionMap::const_iterator it = _sessionMap.find(key);
        return it == _sessionMap.end() ? nullptr : it->second.get();
    }

    Session* _existingSession(const K& key) const
    {
        Session* session = _getSession(key);
        if (session == nullptr)
            throw Exception(Exception::NOT_FOUND);
        return session;
    }

    SessionMap _sessionMap;
    Session* _deltaList;
    size_t _deltaListCount;
};

}  // namespace util
}  // namespace qumo

#endif
