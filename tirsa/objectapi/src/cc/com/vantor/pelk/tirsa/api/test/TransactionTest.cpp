// Transactions: the state machine and its texts, the current transaction
// of a key per thread (nesting restores each predecessor), context-free
// transactions, error gathering and the scoped guard.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "com/vantor/pelk/bexl/mt/Runnable.h"
#include "com/vantor/pelk/bexl/mt/Thread.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Transaction.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "support/ExpectFailure.h"
#include "support/FixtureClasses.h"
#include "support/FixtureInstance.h"
#include "support/FixtureSession.h"
#include "support/LogCapture.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace bexl = com::vantor::pelk::bexl;
using api::Transaction;
using tirsatest::expectFailure;
typedef Transaction::TransactionRef TxnRef;

const uint32_t OTHER_KEY = Transaction::ContextManager::allocateKey();

// What a test transaction did.
struct Record {
    int starts = 0;
    int ends = 0;
};

class TestTxn : public Transaction {
public:
    TestTxn(const api::SessionRef& session, Flag flag, const std::string& label = "t",
            uint32_t own_key = 0)
        : Transaction(session, Argument(flag)), label(label), own(own_key)
    {
    }

    uint32_t key() const override { return own != 0 ? own : Transaction::key(); }
    std::string name() const override { return label; }
    using Transaction::getSwappedTransaction;

    Record record;
    bool failStart = false;
    bool failEnd = false;
    // Run inside start2 while the transaction's own lock is held.
    std::function<void(TestTxn&)> during;

protected:
    void start2() override
    {
        ++record.starts;
        if (during)
            during(*this);
        if (failStart)
            throw std::runtime_error("start failed");
    }
    void end2() override
    {
        ++record.ends;
        if (failEnd)
            throw std::out_of_range("end failed");
    }

private:
    const std::string label;
    const uint32_t own;
};

TxnRef make(Transaction::Flag flag = Transaction::Flag_None, const std::string& label = "t",
            uint32_t key = 0)
{
    return TxnRef(new TestTxn(tirsatest::FixtureSession::empty(), flag, label, key));
}

TestTxn& as(const TxnRef& t)
{
    return dynamic_cast<TestTxn&>(*t);
}

TxnRef current(uint32_t key = Transaction::KEY)
{
    return Transaction::ContextManager::get(key);
}

tirsatest::Failure failed(const std::string& text)
{
    return {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, text};
}

api::InstanceRef errorInstance(api::Session& session, uint32_t id)
{
    using api::Type;
    using api::Value;
    return tirsatest::makeInstance(session, tirsatest::classes::disk(),
                                   {{"Id", Value(id, Type::TYPE_UINT32)},
                                    {"System", Value("s", Type::TYPE_STRING)}});
}

TEST(TransactionTest, ConstructionChecksSessionAndFlag)
{
    const tirsatest::Failure badFlag{false, 0, api::ERROR_CLASS_SOFTWARE,
                                     api::ERROR_FAMILY_INVALID_PARAMETER, 0, "Invalid flag"};
    expectFailure([] { make(Transaction::Flag(1024)); }, badFlag, "1024");
    expectFailure([] { make(Transaction::Flag(-1)); }, badFlag, "-1");
    expectFailure([] { TxnRef(new TestTxn(api::SessionRef(), Transaction::Flag_None)); },
                  {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0,
                   "Unable to operate on nil Session reference."});
    const TxnRef fine = make(Transaction::Flag(1023));
    EXPECT_EQ(Transaction::Flag(1023), fine->getFlag());
    EXPECT_EQ(Transaction::State_Inited, fine->getState());
    EXPECT_FALSE(fine->isStateActive());
    EXPECT_TRUE(fine->getSession());
    EXPECT_EQ(bexl::mt::Thread::threadId(), fine->getOwnerThread());
    EXPECT_FALSE(fine->hasErrorManager());
}

