#include "CallStores.h"

#include <algorithm>
#include <exception>

#include "Kept.h"
#include "Session.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationBase.h"
#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/sys/System.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace {

namespace blog = com::vantor::pelk::bexl::log;

void logError(unsigned line, const std::string& text)
{
    xmlreaderLog(blog::Severity_ERROR, __FILE__, line, text);
}

[[noreturn]] void refuse(const std::string& why)
{
    throw api::LogicException(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0, why);
}

// Drops the notes made from the mark on: taken back, they are noted anew
// by their next write.
template <class Map>
void forgetFrom(Map& noted, std::size_t mark)
{
    for (auto it = noted.begin(); it != noted.end();) {
        if (it->second.second >= mark)
            it = noted.erase(it);
        else
            ++it;
    }
}

// Whether a change may open now for the work of by: none is open, and no
// other work reads (a read within by's work would wait for it).
bool changeMayOpen(const std::map<const void*, unsigned>& reads, bool open, const api::base::ReadToken& by)
{
    if (open)
        return false;
    for (const auto& read : reads)
        if (by.within(read.first))
            return true;
    return reads.empty();
}

}  // namespace

// Its own token is within the work under way, so that within the open
// change's work it takes nothing, as that work does.
ChangeLock::ChangeLock(Session& session)
    : ChangeLock(session, api::base::ReadToken(api::base::ReadToken::current(), nullptr))
{
    // What runs under it reads and locks as its work.
    own.reset(new api::base::ReadToken::Entered(by));
}

ChangeLock::ChangeLock(Session& session, const api::base::ReadToken& by) : session(session), by(by)
{
    std::unique_lock<std::mutex> gate(session.changeGateLock);
    if (session.changeOpen && by.within(session.changeHolder))
        return;
    takeWhenFree(gate);
}

ChangeLock::ChangeLock(Session& session, const api::base::ReadToken& by, std::try_to_lock_t)
    : session(session), by(by)
{
    const std::lock_guard<std::mutex> gate(session.changeGateLock);
    if (changeMayOpen(session.readsIn, session.changeOpen, by))
        take();
}

void ChangeLock::takeWhenFree(std::unique_lock<std::mutex>& gate)
{
    const auto free = [this] { return changeMayOpen(session.readsIn, session.changeOpen, by); };
    if (!free()) {
        if (xmlreaderModule().isSeveritySatisfied(blog::Severity_DEBUG))
            xmlreaderLog(blog::Severity_DEBUG, __FILE__, __LINE__,
                         "a change of " + session.getConfigInstanceId()
                             + (session.changeOpen ? " waits for the one open" : " waits for the reads in progress"));
        ++session.changesWaiting;
        session.changeGateFree.wait(gate, free);
        --session.changesWaiting;
    }
    take();
}

void ChangeLock::take()
{
    session.changeOpen = true;
    session.changeHolder = by.reader();
    holds = true;
}

void ChangeLock::release()
{
    if (!holds)
        return;
    holds = false;
    {
        const std::lock_guard<std::mutex> gate(session.changeGateLock);
        session.changeOpen = false;
        session.changeHolder = nullptr;
    }
    // Reads and changes wait alike.
    session.changeGateFree.notify_all();
}

ReadLock::ReadLock(const Session& owner) : ReadLock(owner, api::base::ReadToken::current()) {}

ReadLock::ReadLock(const Session& owner, const api::base::ReadToken& by) : session(const_cast<Session&>(owner))
{
    {
        const std::lock_guard<std::mutex> gate(session.changeGateLock);
        if (session.changeOpen && by.within(session.changeHolder))
            return;
        for (auto& read : session.readsIn)
            if (by.within(read.first)) {
                ++read.second;
                counted = read.first;
                return;
            }
    }
    // A reader of its own: what reads under it, and reads again, is it.
    const api::base::ReadToken mine(by, nullptr);
    own.reset(new api::base::ReadToken::Entered(mine));
    std::unique_lock<std::mutex> gate(session.changeGateLock);
    // A change waiting to open goes first, so that reads one after the
    // other never keep it out.
    const auto free = [this] { return !session.changeOpen && session.changesWaiting == 0; };
    if (!free()) {
        if (xmlreaderModule().isSeveritySatisfied(blog::Severity_DEBUG))
            xmlreaderLog(blog::Severity_DEBUG, __FILE__, __LINE__,
                         "a read of " + session.getConfigInstanceId() + " waits for the change open");
        session.changeGateFree.wait(gate, free);
    }
    counted = mine.reader();
    session.readsIn.emplace(counted, 1);
}

