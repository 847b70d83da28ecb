// CI_Flow_U: one layer of a byte stream; CI_FlowHead_U: the plain top of a
// stack of them.
//
// A stack is a head, any number of flows that transform or watch the bytes,
// and one physical flow at the bottom that owns the system handle. Every
// flow owns the flow below it (its downstream): deleting a head deletes the
// stack. The base operations forward to the flow below.
//
// Failures a flow raises about itself carry two chained entries after the
// main error: CI_EFLOWID with the description of the flow and of the stack
// below it, and CI_EWHILE with the operation's name.
//
// Flows are made with CI_Flow_U::create, which lists them in the registry
// of live flows only once they are whole and takes them out before any of
// their destructors runs, so that dumpAllFlows in another thread never
// describes a flow that is half made or half gone.
//
// Thread-safety: one process-wide, non-recursive lock guards the links of
// every stack, the registry of live flows, names, deadmans and buffer
// release; it is not held while reading or writing. A stack is used by one
// thread at a time; only a head's forceClose may come from another thread.
#ifndef CI_FLOW_U_H
#define CI_FLOW_U_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <utility>

#include "CI_FlowEncryptor_IF.h"
#include "CI_String.h"
#include "dv_si_types.h"

class CI_Exception;
class CI_FlowBufferedHead_U;
class CI_FlowPhysical_U;
class CI_Exception_;
class CI_Mutex;
class CI_Time;

class CI_Flow_U {
public:
    enum Characteristics : uint32_t {
        NONE = 0,
        HEAD = 1,
        IN_FLOW = 2,
        BUFFERED = 4,
        NOREAD = 8,
        NOWRITE = 16,
        PHYSICAL = 32,
        ENCRYPTOR = 64,
        BLOCK = 128,
        LOGGER = 256,
        ACCEPTOR = 512,
        USER1 = 1024,
        USER2 = 2048,
        USER3 = 4096,
        USER4 = 8192,
        USER5 = 16384,
        USER6 = 32768,
        USER7 = 65536,
        USER8 = 131072,
        ALLUSER = 261120
    };

    virtual CI_Flow_U* clone() const = 0;
    virtual size_t read(char* buffer, size_t count);
    virtual void write(char const* bytes, size_t count);
    virtual dv_bool_t readableNow(CI_Time const& limit) const;
    virtual dv_bool_t forceClose(CI_Exception const& reason);
    virtual dv_bool_t forceClose();
    // Returns the previous name.
    virtual CI_String name(CI_String const& newName);
    virtual CI_String name() const;
    // Replaces the user bits only; returns the previous set.
    virtual Characteristics characteristics(Characteristics set);
    virtual Characteristics characteristics() const;
    virtual dv_bool_t canRead() const;
    virtual dv_bool_t canWrite() const;
    virtual dv_bool_t isComplete() const;
    virtual CI_String className() const;
    // Extra lines about the flow's state; runs under the stack lock.
    virtual CI_String info(CI_String const& indent) const;
    virtual size_t hash() const;
    virtual dv_bool_t operator==(CI_Flow_U const& other) const;
    virtual dv_bool_t operator!=(CI_Flow_U const& other) const;
    virtual size_t bufsize() const;
    virtual size_t minBufsize() const;
    virtual void setDeadman(CI_Time const& deadman);
    virtual CI_Time const* getDeadman() const;
    // The first flow below this one that has every bit of key; NONE gives
    // the flow directly below.
    virtual CI_Flow_U* find(Characteristics key) const;
    // Links this flow directly above the first flow below head matching key.
    virtual dv_bool_t insertAbove(CI_Flow_U* head, Characteristics key);
    // Links this flow directly below the deepest flow (head included)
    // matching key.
    virtual dv_bool_t insertBelow(CI_Flow_U* head, Characteristics key);
    virtual ~CI_Flow_U();
    virtual uint8_t sessionVersion() const;
    virtual uint8_t negotiationVersion() const;
    virtual void reconfigure();
    // Reconfigures the stack from the bottom up, this flow last.
    virtual void invokeReconfigure();

    // "NONE", or the bit names joined by "|"; unknown bits in hexadecimal.
    static CI_String toString(Characteristics set);
    CI_String asString(CI_String const& indent = CI_String()) const;
    // The caller holds the stack lock.
    CI_String asStringLocked(CI_String const& indent) const;
    // Unlinks the first flow below head matching key; the caller owns it.
    static CI_Flow_U* remove(CI_Flow_U* head, Characteristics key);
    // Deletes the flow and the flows below it, unless it is linked below
    // another flow.
    void deleteThis();
    // Writes every stack top and free flow, separated by empty lines.
    static void dumpAllFlows(std::ostream& out);
    static dv_err_t initialize_();