TEST(TransactionTest, StartAndEndRunEachStepOnce)
{
    tirsatest::LogCapture log(bexl::log::Severity_ERROR);
    const TxnRef t = make();
    EXPECT_TRUE(t->start());
    EXPECT_EQ(Transaction::State_Started, t->getState());
    EXPECT_TRUE(t->isStateActive());
    EXPECT_EQ(t, current());
    EXPECT_TRUE(t->end());
    EXPECT_EQ(Transaction::State_Ended, t->getState());
    EXPECT_TRUE(t->isStateActive());
    EXPECT_TRUE(!current());
    EXPECT_EQ(1, as(t).record.starts);
    EXPECT_EQ(1, as(t).record.ends);
    EXPECT_EQ("", log.fresh());
}

TEST(TransactionTest, AStartOrEndOutOfTurnIsLoggedAndRefused)
{
    tirsatest::LogCapture log(bexl::log::Severity_ERROR);
    const std::string startText =
        "Transaction is in unexpected state for method start() in transaction \"t\". "
        "current=3 expected=1";
    const std::string endText =
        "Transaction is in unexpected state for method end() in transaction \"t\". "
        "current=1 expected=3";

    const TxnRef never = make();
    EXPECT_FALSE(never->end());
    EXPECT_EQ(std::vector<std::string>{"ERROR : " + endText}, log.lines("ERROR"));

    const TxnRef twice = make();
    EXPECT_TRUE(twice->start());
    EXPECT_FALSE(twice->start());
    EXPECT_EQ(std::vector<std::string>{"ERROR : " + startText}, log.lines("ERROR"));
    EXPECT_EQ(1, as(twice).record.starts);
    EXPECT_TRUE(twice->end());

    const TxnRef throwing = make(Transaction::Flag_Throw);
    EXPECT_TRUE(throwing->start());
    expectFailure([&] { throwing->start(); }, failed(startText));
    EXPECT_EQ(1u, log.lines("ERROR").size());
    EXPECT_TRUE(throwing->end());
    expectFailure([&] { throwing->end(); },
                  failed("Transaction is in unexpected state for method end() in transaction "
                         "\"t\". current=5 expected=3"));
    log.fresh();

    const TxnRef quiet = make(Transaction::Flag(Transaction::Flag_NoStateCheck |
                                                Transaction::Flag_Throw));
    EXPECT_FALSE(quiet->end());
    EXPECT_TRUE(quiet->start());
    EXPECT_FALSE(quiet->start());
    EXPECT_TRUE(quiet->end());
    EXPECT_FALSE(quiet->end());
    EXPECT_EQ("", log.fresh());
}

TEST(TransactionTest, NestedTransactionsOfOneKeyRestoreEachPredecessor)
{
    const TxnRef a = make(Transaction::Flag_None, "a");
    const TxnRef b = make(Transaction::Flag_None, "b");
    const TxnRef c = make(Transaction::Flag_None, "c");
    const TxnRef other = make(Transaction::Flag_None, "other", OTHER_KEY);
    ASSERT_TRUE(a->start());
    ASSERT_TRUE(other->start());
    ASSERT_TRUE(b->start());
    EXPECT_EQ(b, current());
    EXPECT_EQ(a, as(b).getSwappedTransaction());
    ASSERT_TRUE(c->start());
    EXPECT_EQ(c, current());
    EXPECT_EQ(b, as(c).getSwappedTransaction());
    EXPECT_EQ(other, current(OTHER_KEY));
    EXPECT_TRUE(c->end());
    EXPECT_EQ(b, current());
    EXPECT_TRUE(b->end());
    EXPECT_EQ(a, current());
    EXPECT_TRUE(a->end());
    EXPECT_TRUE(!current());
    EXPECT_EQ(other, current(OTHER_KEY));
    EXPECT_TRUE(other->end());
    EXPECT_TRUE(!current(OTHER_KEY));
}