ReadLock::~ReadLock()
{
    if (counted == nullptr)
        return;
    bool last = false;
    {
        const std::lock_guard<std::mutex> gate(session.changeGateLock);
        const auto in = session.readsIn.find(counted);
        if (in != session.readsIn.end() && --in->second == 0) {
            session.readsIn.erase(in);
            last = session.changesWaiting != 0;
        }
    }
    if (last)
        session.changeGateFree.notify_all();
}

CallStores::CallStores(Session& session, Open)
    : session(session), root(*this), exceptionsAtOpen(std::uncaught_exceptions()),
      request(api::ind::Raised::current())
{
    values.reset(new api::base::ValueDrafts);
    token = api::base::ReadToken(api::base::ReadToken::current(), values.get());
    openerReads.reset(new api::base::ReadToken::Entered(token));
}

CallStores::CallStores(Session& session) : CallStores(session, Open())
{
    {
        const std::lock_guard<std::mutex> gate(session.changeGateLock);
        if (session.changeOpen && token.within(session.changeHolder))
            refuse("A change of " + session.getConfigInstanceId()
                   + " is opened within the one its work has open: it takes a part of that one.");
    }
    holding.reset(new ChangeLock(session, token));
}

std::unique_ptr<CallStores> CallStores::openIfFree(Session& session)
{
    std::unique_ptr<CallStores> made(new CallStores(session, Open()));
    std::unique_ptr<ChangeLock> free(new ChangeLock(session, made->token, std::try_to_lock));
    if (!free->held()) {
        // Nothing of it to write or take back.
        made->done = true;
        return nullptr;
    }
    made->holding = std::move(free);
    return made;
}

CallStores::CallStores(CallStores& outer)
    : session(outer.session), root(outer.root), outer(&outer), exceptionsAtOpen(std::uncaught_exceptions())
{
    outer.enter(session);
    {
        const std::lock_guard<std::mutex> hold(root.lock);
        undoMark = root.undos.size();
        announcementMark = root.announcements.size();
        afterMark = root.after.size();
    }
    // Its part of the drafts, which keep what they were as it began.
    values.reset(new api::base::ValueDrafts(*outer.values));
    outer.openPart = this;
}

CallStores::~CallStores()
{
    const bool thrown = std::uncaught_exceptions() > exceptionsAtOpen;
    if (outer != nullptr) {
        // A part its code left half made is not kept, whatever the rest of
        // the change does.
        if (thrown)
            dropPart();
        values.reset();
        outer->openPart = nullptr;
        return;
    }
    if (!done) {
        if (thrown) {
            values->drop();
            takeBack(0);
            done = true;
        } else {
            try {
                commit();
            } catch (const api::Exception& e) {
                session.logException("call stores : ", e);
            }
        }
    }
    openerReads.reset();
    values.reset();
    release();
}

void CallStores::release()
{
    holding.reset();
}

void CallStores::enter(const Session& owner)
{
    if (&owner != &session)
        refuse("A change of " + session.getConfigInstanceId() + " is given a write of "
               + owner.getConfigInstanceId() + ".");
    if (root.done)
        refuse("A change of " + session.getConfigInstanceId() + " is given a write after its end.");
    if (openPart != nullptr)
        refuse("A change of " + session.getConfigInstanceId()
               + " is given a write while a part of it is open: the part takes it.");
}

bool CallStores::noting() const
{
    const std::lock_guard<std::mutex> hold(root.lock);
    return !root.undoing;
}

void CallStores::note(std::function<void()> undo)
{
    const std::lock_guard<std::mutex> hold(root.lock);
    if (!root.undoing)
        root.undos.push_back(std::move(undo));
}

void CallStores::deferFlush()
{
    const std::lock_guard<std::mutex> hold(root.lock);
    root.flush = true;
}

void CallStores::deferList(const std::string& key)
{
    const std::lock_guard<std::mutex> hold(root.lock);
    if (std::find(root.lists.begin(), root.lists.end(), key) == root.lists.end())
        root.lists.push_back(key);
}

void CallStores::announce(Indication indication)
{
    const std::lock_guard<std::mutex> hold(root.lock);
    root.announcements.push_back(std::move(indication));
}

void CallStores::announceAll(std::vector<Indication> indications)
{
    const std::lock_guard<std::mutex> hold(root.lock);
    if (root.announcements.empty())
        root.announcements.swap(indications);
    else
        root.announcements.insert(root.announcements.end(), std::make_move_iterator(indications.begin()),
                                  std::make_move_iterator(indications.end()));
}

void CallStores::afterwards(std::function<void()> then)
{
    const std::lock_guard<std::mutex> hold(root.lock);
    root.after.push_back(std::move(then));
}

void CallStores::commitsBatch(api::base::AnyClassDefSession::BatchCommit committed)
{
    const std::lock_guard<std::mutex> hold(root.lock);
    root.batch.reset(new api::base::AnyClassDefSession::BatchCommit(std::move(committed)));
}

