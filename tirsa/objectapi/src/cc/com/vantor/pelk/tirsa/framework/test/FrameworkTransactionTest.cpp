// The framework's multi-step transactions (orders of execution, rollback,
// restart, checkpoints and clean-up, the debug steps, the refusals and the
// stored form), the multi-transactions over sessions' own transactions,
// and the auto-transaction iterator.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/LogCapture.h"
#include "support/FixtureClasses.h"
#include "support/FixtureInstance.h"
#include "support/FixtureSession.h"
#include "com/vantor/pelk/bexl/sys/system_error.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Transaction.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/meta/QualifierDef.h"
#include "com/vantor/pelk/tirsa/framework/AutoTransactionIterator.h"
#include "com/vantor/pelk/tirsa/framework/MultiTransaction.h"
#include "com/vantor/pelk/tirsa/framework/OperationFactory.h"
#include "com/vantor/pelk/tirsa/framework/Transaction.h"

namespace fwtest {
namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace fw = com::vantor::pelk::tirsa::framework;
using Journal = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Multi-step transactions

// A step whose outcomes are set by the test; every call goes to the journal.
class Step : public fw::TransactionStep {
public:
    Step(Journal& j, int index, bool restartable = true)
        : fw::TransactionStep("step" + std::to_string(index), restartable), journal(j), n(index)
    {
    }
    fw::TransactionStepState execute() override
    {
        journal.push_back("execute " + std::to_string(n));
        if (throwOnExecute)
            throw std::runtime_error("process stops");
        return executeOutcome;
    }
    fw::TransactionStepState restart() override
    {
        journal.push_back("restart " + std::to_string(n));
        return fw::TRANSACTION_STEP_SUCCEEDED;
    }
    void rollback() override
    {
        journal.push_back("rollback " + std::to_string(n));
        if (throwOnRollback) {
            throwOnRollback = false;
            throw std::runtime_error("process stops");
        }
    }
    void cleanup() override { journal.push_back("cleanup " + std::to_string(n)); }

    fw::TransactionStepState executeOutcome = fw::TRANSACTION_STEP_SUCCEEDED;
    bool throwOnExecute = false;
    bool throwOnRollback = false;

protected:
    ~Step() override {}

private:
    Journal& journal;
    const int n;
};

// A step that keeps the base's clean-up.
class PlainStep : public fw::TransactionStep {
public:
    explicit PlainStep(const std::string& id) : fw::TransactionStep(id, false) {}
    fw::TransactionStepState execute() override { return fw::TRANSACTION_STEP_SUCCEEDED; }
    fw::TransactionStepState restart() override { return fw::TRANSACTION_STEP_SUCCEEDED; }
    void rollback() override {}

protected:
    ~PlainStep() override {}
};

// Records each checkpoint as "cp <state>/<current step>".
class Txn : public fw::Transaction {
public:
    Txn(Journal& j, const std::string& id, int steps, bool restartable, bool autoCleanup)
        : fw::Transaction(id, steps, restartable, autoCleanup), journal(j)
    {
    }
    void serialize() override
    {
        journal.push_back("cp " + std::to_string(getState()) + "/" + std::to_string(getCurrentStep()));
    }
    using fw::Transaction::beginRestore;
    using fw::Transaction::debug_clean;
    using fw::Transaction::debug_setCurrentStep;
    using fw::Transaction::debug_setFailAt;
    using fw::Transaction::debug_setStopAt;
    using fw::Transaction::setRestored;
    using fw::Transaction::toXml;

private:
    Journal& journal;
};

// A transaction of n steps, made runnable, whose steps the test can set.
struct TxnRun {
    explicit TxnRun(int n, bool restartable = true, bool autoCleanup = false,
                 std::vector<bool> stepRestartable = {}, const std::string& id = "t")
        : txn(new Txn(journal, id, n, restartable, autoCleanup))
    {
        for (int i = 0; i < n; ++i) {
            const bool r = i < static_cast<int>(stepRestartable.size()) ? stepRestartable[i] : true;
            steps.emplace_back(new Step(journal, i, r));
            txn->addStep(steps.back());
        }
        txn->setRunnable();
    }
    // Each step's state number, in order.
    std::string stepStates() const
    {
        std::string out;
        for (const auto& step : steps)
            out += std::to_string(step->getState());
        return out;
    }
    Journal take()
    {
        Journal out;
        out.swap(journal);
        return out;
    }

