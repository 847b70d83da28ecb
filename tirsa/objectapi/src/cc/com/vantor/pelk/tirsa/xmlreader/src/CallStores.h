// com::vantor::pelk::tirsa::xmlreader::CallStores: what one client call (a
// ModifyInstance, a method) or one job's completion changes in a session,
// stored whole or not at all. The session takes one change at a time, as
// a storage array's configuration lock does: the outermost change open on
// a thread alone holds the session's change lock from its opening to its
// end, so that nothing waiting to be written belongs to two changes; reads
// go on alongside. While one is open on a thread, the session's writes of
// the instance cache and of the lists' mirrors wait for its end, where
// the lists are mirrored once and the cache written once, as one journal
// record; the indications of the changes wait too and go out only once
// that write is done and the lock is free. What the change writes into
// instances that readers may know goes to drafts of their values
// (ValueDrafts) that readers never see until the write is done, when each
// instance takes its new values in one step; a failed change drops them,
// so that each instance keeps the values it started with. Each of the
// session's own changes in memory (its maps and lists, a pool's charges, a
// record taken out, a record of the instance cache) notes what takes it
// back here as it is made, so that no site lists them by hand: when the
// write fails, or the change's code leaves it by an exception, everything
// noted is taken back, the latest first, and the failure is raised, so
// that the call answers no success; a call that tells its caller it failed
// abandons its change the same way. One opened inside another of the same
// session ends with the outermost; left by an exception it takes back its
// own part at once, its drafts' part too. Not shared between threads.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_CALLSTORES_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_CALLSTORES_H

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"

namespace com::vantor::pelk::tirsa::api::ind {
class IndicationBase;
}

namespace com::vantor::pelk::tirsa::xmlreader {

class Session;

// The session's change lock on the calling thread, until the end of its
// scope or release. It is the thread's again inside (a change opened in a
// change).
class ChangeLock {
public:
    explicit ChangeLock(const Session& session);
    ChangeLock(const ChangeLock&) = delete;
    ChangeLock& operator=(const ChangeLock&) = delete;
    ~ChangeLock() = default;

    bool held() const { return lock.owns_lock(); }
    void release()
    {
        if (lock.owns_lock())
            lock.unlock();
    }

private:
    std::unique_lock<std::recursive_mutex> lock;
};

class CallStores {
public:
    // Opens the change on this thread, until commit or the destructor; the
    // outermost waits for a change open on another thread to end.
    explicit CallStores(Session& session);
    CallStores(const CallStores&) = delete;
    CallStores& operator=(const CallStores&) = delete;
    // An outermost one not yet committed commits, a failure logged; left
    // by an exception, any one takes its own part back instead.
    ~CallStores();

    // The outermost: what waited is written, and announced once written;
    // a failure takes everything back and is raised as it failed (a
    // failure the client sees as CIM_ERR_FAILED with its text). An inner
    // one: nothing, the outermost does it.
    void commit();
    // The change fails without an exception (its caller is told so in
    // words or a code): the outermost takes everything back and writes and
    // announces nothing; an inner one takes back its own part.
    void abandon();

    // The change open on this thread for session, the outermost; null when
    // none is.
    static CallStores* openFor(const Session& session);
    // What takes back a change of session's memory just made; nothing
    // outside a change, or while one is being taken back.
    static void onFailure(const Session& session, std::function<void()> undo);
    // Whether what was noted is being taken back now.
    bool takingBack() const { return undoing; }

    // What the change announces: the indications it raised, as made, kept
    // with it and handed on together (Session::announce) once it is kept
    // and its lock is free; none when it fails, its part's none when a
    // part fails.
    typedef bexl::mem::RcoRef<api::ind::IndicationBase> Indication;
    void announce(Indication indication);
    // Held back until the end: the cache's write, a list's mirror; and
    // what runs after the announcements, the lock free (a job set running).
    void deferFlush() { flush = true; }
    void deferList(const std::string& key);
    void afterwards(std::function<void()> then);
    // Whether what was before the change of the entry named (of a list,
    // of the cache, an instance's values) is noted already in the part of
    // the change open now: its first change there notes it, later ones of
    // the same part need not. An inner change's part is its own: what its
    // outer noted before it opened is noted again, so that a failure of
    // the inner takes back all of its own part.
    bool noted(const void* container, const std::string& entry = std::string());

private:
    void end();
    // Forgets what was to be announced and run from the marks on.
    void forgetAnnounced(std::size_t announced, std::size_t then);
    // Takes back what was noted from the mark on, the latest first.
    void takeBack(std::size_t mark);

    Session& session;
    CallStores* outer;
    CallStores* outermost;
    // The outermost's hold of the session's change lock, and its drafts.
    std::unique_ptr<ChangeLock> change;
    std::unique_ptr<api::base::ValueDrafts> drafts;
    bool done = false;
    bool undoing = false;
    bool flush = false;
    int exceptionsAtOpen = 0;
    // An inner one: where its part of the outermost's notes begins.
    std::size_t undoMark = 0;
    std::size_t announcementMark = 0;
    std::size_t afterMark = 0;
    std::vector<std::function<void()>> undos;
    // The outermost's: where the part of each inner change open begins,
    // the innermost last.
    std::vector<std::size_t> partMarks;
    std::vector<std::string> lists;
    // What was noted, with the length of the notes before it.
    std::map<std::pair<const void*, std::string>, std::size_t> notedEntries;
    std::vector<Indication> announcements;
    std::vector<std::function<void()>> after;
};

}  // namespace com::vantor::pelk::tirsa::xmlreader

#endif