void CallStores::waitAfterwards(int64_t milliseconds)
{
    if (milliseconds <= 0)
        return;
    const std::lock_guard<std::mutex> hold(root.lock);
    root.waitMilliseconds += milliseconds;
}

void CallStores::waitOut()
{
    if (outer != nullptr || !done)
        return;
    int64_t milliseconds = 0;
    {
        const std::lock_guard<std::mutex> hold(lock);
        std::swap(milliseconds, waitMilliseconds);
    }
    if (milliseconds > 0)
        bexl::sys::System::sleep(static_cast<unsigned int>(milliseconds));
}

void CallStores::forgetAnnounced(std::size_t announced, std::size_t then)
{
    const std::lock_guard<std::mutex> hold(lock);
    if (announcements.size() > announced)
        announcements.resize(announced);
    if (after.size() > then)
        after.resize(then);
}

bool CallStores::noted(const api::InstanceRef& instance)
{
    const std::lock_guard<std::mutex> hold(root.lock);
    const auto made = root.notedRecords.emplace(instance.get(), std::make_pair(instance, root.undos.size()));
    if (made.second)
        return false;
    if (made.first->second.second >= undoMark)
        return true;
    made.first->second.second = root.undos.size();
    return false;
}

void CallStores::commit()
{
    end();
}

void CallStores::dropPart()
{
    if (root.done)
        return;
    values->drop();
    root.takeBack(undoMark);
    root.forgetAnnounced(announcementMark, afterMark);
}

void CallStores::abandon()
{
    if (outer != nullptr) {
        dropPart();
        return;
    }
    if (done)
        return;
    values->drop();
    takeBack(0);
    done = true;
    forgetAnnounced(0, 0);
    release();
}

void CallStores::end()
{
    if (done || outer != nullptr)
        return;
    // Still open: the mirrors' writes are the change's, as any other.
    std::vector<std::string> mirrored;
    bool flushing = false;
    {
        const std::lock_guard<std::mutex> hold(lock);
        mirrored.swap(lists);
        flushing = flush;
    }
    std::unique_ptr<api::Exception> failure;
    // What it announces, stored with it as the group numbered: seen as
    // instances once, for the write and the outbox alike; as raised, let go
    // of with the lock free.
    std::vector<Indication> raised;
    api::Value::InstanceVector announced;
    uint64_t group = 0;
    try {
        for (const std::string& key : mirrored)
            session.mirrorStrVecList(*this, key);
        {
            const std::lock_guard<std::mutex> hold(lock);
            flushing = flushing || flush;
            raised.swap(announcements);
        }
        announced.assign(raised.begin(), raised.end());
        group = session.writeChange(announced, flushing || !mirrored.empty(), batch.get());
    } catch (const api::Exception& e) {
        failure.reset(new api::Exception(e));
    }
    if (failure) {
        values->drop();
        takeBack(0);
        done = true;
        forgetAnnounced(0, 0);
        release();
        throw api::Exception(*failure);
    }
    // Stored: every instance changed takes its new values at once, before
    // anything is announced and before the next change may begin.
    values->publish();
    done = true;
    std::vector<std::function<void()>> then;
    // Let go of with the lock free: the last holds of what the change made,
    // and what would have taken it back (one note an entry it wrote).
    std::unordered_map<const api::Instance*, std::pair<api::InstanceRef, std::size_t>> noted;
    std::vector<std::function<void()>> kept;
    {
        const std::lock_guard<std::mutex> hold(lock);
        kept.swap(undos);
        noted.swap(notedRecords);
        then.swap(after);
    }
    // Queued as the group stored before the next change may begin, so that
    // none stored after it is announced first.
    Outbox::Place announcing = session.announce(std::move(announced), group, request);
    release();
    kept.clear();
    noted.clear();
    raised.clear();
    // Handed on once, the lock free, then what waited for them.
    session.handOnAnnounced(announcing);
    for (const std::function<void()>& step : then)
        step();
}

void CallStores::takeBack(std::size_t mark)
{
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (undoing || mark > undos.size())
            return;
        undoing = true;
    }
    // Run with the change's lock free: a take-back takes the containers'
    // locks, under which their writes note.
    for (;;) {
        std::function<void()> undo;
        {
            const std::lock_guard<std::mutex> hold(lock);
            if (undos.size() <= mark)
                break;
            undo = std::move(undos.back());
            undos.pop_back();
        }
        try {
            undo();
        } catch (const api::Exception& e) {
            // What cannot be taken back stays as the failed change left it.
            logError(__LINE__, std::string("not taken back: ") + e.what());
        }
    }
    const std::lock_guard<std::mutex> hold(lock);
    undoing = false;
    forgetFrom(notedRecords, mark);
    if (mark != 0)
        return;
    // Their writes waited, and are not made.
    lists.clear();
    flush = false;
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
