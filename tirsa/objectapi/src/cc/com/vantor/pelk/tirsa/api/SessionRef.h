// Counted references to sessions. Each bound reference holds one count.
// Dropping one that leaves at most the provider's own manager holding the
// session asks the registry to give idle sessions back. A reference object
// is not shared between threads without outside locking.
#ifndef COM_VANTOR_PELK_TIRSA_API_SESSIONREF_H
#define COM_VANTOR_PELK_TIRSA_API_SESSIONREF_H

namespace com::vantor::pelk::tirsa::api {

class Session;

class ConstSessionRef {
public:
    ConstSessionRef() : ses(nullptr) {}
    ConstSessionRef(const Session* session);
    ConstSessionRef(const ConstSessionRef& other);
    ConstSessionRef& operator=(const ConstSessionRef& other);
    // Never throws: a failed release of idle sessions is logged.
    ~ConstSessionRef();

    // Drops the count; lets a failure of the idle release pass.
    void clear();
    // Unbinds without dropping the count, which passes to the caller.
    const Session* release();
    const Session* get() const { return ses; }
    // Both throw "Attempt to dereference nil Session reference." unbound.
    const Session* operator->() const;
    const Session& operator*() const;
    operator const void*() const { return ses; }
    bool operator!() const { return ses == nullptr; }

protected:
    static const Session* acquire(const Session* session);
    void drop(bool may_throw);

    const Session* ses;
};

class SessionRef : public ConstSessionRef {
public:
    SessionRef() = default;
    SessionRef(Session* session) : ConstSessionRef(session) {}
    SessionRef(const SessionRef& other) = default;
    // Takes the other's count first, so self-assignment keeps the session.
    SessionRef& assign(const SessionRef& other);
    SessionRef& operator=(const SessionRef& other) { return assign(other); }

    Session* release() { return const_cast<Session*>(ConstSessionRef::release()); }
    Session* get() const { return const_cast<Session*>(ses); }
    Session* operator->() const { return const_cast<Session*>(ConstSessionRef::operator->()); }
    Session& operator*() const { return *operator->(); }
};

// "Unable to operate on nil Session reference."
[[noreturn]] void throwNullSessionRefException();

}  // namespace com::vantor::pelk::tirsa::api

#endif
