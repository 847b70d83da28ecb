// com::vantor::pelk::tirsa::xmlreader::CallStores: what one client call (a
// ModifyInstance, a method) or one job's completion changes in a session,
// stored whole or not at all: a change (Change.h), made by its opener and
// handed by reference to every write that belongs to it, its parts' too.
//
// Who makes one: the code that answers for a whole change (the method
// dispatcher, a client's write, a job's end, progress and removal, the
// set-up's end of unfinished jobs) opens it with the session; code that
// wants a part of its own that a failure takes back alone opens one with
// the change it is given (CallStores part(change)). Nothing else makes
// one, and a write takes one (or a load) or does not build.
//
// The session takes one change at a time, as a storage array's
// configuration lock does: a change holds the session's change lock from
// its opening to its end, so that nothing waiting to be written belongs to
// two changes. A read of other work (ReadLock) sees none of it until
// it is stored, or taken back: it waits for the change to end, and a
// change waits for the reads in progress. Opening one waits for the change
// of other work to end; opening one within the work of the change open now
// (its token entered, on any thread) is refused (LogicException): work
// within a change takes that change or a part of it.
//
// What a write takes: a change. Its writes of the instance cache and of the
// lists' mirrors wait for its end, where the lists are mirrored once and
// the cache written once, as one journal record; its indications wait too
// and go out only once that write is done and the lock is free. Its writes
// into instances that readers may know go to drafts of their values
// (ValueDrafts) that readers never see until the write is done, when each
// instance takes its new values in one step; a failed change drops them, so
// that each instance keeps the values it started with. Each of the
// change's writes of the session's memory (its maps and lists, a pool's
// charges, a record taken out, a record of the instance cache) notes what
// takes it back here as it is made: when the write fails,
// or the change's code leaves it by an exception, everything noted is taken
// back, the latest first, and the failure is raised, so that the call
// answers no success; a call that tells its caller it failed abandons its
// change the same way. A part ends with the change it is a part of; left by
// an exception, or abandoned, it takes back its own part at once, its
// drafts' part too. While a part is open, the change it was made from
// takes no write (LogicException): the part does.
//
// What is safe across threads: a change may be handed to other threads for
// work of its own while its opener waits for that work; their writes are
// noted in it and their values drafted in it, under its own lock, and where
// they enter its token (reads()) their reads are the change's. The work is
// over before the change ends (commit, abandon or its scope's end, which
// belong to the thread that made it).
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_CALLSTORES_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_CALLSTORES_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Change.h"
#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/base/AnyClassDefSession.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"
#include "com/vantor/pelk/tirsa/api/ind/Raised.h"

namespace com::vantor::pelk::tirsa::api::ind {
class IndicationBase;
}

namespace com::vantor::pelk::tirsa::xmlreader {

class Session;

// The session's change lock, until the end of its scope or release: a
// change's (CallStores), or that of work no change may run beside (the
// session's instances let go). Held for the work of a reader (its
// api::base::ReadToken), not for a thread: work that holds the token of
// the change that has it (the change's own, on whichever thread it was
// handed to) takes nothing more. It waits for a change of other work to
// end, and for the reads of other work in progress; taken within a read
// of its own work (a lookup that stores what it made), it waits for no
// read, which would wait for it.
class ChangeLock {
public:
    // For work of its own within the token entered now, entered for the
    // lock's scope.
    explicit ChangeLock(Session& session);
    // For the work of by (a change's token).
    ChangeLock(Session& session, const api::base::ReadToken& by);
    // The same, taken only when no change is open.
    ChangeLock(Session& session, const api::base::ReadToken& by, std::try_to_lock_t);
    ChangeLock(const ChangeLock&) = delete;
    ChangeLock& operator=(const ChangeLock&) = delete;
    ~ChangeLock() { release(); }

    bool held() const { return holds; }
    void release();

private:
    // Under the gate: waits until it may open, then takes it.
    void takeWhenFree(std::unique_lock<std::mutex>& gate);
    void take();

    Session& session;
    const api::base::ReadToken by;
    std::unique_ptr<api::base::ReadToken::Entered> own;
    bool holds = false;
};

// A read of the session's kept state (its maps, lists and records) by a
// client's request, until the end of its scope: it reads what the changes
// stored so far left, never a part of one still open, whether that one is
// then stored or taken back. It waits for a change of other work open now
// to end, and for one waiting to open; a change waits for it. The reader
// is the token's (api::base::ReadToken), whatever thread holds it: work
// within the open change's token takes nothing, as that change's code
// reads its own writes, and within a read of the same reader nothing more;
// a read of none of those is a reader of its own, its token entered for
// the scope. It is held while the session is read, not while what was
// read is handed on, so that a slow taker of the answer keeps no change
// waiting.
class ReadLock {
public:
    // By the token entered now.
    explicit ReadLock(const Session& session);
    ReadLock(const Session& session, const api::base::ReadToken& by);
    ReadLock(const ReadLock&) = delete;
    ReadLock& operator=(const ReadLock&) = delete;
    ~ReadLock();

private:
    Session& session;
    // The reader counted in the session's reads; null where nothing is.
    const void* counted = nullptr;
    std::unique_ptr<api::base::ReadToken::Entered> own;
};

class CallStores final : public Change {
public:
    // Opens a change of the session, until commit or the destructor; waits
    // for a change of other work to end.
    explicit CallStores(Session& session);
    // A part of outer's change, until its end.
    explicit CallStores(CallStores& outer);
    // A change of the session if none is open now, else null: for work
    // that the change open now may take with it.
    static std::unique_ptr<CallStores> openIfFree(Session& session);
    // An outermost one not yet committed commits, a failure logged; left
    // by an exception, any one takes its own part back instead.
    ~CallStores() override;