TEST(TransactionTest, ATransactionIsCurrentOnlyOnItsOwnThread)
{
    const TxnRef mine = make(Transaction::Flag_None, "main");
    ASSERT_TRUE(mine->start());
    std::atomic<int> wrong(0);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&wrong, i] {
            if (current())
                ++wrong;
            const TxnRef own = make(Transaction::Flag_None, "thread" + std::to_string(i));
            own->start();
            for (int n = 0; n < 200; ++n) {
                if (current() != own)
                    ++wrong;
            }
            own->end();
            if (current())
                ++wrong;
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(0, wrong.load());
    EXPECT_EQ(mine, current());

    // A thread started with a copy of this thread's context shares it.
    struct Peek : bexl::mt::Runnable {
        void run() override { seen = current(); }
        TxnRef seen;
    } peek;
    std::unique_ptr<bexl::mt::Thread> shared(bexl::mt::Thread::start(peek, true, "peek"));
    ASSERT_TRUE(shared);
    delete shared->join();
    EXPECT_EQ(mine, peek.seen);
    EXPECT_TRUE(mine->end());
}

TEST(TransactionTest, AContextFreeTransactionLeavesTheContextAlone)
{
    const TxnRef before = make(Transaction::Flag_None, "before");
    ASSERT_TRUE(before->start());
    const TxnRef free = make(Transaction::Flag_NoContext, "free");
    EXPECT_TRUE(free->start());
    EXPECT_EQ(before, current());
    EXPECT_TRUE(!free->context().get());
    EXPECT_FALSE(free->context().set());
    EXPECT_TRUE(!free->context().remove());
    EXPECT_EQ(before, current());
    EXPECT_TRUE(free->end());
    EXPECT_EQ(before, current());

    const TxnRef loud =
        make(Transaction::Flag(Transaction::Flag_NoContext | Transaction::Flag_Throw), "loud");
    const tirsatest::Failure illegal = failed("Illegal context access in transaction \"loud\"");
    expectFailure([&] { loud->context().get(); }, illegal, "get");
    expectFailure([&] { loud->context().set(); }, illegal, "set");
    expectFailure([&] { loud->context().remove(); }, illegal, "remove");
    EXPECT_TRUE(loud->start());
    EXPECT_TRUE(loud->end());
    EXPECT_EQ(before, current());
    EXPECT_TRUE(before->end());
}

TEST(TransactionTest, FailingStepsEndTheTransactionAndLeaveTheContext)
{
    const TxnRef outer = make(Transaction::Flag_None, "outer");
    ASSERT_TRUE(outer->start());

    const TxnRef badStart = make();
    as(badStart).failStart = true;
    EXPECT_FALSE(badStart->start());
    EXPECT_EQ(Transaction::State_Ended, badStart->getState());
    EXPECT_EQ(outer, current());

    const TxnRef badEnd = make();
    as(badEnd).failEnd = true;
    ASSERT_TRUE(badEnd->start());
    EXPECT_FALSE(badEnd->end());
    EXPECT_EQ(Transaction::State_Ended, badEnd->getState());
    EXPECT_EQ(outer, current());

    const TxnRef throwStart = make(Transaction::Flag_Throw);
    as(throwStart).failStart = true;
    EXPECT_THROW(throwStart->start(), std::runtime_error);
    EXPECT_EQ(Transaction::State_Ended, throwStart->getState());
    EXPECT_EQ(outer, current());

    const TxnRef throwEnd = make(Transaction::Flag_Throw);
    as(throwEnd).failEnd = true;
    ASSERT_TRUE(throwEnd->start());
    EXPECT_THROW(throwEnd->end(), std::out_of_range);
    EXPECT_EQ(Transaction::State_Ended, throwEnd->getState());
    EXPECT_EQ(outer, current());
    EXPECT_TRUE(outer->end());
}

