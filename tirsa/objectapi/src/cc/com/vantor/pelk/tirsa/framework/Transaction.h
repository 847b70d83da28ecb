// com::vantor::pelk::tirsa::framework::Transaction and TransactionStep: a
// unit of provider work made of a fixed number of ordered steps. The
// transaction runs the steps in order; when one does not succeed it rolls
// that step and every earlier one back, newest first, and may then give
// every step a clean-up call. At each checkpoint it calls serialize(), so
// that a derived transaction can record its progress and, after an
// interruption, continue with restart().
//
// The creator owns a Transaction and deletes it; steps are counted and the
// transaction keeps a reference to each until it is destroyed. A step
// belongs to one transaction for its whole life. Neither class locks: a
// transaction and its steps are used by one thread at a time. This is not
// the object layer's per-session api::Transaction.
#ifndef COM_VANTOR_PELK_TIRSA_FRAMEWORK_TRANSACTION_H
#define COM_VANTOR_PELK_TIRSA_FRAMEWORK_TRANSACTION_H

#include <cstdint>
#include <string>
#include <vector>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"

namespace com::vantor::pelk::tirsa::framework {

typedef std::string String;
typedef int32_t sint32;

// The numbers are the stored form.
enum TransactionState {
    TRANSACTION_INITIALIZING = 0,
    TRANSACTION_DESERIALIZING = 1,
    TRANSACTION_READY_FOR_EXECUTION = 2,
    TRANSACTION_EXECUTING = 3,
    TRANSACTION_ROLLING_BACK = 4,
    TRANSACTION_SUCCEEDED = 5,
    TRANSACTION_FAILED = 6
};

enum TransactionStepState {
    TRANSACTION_STEP_READY_FOR_EXECUTION = 0,
    TRANSACTION_STEP_EXECUTING = 1,
    TRANSACTION_STEP_ROLLING_BACK = 2,
    TRANSACTION_STEP_SUCCEEDED = 3,
    TRANSACTION_STEP_FAILED = 4,
    TRANSACTION_STEP_ROLLED_BACK = 5
};

// A step index that names no step.
const sint32 INVALID_STEP = -1;

// Stored numbers back to states: 0 to 5 for transactions, any other number
// TRANSACTION_FAILED; 0, 1, 2, 3 and 5 for steps, any other
// TRANSACTION_STEP_FAILED.
TransactionState toTransactionState(int stored);
TransactionStepState toTransactionStepState(int stored);

class Transaction;

class TransactionStep : public virtual bexl::mem::RefCntObject {
public:
    static const char* const CLASS_NAME;  // "TransactionStep"

    TransactionStep(const String& id, bool restartable);
    TransactionStep(const TransactionStep&) = delete;
    TransactionStep& operator=(const TransactionStep&) = delete;

    // TRANSACTION_STEP_SUCCEEDED is success, any other value failure.
    virtual TransactionStepState execute() = 0;
    // Called instead of execute for the step a restart resumes at.
    virtual TransactionStepState restart() = 0;
    virtual void rollback() = 0;
    // A last call after the run; the default only logs.
    virtual void cleanup();
    virtual void dumpTransactionStep();
    // The step's element of the stored form, indented to sit inside the
    // transaction's element.
    virtual String toXml();

    void setState(TransactionStepState state) { _state = state; }
    TransactionStepState getState() const { return _state; }
    // Once only: a step that already belongs to a transaction fails the
    // assertion "_transaction == NULL".
    void setTransaction(Transaction* transaction);
    Transaction* getTransaction() const { return _transaction; }
    String getId() const { return _id; }
    bool isRestartable() const { return _restartable; }

protected:
    ~TransactionStep() override;

private:
    String _id;
    TransactionStepState _state;
    bool _restartable;
    Transaction* _transaction;
};

typedef bexl::mem::RcoRef<TransactionStep> TransactionStepRef;

class Transaction {
public:
    static const char* const CLASS_NAME;  // "Transaction"

    Transaction(const String& id, sint32 numSteps, bool restartable, bool autoCleanup);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    virtual ~Transaction();

    // Calling order: addStep numSteps times, setRunnable, start; cleanup
    // when autoCleanup is off. A transaction left executing or rolling back
    // (a step threw, the process stopped) continues with restart. Every
    // call made in a state it does not accept logs, dumps the transaction
    // and fails a framework assertion, changing nothing.
    void addStep(const TransactionStepRef& step);
    void setRunnable();
    TransactionState start();
    TransactionState restart();
    // Refuses an index outside the steps added so far.
    TransactionStepRef getTransactionStep(sint32 stepNum);
    // Requires an end state; may run more than once.
    virtual void cleanup();

    TransactionState getState() const { return _state; }
    sint32 getNumSteps() const { return _numSteps; }
    sint32 getCurrentStep() const { return _currentStep; }
    sint32 getFailedStep() const { return _failedStep; }
    sint32 getRestartedStep() const { return _restartedStep; }
    bool isRestartable() const { return _restartable; }
    bool shouldAutoCleanup() const { return _autoCleanup; }
    String getId() const { return _id; }

    virtual void dumpTransaction();
    // Checkpoint and restore hooks; the defaults only log.
    virtual void serialize();
    virtual void deserialize(const std::string& stored);

protected:
    // The transaction's element of the stored form, without its steps.
    virtual String toXml();
    virtual void fromXml(const std::string& stored);
    // A restore, meant for deserialize: add the steps again (and set their
    // stored states), then beginRestore with the stored state and run
    // position, which requires TRANSACTION_INITIALIZING and enters
    // TRANSACTION_DESERIALIZING; setRestored, with every step added, then
    // enters the stored state.
    void beginRestore(TransactionState storedState, sint32 currentStep, sint32 failedStep);
    void setRestored();

    void debug_setStopAt(int step);
    void debug_setFailAt(int step);
    void debug_setCurrentStep(int step);
    void debug_clean();

private:
    void runSteps();
    void rollback();
    bool atDebugStep() const;
    [[noreturn]] void refuse(const std::string& text, const char* condition, const char* file,
                             unsigned int line);

    String _id;
    TransactionState _state;
    sint32 _numSteps;
    sint32 _currentStep;
    sint32 _failedStep;
    bool _restartable;
    sint32 _restartedStep;
    bool _autoCleanup;
    sint32 _numStepsAdded;
    TransactionState _serializedState;
    int _debug_stopStep;
    int _debug_failStep;
    std::vector<TransactionStepRef> _steps;
};

}  // namespace com::vantor::pelk::tirsa::framework

#endif