    // Bits of the flags of connectToServer and awaitClient.
    enum ConnectFlags : unsigned int {
        NO_NEGOTIATION = 1,        // build the stack, exchange nothing
        CONFIGURED_PROTOCOLS = 2,  // offer DV_OUTGOING/INCOMING_PROTOCOL, not every kind
        RAISE_NEGOTIATION = 4      // awaitClient: raise a failed negotiation
    };
    // Builds a buffered head over physical (taken over: deleted on failure),
    // opens it when needed and negotiates versions, keep-alives and
    // protection with the acceptor. The caller owns the head.
    static CI_FlowBufferedHead_U* connectToServer(
        CI_FlowPhysical_U* physical, unsigned int flags, size_t readSize, size_t ungetRoom,
        size_t writeSize, CI_FlowEncryptor_IF::Encryption forbiddenEncryptions,
        CI_FlowEncryptor_IF::KeyExchange forbiddenKeyExchanges);
    // Waits on the listening flow (left to the caller) for a connection
    // that negotiates; failed ones are logged and dropped unless
    // RAISE_NEGOTIATION is set. The caller owns the head.
    static CI_FlowBufferedHead_U* awaitClient(
        CI_FlowPhysical_U* listening, unsigned int flags, size_t readSize, size_t ungetRoom,
        size_t writeSize, CI_FlowEncryptor_IF::Encryption forbiddenEncryptions,
        CI_FlowEncryptor_IF::KeyExchange forbiddenKeyExchanges);

    // The stack lock.
    static CI_Mutex& topologyLock();

    // A new flow of class T made from args, listed in the registry; deleting
    // it unlists it first. The caller owns it. A flow made otherwise (on the
    // stack, or a copy) is never listed.
    template <class T, class... Args>
    static T* create(Args&&... args);

protected:
    CI_Flow_U();
    // Takes the characteristics without IN_FLOW; no downstream, no name, and
    // not entered in the registry.
    CI_Flow_U(CI_Flow_U const& other);
    CI_Flow_U& operator=(CI_Flow_U const&) = delete;

    // Appends the flow context (CI_EFLOWID, CI_EWHILE) to e. Takes the stack
    // lock: never call it while holding the lock.
    void addContext(CI_Exception_& e, char const* operation) const;
    // addContext, then e's own throwThis.
    [[noreturn]] void raise(CI_Exception_& e, char const* operation) const;
    // CI_ExErrorCI_ENOTSUP with the flow context.
    [[noreturn]] void raiseNotSupported(char const* operation, unsigned line,
                                        char const* file) const;
    void setBits(uint32_t bits);
    void clearBits(uint32_t bits);
    // The first flow below head matching key, and the flow just above it.
    static CI_Flow_U* firstBelow(CI_Flow_U* head, Characteristics key, CI_Flow_U*& above);
    // canRead and canWrite: refused by the bit, else as the flow below.
    dv_bool_t allows(uint32_t refusal, dv_bool_t (CI_Flow_U::*below)() const) const;

    Characteristics _characteristics;
    CI_Flow_U* _downstream;
    CI_String _name;

private:
    template <class T>
    friend class CI_FlowListed_;
    static void enlist(CI_Flow_U const* flow);
    static void delist(CI_Flow_U const* flow);
};

// The most derived class of every flow that create makes: its constructor
// body runs after all the others, its destructor body before them.
template <class T>
class CI_FlowListed_ final : public T {
public:
    template <class... Args>
    explicit CI_FlowListed_(Args&&... args) : T(std::forward<Args>(args)...)
    {
        CI_Flow_U::enlist(this);
    }
    ~CI_FlowListed_() override { CI_Flow_U::delist(this); }
};

template <class T, class... Args>
T* CI_Flow_U::create(Args&&... args)
{
    return new CI_FlowListed_<T>(std::forward<Args>(args)...);
}

inline CI_Flow_U::Characteristics& operator|=(CI_Flow_U::Characteristics& a, int mask)
{
    return a = static_cast<CI_Flow_U::Characteristics>(a | static_cast<uint32_t>(mask));
}
inline CI_Flow_U::Characteristics& operator&=(CI_Flow_U::Characteristics& a, int mask)
{
    return a = static_cast<CI_Flow_U::Characteristics>(a & static_cast<uint32_t>(mask));
}
// Exact matches for a set, so that no compiler takes the built-in forms.
inline CI_Flow_U::Characteristics& operator|=(CI_Flow_U::Characteristics& a, CI_Flow_U::Characteristics b)
{
    return a |= static_cast<int>(b);
}
inline CI_Flow_U::Characteristics& operator&=(CI_Flow_U::Characteristics& a, CI_Flow_U::Characteristics b)
{
    return a &= static_cast<int>(b);
}

class CI_FlowHead_U : public CI_Flow_U {
public:
    CI_FlowHead_U();
    CI_FlowHead_U(CI_FlowHead_U const& other);

    CI_Flow_U* clone() const override;
    // Forwarded below under the stack lock; may come from another thread.
    dv_bool_t forceClose(CI_Exception const& reason) override;
    dv_bool_t forceClose() override;
    CI_String className() const override;
    ~CI_FlowHead_U() override;

    // USER1, USER2, ... USER8; the ninth call fails.
    Characteristics allocCharacteristic();

private:
    Characteristics _next;
};

#endif