TEST(TransactionTest, TheErrorManagerGathersAndRaisesTogether)
{
    const api::SessionRef session = tirsatest::FixtureSession::standard();
    const TxnRef t = make();
    Transaction::ErrorManager& errors = t->errorManager();
    EXPECT_TRUE(t->hasErrorManager());
    EXPECT_EQ(&errors, &t->errorManager());
    EXPECT_FALSE(errors.isCalledByClient());
    EXPECT_TRUE(make(Transaction::Flag_CalledByClient)->errorManager().isCalledByClient());

    const struct {
        int family;
        api::ErrorFamily stored;
    } families[] = {{20, api::ERROR_FAMILY_FAILED}, {19, api::ErrorFamily(19)},
                    {0, api::ERROR_FAMILY_FAILED},  {-3, api::ERROR_FAMILY_FAILED},
                    {6, api::ERROR_FAMILY_NOT_FOUND}};
    for (const auto& f : families) {
        SCOPED_TRACE(f.family);
        errors.set(api::ErrorFamily(f.family), "gathered");
        try {
            errors.raise(false);
        } catch (const api::MultiException& e) {
            EXPECT_EQ(f.stored, e.family());
            EXPECT_STREQ("gathered", e.detail());
        }
    }

    const api::InstanceRef one = errorInstance(*session, 1);
    const api::InstanceRef two = errorInstance(*session, 2);
    errors.add(one).add(api::MultiException::InstanceVector{two});
    EXPECT_EQ((api::MultiException::InstanceVector{one, two}), errors.get());
    try {
        errors.raise(false);
        ADD_FAILURE() << "no exception";
    } catch (const api::MultiException& e) {
        EXPECT_EQ((api::MultiException::InstanceVector{one, two}), e.getInstances());
    }
    EXPECT_EQ(2u, errors.get().size());
    try {
        errors.raise(true);
        ADD_FAILURE() << "no exception";
    } catch (const api::MultiException& e) {
        EXPECT_EQ(2u, e.getInstances().size());
    }
    const Transaction::ErrorManager& constErrors = errors;
    EXPECT_TRUE(constErrors.get().empty());

    errors.add(one);
    errors.clear();
    EXPECT_TRUE(errors.get().empty());
}

TEST(TransactionTest, GatheredErrorsPassToTheCurrentTransactionOfAnotherKey)
{
    const api::SessionRef session = tirsatest::FixtureSession::standard();
    const TxnRef t = make();
    Transaction::ErrorManager& errors = t->errorManager();
    EXPECT_FALSE(errors.add(Transaction::KEY));  // its own key
    EXPECT_TRUE(errors.add(OTHER_KEY));          // nothing gathered
    const api::InstanceRef one = errorInstance(*session, 1);
    errors.add(one);
    EXPECT_FALSE(errors.add(OTHER_KEY));  // no transaction of that key
    EXPECT_EQ(1u, errors.get().size());

    const TxnRef receiver = make(Transaction::Flag_None, "receiver", OTHER_KEY);
    ASSERT_TRUE(receiver->start());
    EXPECT_TRUE(errors.add(OTHER_KEY));
    EXPECT_TRUE(errors.get().empty());
    EXPECT_EQ(api::MultiException::InstanceVector{one}, receiver->errorManager().get());
    EXPECT_TRUE(receiver->end());
}