    Journal journal;
    std::unique_ptr<Txn> txn;
    std::vector<com::vantor::pelk::bexl::mem::RcoRef<Step>> steps;
};

TEST(TransactionTest, StoredNumbersBackToStates)
{
    const int stored[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 100};
    const fw::TransactionState txn[] = {fw::TRANSACTION_FAILED, fw::TRANSACTION_INITIALIZING,
                                        fw::TRANSACTION_DESERIALIZING,
                                        fw::TRANSACTION_READY_FOR_EXECUTION,
                                        fw::TRANSACTION_EXECUTING, fw::TRANSACTION_ROLLING_BACK,
                                        fw::TRANSACTION_SUCCEEDED, fw::TRANSACTION_FAILED,
                                        fw::TRANSACTION_FAILED, fw::TRANSACTION_FAILED};
    const fw::TransactionStepState step[] = {
        fw::TRANSACTION_STEP_FAILED,       fw::TRANSACTION_STEP_READY_FOR_EXECUTION,
        fw::TRANSACTION_STEP_EXECUTING,    fw::TRANSACTION_STEP_ROLLING_BACK,
        fw::TRANSACTION_STEP_SUCCEEDED,    fw::TRANSACTION_STEP_FAILED,
        fw::TRANSACTION_STEP_ROLLED_BACK,  fw::TRANSACTION_STEP_FAILED,
        fw::TRANSACTION_STEP_FAILED,       fw::TRANSACTION_STEP_FAILED};
    for (std::size_t i = 0; i < sizeof(stored) / sizeof(stored[0]); ++i) {
        EXPECT_EQ(txn[i], fw::toTransactionState(stored[i])) << stored[i];
        EXPECT_EQ(step[i], fw::toTransactionStepState(stored[i])) << stored[i];
    }
}

TEST(TransactionTest, ZeroStepsSucceedAtOnce)
{
    for (bool autoCleanup : {false, true}) {
        TxnRun run(0, true, autoCleanup);
        EXPECT_EQ(fw::TRANSACTION_SUCCEEDED, run.txn->start());
        Journal expected = {"cp 3/0", "cp 5/0"};
        if (autoCleanup)
            expected.push_back("cp 5/0");
        EXPECT_EQ(expected, run.journal) << autoCleanup;
    }
}

// The orders of execution, checkpoints, rollback and clean-up of whole runs.
TEST(TransactionTest, RunOrders)
{
    const fw::TransactionStepState FAILED = fw::TRANSACTION_STEP_FAILED;
    const fw::TransactionStepState EXECUTING = fw::TRANSACTION_STEP_EXECUTING;
    struct Case {
        const char* name;
        int failAt;
        fw::TransactionStepState outcome;
        bool autoCleanup;
        fw::TransactionState state;
        int failed;
        int current;
        const char* stepStates;
        Journal journal;
    } cases[] = {
        {"all succeed", -1, FAILED, false, fw::TRANSACTION_SUCCEEDED, -1, 3, "333",
         {"cp 3/0", "cp 3/0", "execute 0", "cp 3/1", "execute 1", "cp 3/2", "execute 2", "cp 5/3"}},
        {"step 0 fails", 0, FAILED, false, fw::TRANSACTION_FAILED, 0, -1, "500",
         {"cp 3/0", "cp 3/0", "execute 0", "cp 3/0", "cp 4/0", "cp 4/0", "rollback 0", "cp 6/-1"}},
        {"step 1 of 3 fails", 1, FAILED, false, fw::TRANSACTION_FAILED, 1, -1, "550",
         {"cp 3/0", "cp 3/0", "execute 0", "cp 3/1", "execute 1", "cp 3/1", "cp 4/1", "cp 4/1",
          "rollback 1", "cp 4/0", "rollback 0", "cp 6/-1"}},
        {"executing counts as failed", 2, EXECUTING, false, fw::TRANSACTION_FAILED, 2, -1, "555",
         {"cp 3/0", "cp 3/0", "execute 0", "cp 3/1", "execute 1", "cp 3/2", "execute 2", "cp 3/2",
          "cp 4/2", "cp 4/2", "rollback 2", "cp 4/1", "rollback 1", "cp 4/0", "rollback 0",
          "cp 6/-1"}},
        {"auto clean-up after success", -1, FAILED, true, fw::TRANSACTION_SUCCEEDED, -1, 3, "333",
         {"cp 3/0", "cp 3/0", "execute 0", "cp 3/1", "execute 1", "cp 3/2", "execute 2", "cp 5/3",
          "cp 5/3", "cp 5/3", "cleanup 0", "cp 5/3", "cleanup 1", "cp 5/3", "cleanup 2"}},
        {"auto clean-up after failure", 1, FAILED, true, fw::TRANSACTION_FAILED, 1, -1, "550",
         {"cp 3/0", "cp 3/0", "execute 0", "cp 3/1", "execute 1", "cp 3/1", "cp 4/1", "cp 4/1",
          "rollback 1", "cp 4/0", "rollback 0", "cp 6/-1", "cp 6/-1", "cp 6/-1", "cleanup 0",
          "cp 6/-1", "cleanup 1", "cp 6/-1", "cleanup 2"}},
    };
    for (const Case& c : cases) {
        TxnRun run(3, true, c.autoCleanup);
        if (c.failAt >= 0)
            run.steps[c.failAt]->executeOutcome = c.outcome;
        EXPECT_EQ(c.state, run.txn->start()) << c.name;
        EXPECT_EQ(c.journal, run.journal) << c.name;
        EXPECT_EQ(c.failed, run.txn->getFailedStep()) << c.name;
        EXPECT_EQ(c.current, run.txn->getCurrentStep()) << c.name;
        EXPECT_EQ(c.stepStates, run.stepStates()) << c.name;
    }
}

TEST(TransactionTest, CleanupRunsAgainAndKeepsTheState)
{
    TxnRun run(2);
    ASSERT_EQ(fw::TRANSACTION_SUCCEEDED, run.txn->start());
    run.take();
    run.txn->cleanup();
    run.txn->cleanup();
    EXPECT_EQ((Journal{"cp 5/2", "cp 5/2", "cleanup 0", "cp 5/2", "cleanup 1", "cp 5/2", "cp 5/2",
                       "cleanup 0", "cp 5/2", "cleanup 1"}),
              run.journal);
    EXPECT_EQ(fw::TRANSACTION_SUCCEEDED, run.txn->getState());
}

// Interrupted runs (a step that throws stands for a process stop) and what
// restart makes of them.
TEST(TransactionTest, RestartAfterInterruptedExecution)
{
    struct Case {
        const char* name;
        bool restartable;
        bool stepRestartable;
        fw::TransactionState state;
        int failed;
        int restarted;
        const char* stepStates;
        Journal journal;
    } cases[] = {
        {"restartable", true, true, fw::TRANSACTION_SUCCEEDED, -1, 1, "333",
         {"cp 3/1", "cp 3/1", "restart 1", "cp 3/2", "execute 2", "cp 5/3"}},
        {"step not restartable", true, false, fw::TRANSACTION_FAILED, 1, 1, "550",
         {"cp 3/1", "cp 3/1", "cp 3/1", "cp 4/1", "cp 4/1", "rollback 1", "cp 4/0", "rollback 0",
          "cp 6/-1"}},
        {"transaction not restartable", false, true, fw::TRANSACTION_FAILED, 1, 1, "550",
         {"cp 4/1", "cp 4/1", "cp 4/1", "rollback 1", "cp 4/0", "rollback 0", "cp 6/-1"}},
    };
    for (const Case& c : cases) {
        TxnRun run(3, c.restartable, false, {true, c.stepRestartable, true});
        run.steps[1]->throwOnExecute = true;
        EXPECT_THROW(run.txn->start(), std::runtime_error) << c.name;
        EXPECT_EQ(fw::TRANSACTION_EXECUTING, run.txn->getState()) << c.name;
        EXPECT_EQ(1, run.txn->getCurrentStep()) << c.name;
        EXPECT_EQ(fw::TRANSACTION_STEP_EXECUTING, run.steps[1]->getState()) << c.name;
        run.steps[1]->throwOnExecute = false;
        run.take();
        tirsatest::LogCapture log;
        EXPECT_EQ(c.state, run.txn->restart()) << c.name;
        EXPECT_EQ(c.journal, run.journal) << c.name;
        EXPECT_EQ(c.failed, run.txn->getFailedStep()) << c.name;
        EXPECT_EQ(c.restarted, run.txn->getRestartedStep()) << c.name;
        EXPECT_EQ(c.stepStates, run.stepStates()) << c.name;
        const Journal errors = log.lines("ERROR : Transaction t:");
        if (!c.restartable)
            EXPECT_EQ(Journal{"ERROR : Transaction t:  Attempted to restart transaction that is "
                              "not restartable"},
                      errors);
        else if (!c.stepRestartable)
            EXPECT_EQ(Journal{"ERROR : Transaction t:  Attempted to restart transaction step that "
                              "is not restartable"},
                      errors);
        else
            EXPECT_EQ(Journal{}, errors);
    }
}

TEST(TransactionTest, RestartFinishesAnInterruptedRollback)
{
    TxnRun run(3);
    run.steps[2]->executeOutcome = fw::TRANSACTION_STEP_FAILED;
    run.steps[1]->throwOnRollback = true;
    EXPECT_THROW(run.txn->start(), std::runtime_error);
    EXPECT_EQ(fw::TRANSACTION_ROLLING_BACK, run.txn->getState());
    EXPECT_EQ(1, run.txn->getCurrentStep());
    run.take();
    tirsatest::LogCapture log;
    EXPECT_EQ(fw::TRANSACTION_FAILED, run.txn->restart());
    EXPECT_EQ((Journal{"cp 4/1", "cp 4/1", "rollback 1", "cp 4/0", "rollback 0", "cp 6/-1"}),
              run.journal);
    EXPECT_EQ("555", run.stepStates());
    EXPECT_EQ((Journal{"ERROR : Transaction t:  Restarting a transaction with rollback already in "
                       "progress"}),
              log.lines("ERROR : Transaction t:"));
}

TEST(TransactionTest, DebugStopLeavesTheStepForRestart)
{
    TxnRun run(3);
    run.txn->debug_setStopAt(1);
    EXPECT_EQ(fw::TRANSACTION_EXECUTING, run.txn->start());
    EXPECT_EQ(1, run.txn->getCurrentStep());
    EXPECT_EQ("300", run.stepStates());
    EXPECT_EQ((Journal{"cp 3/0", "cp 3/0", "execute 0"}), run.take());
    run.txn->debug_clean();
    EXPECT_EQ(fw::TRANSACTION_SUCCEEDED, run.txn->restart());
    EXPECT_EQ((Journal{"cp 3/1", "cp 3/1", "restart 1", "cp 3/2", "execute 2", "cp 5/3"}),
              run.journal);
}

// A simulated failure at step k stops before k and leaves the transaction
// rolling back at k, as an interruption would; restart then rolls back.
TEST(TransactionTest, DebugFailInterruptsBeforeTheRollback)
{
    TxnRun run(3, true, true);
    tirsatest::LogCapture log(com::vantor::pelk::bexl::log::Severity_INFO);
    run.txn->debug_setFailAt(1);
    EXPECT_EQ(fw::TRANSACTION_ROLLING_BACK, run.txn->start());
    EXPECT_EQ(1, run.txn->getCurrentStep());
    EXPECT_EQ(1, run.txn->getFailedStep());
    // No clean-up: the run has not ended.
    EXPECT_EQ((Journal{"cp 3/0", "cp 3/0", "execute 0", "cp 3/1", "cp 4/1"}), run.take());
    const std::string text = log.fresh();
    EXPECT_EQ((Journal{"INFO : debug_setFailAt 1 running started -- working in debug mode"}),
              tirsatest::LogCapture::select(text, "INFO : debug_"));
    EXPECT_EQ((Journal{"ERROR : Transaction in DEBUG mode, simulate FAIL",
                       "ERROR : Transaction in DEBUG mode, simulate STOP"}),
              tirsatest::LogCapture::select(text, "ERROR : Transaction in DEBUG"));
    run.txn->debug_clean();
    EXPECT_EQ(fw::TRANSACTION_FAILED, run.txn->restart());
    EXPECT_EQ((Journal{"cp 4/1", "cp 4/1", "rollback 1", "cp 4/0", "rollback 0", "cp 6/-1"}),
              run.journal);
    EXPECT_EQ("550", run.stepStates());
}

TEST(TransactionTest, DebugSetCurrentStepRunsFromThere)
{
    TxnRun run(3, false);
    run.txn->debug_setCurrentStep(2);
    EXPECT_EQ(fw::TRANSACTION_EXECUTING, run.txn->getState());
    EXPECT_EQ(fw::TRANSACTION_FAILED, run.txn->restart());
    EXPECT_EQ((Journal{"cp 4/2", "cp 4/2", "cp 4/2", "rollback 2", "cp 4/1", "rollback 1",
                       "cp 4/0", "rollback 0", "cp 6/-1"}),
              run.journal);
}

// Every refused call logs, dumps, fails the assertion and changes nothing.
TEST(TransactionTest, RefusedCalls)
{
    struct Case {
        const char* name;
        std::function<void(TxnRun&)> prepare;
        std::function<void(TxnRun&)> call;
        const char* logged;
        const char* condition;
    } cases[] = {
        {"start twice", [](TxnRun& r) { r.txn->start(); }, [](TxnRun& r) { r.txn->start(); },
         "Transaction t:  Attempted to start transaction when transaction was not ready.  State = 5",
         "TRANSACTION_READY_FOR_EXECUTION == _state"},
        {"cleanup before the end", [](TxnRun&) {}, [](TxnRun& r) { r.txn->cleanup(); },
         "Transaction t:  Attempted to clean up transaction when transaction was not finished "
         "executing.  State = 2",
         "(TRANSACTION_SUCCEEDED == _state) || (TRANSACTION_FAILED == _state)"},
        {"add after runnable", [](TxnRun&) {},
         [](TxnRun& r) { r.txn->addStep(new PlainStep("late")); },
         "Transaction t:  Attempted to add step when transaction was not initialzing.  State = 2",
         "TRANSACTION_INITIALIZING == _state"},
        {"restart when ready", [](TxnRun&) {}, [](TxnRun& r) { r.txn->restart(); },
         "Transaction t:  Attempted to restart transaction when transaction was not ready.  State = 2",
         "!((TRANSACTION_EXECUTING != _state) && (TRANSACTION_ROLLING_BACK != _state))"},
        {"runnable twice", [](TxnRun&) {}, [](TxnRun& r) { r.txn->setRunnable(); },
         "Transaction t:  Attempted to set transaction runable when transaction was not "
         "initialzing.  State = 2",
         "TRANSACTION_INITIALIZING == _state"},
        {"restored when not deserializing", [](TxnRun&) {}, [](TxnRun& r) { r.txn->setRestored(); },
         "Transaction t:  Attempted to mark a transaction as restored when transaction was not "
         "deserializing.  State = 2",
         "TRANSACTION_DESERIALIZING == _state"},
        {"step -1", [](TxnRun&) {}, [](TxnRun& r) { r.txn->getTransactionStep(-1); },
         "Transaction t:  Invalid step requested.  Attempted to retrieve step -1.  Transaction "
         "contains 2 steps",
         "(stepNum >= 0) && (stepNum < _numSteps)"},
        {"step past the end", [](TxnRun&) {}, [](TxnRun& r) { r.txn->getTransactionStep(2); },
         "Transaction t:  Invalid step requested.  Attempted to retrieve step 2.  Transaction "
         "contains 2 steps",
         "(stepNum >= 0) && (stepNum < _numSteps)"},
    };
    for (const Case& c : cases) {
        TxnRun run(2);
        c.prepare(run);
        const fw::TransactionState before = run.txn->getState();
        const std::string states = run.stepStates();
        tirsatest::LogCapture log(com::vantor::pelk::bexl::log::Severity_INFO);
        try {
            c.call(run);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const api::LogicException& e) {
            EXPECT_TRUE(std::regex_match(
                e.detail(), std::regex(std::regex_replace(c.condition, std::regex(R"([()!|&])"),
                                                          R"(\$&)")
                                       + " at .*Transaction\\.cpp:[0-9]+")))
                << c.name << ": " << e.detail();
        }
        const std::string text = log.fresh();
        EXPECT_EQ(Journal{std::string("ERROR : ") + c.logged},
                  tirsatest::LogCapture::select(text, "ERROR : Transaction t:"))
            << c.name;
        EXPECT_EQ(Journal{"INFO : Transaction dump"},
                  tirsatest::LogCapture::select(text, "INFO : Transaction dump"))
            << c.name;
        EXPECT_EQ(before, run.txn->getState()) << c.name;
        EXPECT_EQ(states, run.stepStates()) << c.name;
    }
}

TEST(TransactionTest, StepsWhileBuilding)
{
    Journal journal;
    Txn txn(journal, "b", 3, true, false);
    txn.addStep(new PlainStep("s0"));
    // An index below the fixed count but not yet added names no step.
    EXPECT_THROW(txn.getTransactionStep(1), api::LogicException);
    EXPECT_EQ("s0", txn.getTransactionStep(0)->getId());
    try {
        txn.setRunnable();
        ADD_FAILURE() << "runnable with 1 of 3 steps";
    } catch (const api::LogicException& e) {
        EXPECT_EQ(0u, std::string(e.detail()).find("_numStepsAdded == _numSteps at "));
    }
    // A null step fails on the reference before anything changes.
    EXPECT_THROW(txn.addStep(fw::TransactionStepRef()), com::vantor::pelk::bexl::sys::system_error);
    txn.addStep(new PlainStep("s1"));
    txn.addStep(new PlainStep("s2"));
    try {
        txn.addStep(new PlainStep("s3"));
        ADD_FAILURE() << "a fourth step";
    } catch (const api::LogicException& e) {
        EXPECT_EQ(0u, std::string(e.detail()).find("_numStepsAdded < _numSteps at "));
    }
    txn.setRunnable();
    EXPECT_EQ(fw::TRANSACTION_SUCCEEDED, txn.start());
}

TEST(TransactionTest, AStepBelongsToOneTransaction)
{
    Journal journal;
    Txn first(journal, "one", 1, true, false);
    Txn second(journal, "two", 1, true, false);
    const fw::TransactionStepRef step(new PlainStep("shared"));
    first.addStep(step);
    tirsatest::LogCapture log(com::vantor::pelk::bexl::log::Severity_INFO);
    try {
        second.addStep(step);
        ADD_FAILURE() << "added twice";
    } catch (const api::LogicException& e) {
        EXPECT_EQ(0u, std::string(e.detail()).find("_transaction == NULL at "));
    }
    const std::string text = log.fresh();
    EXPECT_EQ((Journal{"ERROR : TransactionStep shared:  Already belongs to a transaction."}),
              tirsatest::LogCapture::select(text, "ERROR : TransactionStep"));
    EXPECT_EQ((Journal{"INFO :   Transaction step dump"}),
              tirsatest::LogCapture::select(text, "INFO :   Transaction step"));
    EXPECT_EQ(&first, step->getTransaction());
    EXPECT_THROW(second.getTransactionStep(0), api::LogicException);
}

TEST(TransactionTest, DumpAndDefaultHooks)
{
    Journal journal;
    fw::Transaction txn("d", 1, true, false);
    const fw::TransactionStepRef step(new PlainStep("p"));
    tirsatest::LogCapture log;
    step->cleanup();
    txn.addStep(step);
    step->cleanup();
    txn.serialize();
    txn.deserialize("<PfTransaction/>");
    txn.dumpTransaction();
    std::ostringstream owner;
    owner << static_cast<const void*>(&txn);
    EXPECT_EQ((Journal{
                  "DEBUG : Transaction unowned step p:  Default cleanup - nothing to do",
                  "DEBUG : Transaction d:  Added step 1",
                  "DEBUG : Transaction d step p:  Default cleanup - nothing to do",
                  "DEBUG : serialize - default implmementation does nothing",
                  "DEBUG : deserialize - default implmementation does nothing",
                  "INFO : Transaction dump",
                  "INFO :   _id:              \"d\"",
                  "INFO :   _state:           0",
                  "INFO :   _numSteps:        1",
                  "INFO :   _currentStep:     -1",
                  "INFO :   _failedStep:      -1",
                  "INFO :   _restartable:     1",
                  "INFO :   _autoCleanup:     0",
                  "INFO :   _numStepsAdded:   1",
                  "INFO :   _serializedState: 6",
                  "INFO :   Transaction step dump",
                  "INFO :     _id:          \"p\"",
                  "INFO :     _state:       0",
                  "INFO :     _restartable: 0",
                  "INFO :     _transaction: " + owner.str(),
              }),
              log.lines(""));
}

// A derived transaction brings a stored transaction back and continues it.
TEST(TransactionTest, RestoreThenRestart)
{
    Journal journal;
    Txn txn(journal, "r", 2, true, false);
    com::vantor::pelk::bexl::mem::RcoRef<Step> first(new Step(journal, 0));
    com::vantor::pelk::bexl::mem::RcoRef<Step> second(new Step(journal, 1));
    txn.addStep(first);
    txn.addStep(second);
    first->setState(fw::TRANSACTION_STEP_SUCCEEDED);
    second->setState(fw::TRANSACTION_STEP_EXECUTING);
    txn.beginRestore(fw::TRANSACTION_EXECUTING, 1, -1);
    EXPECT_EQ(fw::TRANSACTION_DESERIALIZING, txn.getState());
    txn.setRestored();
    EXPECT_EQ(fw::TRANSACTION_EXECUTING, txn.getState());
    EXPECT_EQ(fw::TRANSACTION_SUCCEEDED, txn.restart());
    EXPECT_EQ((Journal{"cp 3/1", "cp 3/1", "restart 1", "cp 5/2"}), journal);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stored form, with ids that need escaping, against the golden file.
TEST(TransactionTest, StoredFormMatchesGoldenFile)
{
    Journal journal;
    Txn txn(journal, "move <a> & \"b\"", 2, true, false);
    const fw::TransactionStepRef first(new PlainStep("copy <1>"));
    const fw::TransactionStepRef second(new PlainStep("drop & \"2\""));
    txn.addStep(first);
    txn.addStep(second);
    txn.setRunnable();
    second->setState(fw::TRANSACTION_STEP_ROLLED_BACK);
    const std::string stored = txn.toXml() + first->toXml() + second->toXml();
    const std::string golden = readFile(std::string(FW_TEST_DIR) + "/golden/PfTransaction.xml");
    ASSERT_FALSE(golden.empty()) << FW_TEST_DIR;
    EXPECT_EQ(golden, stored);
}

// ---------------------------------------------------------------------------
// Multi-transactions

// An object-layer transaction that tells its start and end in the journal;
// its start step fails when asked.
class GroupTxn : public api::Transaction {
public:
    GroupTxn(const api::SessionRef& session, const std::string& n, Journal& j, bool ok = true)
        : api::Transaction(session, Argument(Flag_NoContext)), nm(n), journal(j), startOk(ok)
    {
    }
    uint32_t key() const override { return KEY; }
    std::string name() const override { return nm; }

protected:
    ~GroupTxn() override {}
    void start2() override
    {
        journal.push_back("start " + nm);
        if (!startOk)
            throw std::runtime_error("start refused");
    }
    void end2() override { journal.push_back("end " + nm); }

private:
    const std::string nm;
    Journal& journal;
    const bool startOk;
};

int orderCalls = 0;
bool byName(const fw::MultiTransaction::TransactionRef& a, const fw::MultiTransaction::TransactionRef& b)
{
    ++orderCalls;
    return a->name() < b->name();
}

class Group : public fw::MultiTransaction {
public:
    explicit Group(OrderFunction f) : fw::MultiTransaction(f) {}
    std::string names() const
    {
        std::ostringstream os;
        printTransactions(os);
        return os.str();
    }

protected:
    ~Group() override {}
};

struct Sessions {
    Sessions()
    {
        for (int i = 0; i < 4; ++i)
            all.push_back(tirsatest::FixtureSession::empty());
    }
    std::vector<api::SessionRef> all;
};

TEST(MultiTransactionTest, AddKeepsOnePerSession)
{
    Sessions s;
    Journal journal;
    com::vantor::pelk::bexl::mem::RcoRef<Group> group(new Group(byName));
    const api::Transaction::TransactionRef a(new GroupTxn(s.all[0], "A", journal));
    EXPECT_TRUE(group->add(a));
    EXPECT_FALSE(group->add(new GroupTxn(s.all[0], "A2", journal)));
    EXPECT_FALSE(group->add(api::Transaction::TransactionRef()));
    EXPECT_TRUE(group->add(new GroupTxn(s.all[1], "B", journal)));
    EXPECT_EQ("A\nB\n", group->names());
    EXPECT_EQ(a.get(), group->hasTransactionFromSession(s.all[0]).get());
    EXPECT_FALSE(group->hasTransactionFromSession(s.all[2]));
    group->start();
    try {
        group->add(new GroupTxn(s.all[2], "C", journal));
        ADD_FAILURE() << "added to a started group";
    } catch (const api::Exception& e) {
        EXPECT_STREQ("MultiTransaction::add: cannot add transaction when multitransaction is "
                     "already started: C",
                     e.detail());
        EXPECT_EQ(api::ERROR_FAMILY_FAILED, e.family());
    }
    group->end();
    EXPECT_EQ((Journal{"start A", "start B", "end B", "end A"}), journal);
}

TEST(MultiTransactionTest, EmptyGroupStartsWithoutOrdering)
{
    orderCalls = 0;
    com::vantor::pelk::bexl::mem::RcoRef<Group> group(new Group(byName));
    group->start();
    group->end();
    Sessions s;
    Journal journal;
    com::vantor::pelk::bexl::mem::RcoRef<Group> one(new Group(nullptr));
    one->add(new GroupTxn(s.all[0], "only", journal));
    one->start();
    one->end();
    EXPECT_EQ(0, orderCalls);
    EXPECT_EQ((Journal{"start only", "end only"}), journal);
}

// Sorted start; a failed start ends it and those started before it, newest
// first, and leaves the group collecting with all its transactions.
TEST(MultiTransactionTest, FailedStartEndsWhatItStarted)
{
    Sessions s;
    Journal journal;
    com::vantor::pelk::bexl::mem::RcoRef<Group> group(new Group(byName));
    group->add(new GroupTxn(s.all[0], "C", journal));
    group->add(new GroupTxn(s.all[1], "A", journal));
    group->add(new GroupTxn(s.all[2], "B", journal, false));
    tirsatest::LogCapture log(com::vantor::pelk::bexl::log::Severity_NOTICE);
    try {
        group->start();
        ADD_FAILURE() << "started";
    } catch (const api::Exception& e) {
        EXPECT_STREQ("MultiTransaction::start: cannot start transaction B", e.detail());
    }
    EXPECT_EQ((Journal{"start A", "start B", "end A"}), journal);
    EXPECT_EQ("A\nB\nC\n", group->names());
    const std::string text = log.fresh();
    EXPECT_EQ((Journal{"ERROR : startTransactions() - cannot start B, it's either already started "
                       "or the start2 method failed"}),
              tirsatest::LogCapture::select(text, "ERROR : startTransactions()"));
    EXPECT_EQ((Journal{"NOTICE : startTransactions() - Transaction::end of B returns false"}),
              tirsatest::LogCapture::select(text, "NOTICE : "));
    // Collecting again.
    EXPECT_TRUE(group->add(new GroupTxn(s.all[3], "D", journal)));
}

// A transaction this thread started already is left to whoever started
// it; the group's own are ended.
TEST(MultiTransactionTest, AlreadyStartedHereIsLeftAlone)
{
    Sessions s;
    Journal journal;
    const api::Transaction::TransactionRef mine(new GroupTxn(s.all[1], "B", journal));
    ASSERT_TRUE(mine->start());
    EXPECT_TRUE(fw::TransactionAlreadyStartedInThisThread(mine));
    com::vantor::pelk::bexl::mem::RcoRef<Group> group(new Group(byName));
    group->add(new GroupTxn(s.all[0], "A", journal));
    group->add(mine);
    group->add(new GroupTxn(s.all[2], "C", journal));
    EXPECT_THROW(group->start(), api::Exception);
    EXPECT_EQ((Journal{"start B", "start A", "end A"}), journal);
    EXPECT_EQ(api::Transaction::State_Started, mine->getState());
    // Started again, the group fails on its first transaction, started
    // before by this thread, and leaves every transaction as it was.
    journal.clear();
    com::vantor::pelk::bexl::mem::RcoRef<Group> twice(new Group(byName));
    twice->add(new GroupTxn(s.all[0], "A", journal));
    twice->add(new GroupTxn(s.all[2], "C", journal));
    twice->start();
    EXPECT_THROW(twice->start(), api::Exception);
    EXPECT_EQ((Journal{"start A", "start C"}), journal);
    twice->end();
    EXPECT_EQ((Journal{"start A", "start C", "end C", "end A"}), journal);
    mine->end();
}

TEST(MultiTransactionTest, StartedElsewhereIsAskedAndEnded)
{
    Sessions s;
    Journal journal;
    api::Transaction::TransactionRef other;
    std::thread([&] {
        other = new GroupTxn(s.all[0], "A", journal);
        other->start();
    }).join();
    EXPECT_FALSE(fw::TransactionAlreadyStartedInThisThread(other));
    com::vantor::pelk::bexl::mem::RcoRef<Group> group(new Group(byName));
    group->add(other);
    tirsatest::LogCapture log(com::vantor::pelk::bexl::log::Severity_ERROR);
    EXPECT_THROW(group->start(), api::Exception);
    // Its start() was called (and refused by its state); then it was ended.
    EXPECT_EQ((Journal{"start A", "end A"}), journal);
    EXPECT_EQ(1u, log.lines("ERROR : Transaction is in unexpected state for method start()").size());
}

TEST(MultiTransactionTest, ReleasedStartedGroupEndsItsTransactions)
{
    Sessions s;
    Journal journal;
    {
        com::vantor::pelk::bexl::mem::RcoRef<Group> group(new Group(byName));
        group->add(new GroupTxn(s.all[1], "B", journal));
        group->add(new GroupTxn(s.all[0], "A", journal));
        group->start();
    }
    EXPECT_EQ((Journal{"start A", "start B", "end B", "end A"}), journal);
}

// An association of references: Lost (external, no class to reference),
// Local (not external) and Odd (its qualifier not a boolean).
struct ExternalDefs {
    ExternalDefs()
        : external("Vantor_external", api::Type::TYPE_BOOLEAN, 0x01FF, nullptr, 0),
          label("Vantor_external", api::Type::TYPE_STRING, 0x01FF, nullptr, 0),
          yes(external, api::Value(true, api::Type::TYPE_BOOLEAN)),
          no(external, api::Value(false, api::Type::TYPE_BOOLEAN)),
          text(label, api::Value("yes", api::Type::TYPE_STRING)),
          odd("Odd", api::Type::TYPE_REFERENCE, &text, nullptr, &tirsatest::classes::disk(),
              api::Value(api::Type::TYPE_REFERENCE)),
          local("Local", api::Type::TYPE_REFERENCE, &no, &odd, &tirsatest::classes::disk(),
                api::Value(api::Type::TYPE_REFERENCE)),
          lost("Lost", api::Type::TYPE_REFERENCE, &yes, &local, nullptr,
               api::Value(api::Type::TYPE_REFERENCE)),
          plain("Plain", api::Type::TYPE_REFERENCE, nullptr, nullptr, nullptr,
                api::Value(api::Type::TYPE_REFERENCE)),
          cls(&api::Association::classDef(), "root/fwtx:FWX_Links", nullptr, &lost, nullptr,
              nullptr, nullptr, &tirsatest::FixtureInstance::make, nullptr, 0)
    {
    }
    const api::meta::QualifierDef external, label;
    const api::meta::Qualifier yes, no, text;
    const api::meta::PropertyDef odd, local, lost, plain;
    const api::meta::ClassDef cls;
};

TEST(MultiTransactionTest, BooleanQualifiers)
{
    const ExternalDefs defs;
    EXPECT_TRUE(fw::hasBooleanQualifier(defs.lost, "Vantor_external"));
    EXPECT_FALSE(fw::hasBooleanQualifier(defs.local, "Vantor_external"));
    EXPECT_FALSE(fw::hasBooleanQualifier(defs.plain, "Vantor_external"));
    EXPECT_THROW(fw::hasBooleanQualifier(defs.odd, "Vantor_external"), api::Exception);
}

TEST(MultiTransactionTest, ExternalReferenceWithoutAClassIsPassedOver)
{
    const ExternalDefs defs;
    Sessions s;
    com::vantor::pelk::bexl::mem::RcoRef<Group> group(new Group(byName));
    tirsatest::LogCapture log(com::vantor::pelk::bexl::log::Severity_WARNING);
    // Lost comes first and is passed over; Odd then fails reading its qualifier.
    EXPECT_THROW(group->addTransactionsForAssociationReferences(defs.cls, s.all[0]), api::Exception);
    EXPECT_EQ((Journal{"WARNING : addTransactionsForAssociationReferences() - Cannot find the type "
                       "of external reference Lost from association root/fwtx:FWX_Links"}),
              log.lines("WARNING : addTransactionsFor"));
    EXPECT_EQ("", group->names());
    // A role without a class to reference adds nothing; an unknown role fails.
    group->addTransactionsForAssociationReference(defs.cls, "Lost", fw::OperationFactory::createGetPropertyOperation(defs.cls), s.all[0]);
    EXPECT_EQ("", group->names());
    EXPECT_THROW(group->addTransactionsForAssociationReference(
                     defs.cls, "Nowhere", fw::OperationFactory::createGetPropertyOperation(defs.cls), s.all[0]),
                 api::Exception);
}

// ---------------------------------------------------------------------------
// Auto-transaction iterator

// A session whose transactions, one new per call, tell which session and
// operation they were made for.
class TxnSession : public tirsatest::FixtureSession {
public:
    TxnSession(const std::string& n, Journal& j)
        : tirsatest::FixtureSession({&tirsatest::classes::disk(), &tirsatest::classes::link()}, n + ":p"),
          nm(n), journal(j)
    {
    }
    api::Transaction::ContextManager::TransactionRef getTransaction(
        const api::Transaction::Argument& argument) const override
    {
        if (shared)
            return shared;
        std::string label = nm;
        const api::Transaction::ConstOperationRef& op = argument.getRequestOperation();
        if (op) {
            label += " " + op->getProperties().find("MethodName")->getValue().getString() + " "
                     + op->getProperties().find("ObjectClass")->getValue().getString();
        }
        last = new GroupTxn(api::SessionRef(const_cast<TxnSession*>(this)), label, journal);
        return last;
    }
    api::Transaction::TransactionRef shared;
    mutable api::Transaction::TransactionRef last;

protected:
    ~TxnSession() override {}

private:
    const std::string nm;
    Journal& journal;
};

fw::AutoTransactionIterator::InstanceIteratorRef over(const std::vector<api::InstanceRef>& items)
{
    auto* it = new api::meta::InstanceVectorCollectorIterator;
    fw::AutoTransactionIterator::InstanceIteratorRef out(it);
    for (const api::InstanceRef& item : items)
        it->getVector().push_back(item);
    it->setBegin();
    return out;
}

struct Walk {
    Walk()
        : s1(new TxnSession("S1", journal)), s2(new TxnSession("S2", journal))
    {
    }
    // The transactions refer to their sessions.
    ~Walk()
    {
        for (TxnSession* s : {s1.get(), s2.get()}) {
            s->last = nullptr;
            s->shared = nullptr;
        }
    }
    api::InstanceRef item(const api::SessionRef& s, const api::ClassDef& cls)
    {
        return new tirsatest::FixtureInstance(s.get(), cls, api::PropertySet());
    }
    Journal journal;
    com::vantor::pelk::bexl::mem::RcoRef<TxnSession> s1, s2;
};

TEST(AutoTransactionIteratorTest, OneTransactionPerRunOfASession)
{
    Walk w;
    const api::ClassDef& disk = tirsatest::classes::disk();
    const std::string op = " GetProperty " + disk.getFqName();
    {
        fw::AutoTransactionIterator::InstanceIteratorRef it =
            fw::AutoTransactionIterator::getAutoTransactionIterator(
                over({w.item(w.s1.get(), disk), w.item(w.s1.get(), disk),
                      w.item(w.s2.get(), tirsatest::classes::link()), w.item(w.s1.get(), disk)}),
                fw::AutoTransactionIterator::ConstOperationRef());
        std::vector<std::size_t> seen;
        while (it->hasNext()) {
            it->next();
            seen.push_back(w.journal.size());
        }
        // Opened after each change of session; the operation of the first
        // instance's class serves them all.
        EXPECT_EQ((std::vector<std::size_t>{1, 1, 3, 5}), seen);
    }
    EXPECT_EQ((Journal{"start S1" + op, "end S1" + op, "start S2" + op, "end S2" + op,
                       "start S1" + op, "end S1" + op}),
              w.journal);
}

TEST(AutoTransactionIteratorTest, WrappingAgainReplacesTheOperation)
{
    Walk w;
    const api::ClassDef& disk = tirsatest::classes::disk();
    fw::AutoTransactionIterator::InstanceIteratorRef first =
        fw::AutoTransactionIterator::getAutoTransactionIterator(
            over({w.item(w.s1.get(), disk)}), fw::AutoTransactionIterator::ConstOperationRef());
    fw::AutoTransactionIterator* raw = dynamic_cast<fw::AutoTransactionIterator*>(first.get());
    ASSERT_NE(nullptr, raw);
    fw::AutoTransactionIterator::InstanceIteratorRef again =
        fw::AutoTransactionIterator::getAutoTransactionIterator(
            first, fw::OperationFactory::createRequestOperation("X_Class", "Probe"));
    EXPECT_EQ(raw, again.get());
    const api::ConstInstanceIterator& asConst = *again;
    asConst.next();
    EXPECT_EQ((Journal{"start S1 Probe X_Class"}), w.journal);
}

// A transaction ended by someone else does not make the next session's
// transaction, which the iterator did not start, count as its own.
TEST(AutoTransactionIteratorTest, EndsOnlyWhatItStarted)
{
    Walk w;
    const api::ClassDef& disk = tirsatest::classes::disk();
    const api::Transaction::TransactionRef foreign(new GroupTxn(w.s2.get(), "S2 own", w.journal));
    ASSERT_TRUE(foreign->start());
    w.s2->shared = foreign;
    {
        fw::AutoTransactionIterator::InstanceIteratorRef it =
            fw::AutoTransactionIterator::getAutoTransactionIterator(
                over({w.item(w.s1.get(), disk), w.item(w.s2.get(), disk)}),
                fw::OperationFactory::createRequestOperation("C", "M"));
        it->next();
        ASSERT_TRUE(w.s1->last);
        // Someone else ends the iterator's transaction of S1.
        ASSERT_TRUE(w.s1->last->end());
        it->next();
    }
    EXPECT_EQ(api::Transaction::State_Started, foreign->getState());
    EXPECT_EQ((Journal{"start S2 own", "start S1 M C", "end S1 M C"}), w.journal);
    foreign->end();
}

}  // namespace
}  // namespace fwtest