    // The outermost: what waited is written, and announced once written;
    // a failure takes everything back and is raised as it failed (a
    // failure the client sees as CIM_ERR_FAILED with its text). A part:
    // nothing, the outermost does it.
    void commit();
    // The change fails without an exception (its caller is told so in
    // words or a code): the outermost takes everything back and writes and
    // announces nothing; a part takes back its own part.
    void abandon();

    CallStores* stored() override { return this; }
    void enter(const Session& owner) override;
    bool noting() const override;
    void note(std::function<void()> undo) override;
    api::base::ValueDrafts* drafts() override { return values.get(); }
    // What the change's work reads by: its drafts over what its opener
    // read. Work handed to another thread enters it there (ReadToken::
    // Entered) to read the change's writes and the session as the change
    // does, waiting for no lock the change holds.
    const api::base::ReadToken& reads() const { return root.token; }

    // What the change announces: the indications it raised, as made, kept
    // with it and handed on together (Session::announce) once it is kept
    // and its lock is free; none when it fails, its part's none when a
    // part fails.
    typedef bexl::mem::RcoRef<api::ind::IndicationBase> Indication;
    void announce(Indication indication);
    // The indications, in order, after those announced before.
    void announceAll(std::vector<Indication> indications);
    // Held back until the end: the cache's write, a list's mirror; and
    // what runs after the announcements, the lock free (a job set running).
    void deferFlush();
    void deferList(const std::string& key);
    void afterwards(std::function<void()> then);
    // The change commits the batch its pieces stored in the cache
    // (StagedEnd.h): its write is the batch's commit.
    void commitsBatch(api::base::AnyClassDefSession::BatchCommit batch);
    // What the caller of the call that opened the change waits once the
    // change has ended, holding nothing of the session (a configured delay
    // of the array): the waits of all its parts, summed.
    void waitAfterwards(int64_t milliseconds);
    // The outermost, once it has ended: the waits gathered, waited out;
    // nothing the second time.
    void waitOut();
    // Whether what was before the write of the instance's record (of the
    // cache) is noted already in this part of the change: its first write
    // there through this instance notes it, later ones of the same part
    // need not; one through another instance of its name notes again,
    // which puts back the same. A part is its own: what the change noted
    // before it opened is noted again, so that a failure of the part takes
    // back all of it.
    bool noted(const api::InstanceRef& instance);

private:
    struct Open {};
    CallStores(Session& session, Open);
    void end();
    // Forgets what was to be announced and run from the marks on.
    void forgetAnnounced(std::size_t announced, std::size_t then);
    // Takes back what was noted from the mark on, the latest first.
    void takeBack(std::size_t mark);
    // The part's own failure: its drafts, its notes, its announcements.
    void dropPart();
    // Lets go of the session's change lock, once.
    void release();

    Session& session;
    // The outermost change; itself for the outermost.
    CallStores& root;
    // A part: the change it was made from, whose open part it is.
    CallStores* outer = nullptr;
    CallStores* openPart = nullptr;
    // The outermost's hold of the session's change lock.
    std::unique_ptr<ChangeLock> holding;
    // The drafts of this part (the outermost's are the change's); the
    // outermost's token, entered for the opener's work.
    std::unique_ptr<api::base::ValueDrafts> values;
    api::base::ReadToken token;
    std::unique_ptr<api::base::ReadToken::Entered> openerReads;
    bool done = false;
    int exceptionsAtOpen = 0;
    // A part: where its part of the outermost's notes begins.
    std::size_t undoMark = 0;
    std::size_t announcementMark = 0;
    std::size_t afterMark = 0;

    // The outermost's, under its lock: what a failure takes back, whether
    // it is being taken back, what the end writes, announces and runs.
    mutable std::mutex lock;
    bool undoing = false;
    bool flush = false;
    std::vector<std::function<void()>> undos;
    std::vector<std::string> lists;
    // What was noted, with the length of the notes before it: by the
    // instance written, held so that its place names it for as long.
    std::unordered_map<const api::Instance*, std::pair<api::InstanceRef, std::size_t>> notedRecords;
    std::vector<Indication> announcements;
    std::vector<std::function<void()>> after;
    int64_t waitMilliseconds = 0;
    std::unique_ptr<api::base::AnyClassDefSession::BatchCommit> batch;
    // The outermost's: the request within whose call it opened, whose
    // answer waits for what it announces.
    api::ind::RaisedRef request;
};

}  // namespace com::vantor::pelk::tirsa::xmlreader

#endif