TEST(TransactionTest, AnUnsharedTransactionMayUseItsOwnOperationsInsideItsSteps)
{
    const api::SessionRef session = tirsatest::FixtureSession::standard();
    const TxnRef t = make(Transaction::Flag_NoSharedThread);
    const api::InstanceRef one = errorInstance(*session, 1);
    as(t).during = [&](TestTxn& self) {
        self.errorManager().add(one);
        self.addResponseOperation(Transaction::ConstOperationRef(new Transaction::Operation));
    };
    EXPECT_TRUE(t->start());
    EXPECT_EQ(1u, t->errorManager().get().size());

    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            for (int n = 0; n < 100; ++n) {
                t->errorManager().add(one);
                t->addResponseOperation(
                    Transaction::ConstOperationRef(new Transaction::Operation));
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(401u, t->errorManager().get().size());
    std::unique_ptr<Transaction::OperationVector> ops(t->getResponseOperation());
    EXPECT_EQ(401u, ops->size());
    EXPECT_TRUE(t->end());
}

TEST(TransactionTest, OperationsAndArguments)
{
    using api::Type;
    using api::Value;
    const tirsatest::FixtureClass holder("ns:Op", nullptr,
                                         {{"A", Type::TYPE_STRING, false, false, nullptr}});
    const api::PropertyDef& def = *holder.def().findProperty("A");
    Transaction::Operation* op = new Transaction::Operation;
    const Transaction::ConstOperationRef ref(op);
    EXPECT_TRUE(op->add(api::Property(def, Value("x", Type::TYPE_STRING))));
    EXPECT_FALSE(op->add(api::Property(def, Value("y", Type::TYPE_STRING))));
    EXPECT_EQ(1u, op->getProperties().size());

    const Transaction::Argument empty;
    EXPECT_EQ(0u, empty.getKey());
    EXPECT_EQ(Transaction::Flag_None, empty.getFlag());
    EXPECT_TRUE(!empty.getRequestOperation());
    Transaction::Argument full(7, Transaction::Flag_Get, ref);
    const Transaction::Argument copy(full);
    EXPECT_EQ(7u, copy.getKey());
    EXPECT_EQ(Transaction::Flag_Get, copy.getFlag());
    EXPECT_EQ(ref, copy.getRequestOperation());
    full.setKey(3).setFlag(5u).setRequestOperation(Transaction::ConstOperationRef());
    EXPECT_EQ(3u, full.getKey());
    EXPECT_EQ(Transaction::Flag(5), full.getFlag());
    EXPECT_TRUE(!full.getRequestOperation());
    EXPECT_EQ(ref, Transaction::Argument(Transaction::Flag_Throw, ref).getRequestOperation());
    EXPECT_EQ(ref, Transaction::Argument(ref).getRequestOperation());

    const TxnRef t(new TestTxn(tirsatest::FixtureSession::empty(), Transaction::Flag_None));
    EXPECT_TRUE(!t->getRequestOperation());
    t->addResponseOperation(ref);
    std::unique_ptr<Transaction::OperationVector> ops(t->getResponseOperation());
    EXPECT_EQ(Transaction::OperationVector{ref}, *ops);
}

TEST(TransactionTest, AnotherObjectUnderTheKeyIsRefused)
{
    const uint32_t key = Transaction::ContextManager::allocateKey();
    const bexl::mem::RcoRef<bexl::type::ContainerContext> here =
        Transaction::ContextManager::current();
    ASSERT_TRUE(here->add(bexl::mem::RcoRef<bexl::mem::RefCntObject>(
                              new bexl::mem::RefCntObject),
                          key));
    expectFailure([&] { Transaction::ContextManager::get(key); },
                  {true, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_LOGICAL, 0,
                   "The object found with key " + std::to_string(key) +
                       " is not of type Transaction"});
    here->remove(key);
    EXPECT_TRUE(!Transaction::ContextManager::get(key));
}

TEST(TransactionTest, TheGuardStartsAndEndsOnlyWhatItStarted)
{
    const TxnRef t = make();
    {
        Transaction::Auto guard(t);
        EXPECT_EQ(Transaction::State_Started, t->getState());
        EXPECT_EQ(t, current());
    }
    EXPECT_EQ(Transaction::State_Ended, t->getState());
    EXPECT_EQ(1, as(t).record.ends);

    const TxnRef running = make();
    ASSERT_TRUE(running->start());
    {
        Transaction::Auto guard(running.get());
        EXPECT_FALSE(guard.start());
        EXPECT_TRUE(guard.end());
    }
    EXPECT_EQ(Transaction::State_Started, running->getState());
    EXPECT_EQ(1, as(running).record.starts);
    EXPECT_EQ(0, as(running).record.ends);
    EXPECT_TRUE(running->end());

    const TxnRef early = make();
    Transaction::Auto guard(early);
    EXPECT_TRUE(guard.end());
    EXPECT_TRUE(guard.end());  // no longer started by it
    EXPECT_EQ(1, as(early).record.ends);
    Transaction::Auto unbound((Transaction*)nullptr);
    EXPECT_TRUE(unbound.end());
}

}  // namespace
