// com::vantor::pelk::tirsa::api::Transaction: the base of every transaction
// of the object layer. It runs the state machine around the derived class's
// start and end steps, makes a started transaction the current one of its
// key on the calling thread (restoring the one it displaced when it ends),
// carries request and response operations and gathers error instances that
// are raised together. Used from the thread that made it, unless made with
// Flag_NoSharedThread, which serialises it under a recursive lock of its own.
#ifndef COM_VANTOR_PELK_TIRSA_API_TRANSACTION_H
#define COM_VANTOR_PELK_TIRSA_API_TRANSACTION_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/bexl/type/ContainerContext.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"

namespace com::vantor::pelk::bexl::mt {
class CriticalSection;
}

namespace com::vantor::pelk::tirsa::api {

class Transaction : public virtual bexl::mem::RefCntObject {
public:
    static const char* const CLASS_NAME;  // "Transaction"
    // The default context key; a copy of a thread's context shares it.
    static const uint32_t KEY;

    // Signed, so that a negative value can be refused.
    enum Flag : int {
        Flag_None = 0,
        Flag_Min = 0,
        Flag_Throw = 2,
        Flag_Create = 4,
        Flag_Modify = 8,
        Flag_NoContext = 16,
        Flag_NoStateCheck = 32,
        Flag_NoSharedThread = 64,
        Flag_CalledByClient = 128,
        Flag_CalledByPlugin = 256,
        Flag_Get = 512,
        Flag_Max = 1024
    };
    enum State {
        State_Min = 0,
        State_Inited = 1,
        State_Starting = 2,
        State_Started = 3,
        State_Ending = 4,
        State_Ended = 5,
        State_Max = 6
    };

    class Argument;
    class Operation;
    class ContextManager;
    class ErrorManager;
    class Auto;

    typedef bexl::mem::RcoRef<Transaction> TransactionRef;
    typedef bexl::mem::ConstRcoRef<Operation> ConstOperationRef;
    typedef std::vector<ConstOperationRef> OperationVector;

    class Argument {
    public:
        Argument();
        explicit Argument(Flag flag);
        Argument(uint32_t key, Flag flag);
        explicit Argument(const ConstOperationRef& requestOperation);
        Argument(Flag flag, const ConstOperationRef& requestOperation);
        Argument(uint32_t key, Flag flag, const ConstOperationRef& requestOperation);
        Argument(const Argument& other);
        Argument& operator=(const Argument& other);
        ~Argument();

        uint32_t getKey() const { return key; }
        Argument& setKey(uint32_t k);
        Flag getFlag() const { return flag; }
        Argument& setFlag(Flag f);
        Argument& setFlag(unsigned int f);
        const ConstOperationRef& getRequestOperation() const { return requestOperation; }
        Argument& setRequestOperation(const ConstOperationRef& op);

    private:
        uint32_t key;
        Flag flag;
        ConstOperationRef requestOperation;
    };

    class Operation : public virtual bexl::mem::RefCntObject {
    public:
        static const char* const CLASS_NAME;  // "Operation"

        Operation();
        explicit Operation(const PropertySet& properties);
        // False, adding nothing, when a property of that name is present.
        bool add(const Property& property);
        const PropertySet& getProperties() const { return properties; }

    protected:
        ~Operation() override;

    private:
        PropertySet properties;
    };

    // The current transaction of each key lives in the thread's context.
    class ContextManager {
    public:
        typedef Transaction::TransactionRef TransactionRef;

        explicit ContextManager(Transaction& owner) : txn(owner) {}
        ContextManager(const ContextManager&) = delete;
        ContextManager& operator=(const ContextManager&) = delete;

        static uint32_t allocateKey();
        static bexl::mem::RcoRef<bexl::type::ContainerContext> current();
        // Null when the key holds nothing; LogicException when it holds
        // something else.
        static TransactionRef get(uint32_t key);
        // Makes t current for its key and remembers the one it displaces.
        static bool set(const TransactionRef& t);
        // Takes the key's transaction out and puts back the one it displaced.
        static TransactionRef remove(uint32_t key);

        uint32_t key() const;
        // Refused (null, false) for a transaction made with Flag_NoContext;
        // with Flag_Throw too, "Illegal context access in transaction ...".
        TransactionRef get() const;
        bool set();
        TransactionRef remove();

    private:
        bool allowed(const char* what) const;

        Transaction& txn;
    };

    class ErrorManager {
    public:
        explicit ErrorManager(Transaction& owner);
        ErrorManager(const ErrorManager&) = delete;
        ErrorManager& operator=(const ErrorManager&) = delete;
        virtual ~ErrorManager();

        // A family outside 1 to 19 is stored as 1.
        virtual ErrorManager& set(ErrorFamily family, const std::string& description);
        virtual bool isCalledByClient() const;
        virtual ErrorManager& add(const MultiException::InstanceRef& instance);
        virtual ErrorManager& add(const MultiException::InstanceVector& instances);
        // Hands the gathered instances to the current transaction of key.
        virtual bool add(uint32_t key);
        virtual ErrorManager& clear();
        // Throws what was gathered; with clear_first the gathering is
        // emptied and its copy thrown.
        [[noreturn]] virtual void raise(bool clear_first);
        virtual MultiException::InstanceVector get();
        virtual MultiException::InstanceVector get() const;

    private:
        Transaction& txn;
        std::unique_ptr<bexl::mt::CriticalSection>& sync;
        std::unique_ptr<MultiException> instances;
    };

    // Starts a fresh transaction for a scope and ends it when it started it.
    class Auto {
    public:
        explicit Auto(Transaction* transaction);
        explicit Auto(const TransactionRef& transaction);
        Auto(const Auto&) = delete;
        Auto& operator=(const Auto&) = delete;
        ~Auto();

        bool start();
        bool end();

    private:
        TransactionRef txn;
        bool started;
    };

    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool start();
    bool end();
    const SessionRef& getSession() const { return session; }
    int32_t getOwnerThread() const { return threadID; }
    const ConstOperationRef& getRequestOperation() const;
    void addResponseOperation(const ConstOperationRef& op);
    // A copy, owned by the caller.
    OperationVector* getResponseOperation() const;
    ContextManager& context() { return ctx; }
    const ContextManager& context() const { return ctx; }
    bool hasErrorManager() const;
    ErrorManager& errorManager();

    virtual Flag getFlag() const;
    virtual State getState() const;
    virtual bool isStateActive() const;
    // KEY unless the derived class uses a key of its own.
    virtual uint32_t key() const = 0;
    virtual std::string name() const = 0;

protected:
    // "Unable to operate on nil Session reference." for an unbound session,
    // "Invalid flag" for a flag outside 0 to 1023.
    Transaction(const SessionRef& session, const Argument& argument);
    ~Transaction() override;

    virtual void start2() = 0;
    virtual void end2() = 0;

    const TransactionRef& getSwappedTransaction() const { return swappedTransaction; }
    void setSwappedTransaction(const TransactionRef& t) { swappedTransaction = t; }

private:
    friend class ContextManager;
    friend class ErrorManager;

    void unexpectedState(const char* method, State expected);

    std::atomic<State> state;
    SessionRef session;
    OperationVector responseOperation;
    TransactionRef swappedTransaction;
    int32_t threadID;
    Argument argument;
    ContextManager ctx;
    std::atomic<ErrorManager*> eManager;
    std::unique_ptr<bexl::mt::CriticalSection> sync;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
