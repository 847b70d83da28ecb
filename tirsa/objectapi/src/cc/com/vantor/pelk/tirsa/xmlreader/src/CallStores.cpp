#include "CallStores.h"

#include <algorithm>
#include <exception>

#include "Kept.h"
#include "Session.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationBase.h"
#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/Module.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace {

namespace blog = com::vantor::pelk::bexl::log;

thread_local CallStores* openCall = nullptr;

void logError(unsigned line, const std::string& text)
{
    xmlreaderLog(blog::Severity_ERROR, __FILE__, line, text);
}

// Drops the notes made from the mark on: taken back, they are noted anew
// by their next change.
template <class Map>
void forgetFrom(Map& noted, std::size_t mark)
{
    for (auto it = noted.begin(); it != noted.end();) {
        if (it->second >= mark)
            it = noted.erase(it);
        else
            ++it;
    }
}

}  // namespace

ChangeLock::ChangeLock(const Session& session) : lock(session.changeMutex, std::try_to_lock)
{
    if (lock.owns_lock())
        return;
    if (xmlreaderModule().isSeveritySatisfied(blog::Severity_DEBUG))
        xmlreaderLog(blog::Severity_DEBUG, __FILE__, __LINE__,
                     "a change of " + session.getConfigInstanceId() + " waits for the one open");
    lock.lock();
}

CallStores::CallStores(Session& session)
    : session(session), outer(openCall), outermost(openFor(session)), exceptionsAtOpen(std::uncaught_exceptions())
{
    if (outermost == nullptr) {
        change.reset(new ChangeLock(session));
        drafts.reset(new api::base::ValueDrafts);
    } else {
        undoMark = outermost->undos.size();
        announcementMark = outermost->announcements.size();
        afterMark = outermost->after.size();
        outermost->partMarks.push_back(undoMark);
        // Its part of the drafts, which keep what they were as it began.
        drafts.reset(new api::base::ValueDrafts);
    }
    openCall = this;
}

CallStores::~CallStores()
{
    const bool thrown = std::uncaught_exceptions() > exceptionsAtOpen;
    if (outermost != nullptr) {
        // A part its code left half made is not kept, whatever the rest of
        // the change does.
        if (thrown && !outermost->done) {
            drafts->drop();
            outermost->takeBack(undoMark);
            outermost->forgetAnnounced(announcementMark, afterMark);
        }
        if (!outermost->partMarks.empty())
            outermost->partMarks.pop_back();
    } else if (!done) {
        if (thrown) {
            drafts->drop();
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
    // Opened and closed in order on one thread: this is the innermost.
    openCall = outer;
}

CallStores* CallStores::openFor(const Session& session)
{
    CallStores* found = nullptr;
    for (CallStores* call = openCall; call != nullptr; call = call->outer)
        if (&call->session == &session && !call->done)
            found = call;
    return found;
}

void CallStores::onFailure(const Session& session, std::function<void()> undo)
{
    CallStores* call = openFor(session);
    if (call != nullptr && !call->undoing)
        call->undos.push_back(std::move(undo));
}

void CallStores::deferList(const std::string& key)
{
    if (std::find(lists.begin(), lists.end(), key) == lists.end())
        lists.push_back(key);
}

void CallStores::announce(Indication indication)
{
    announcements.push_back(std::move(indication));
}

void CallStores::afterwards(std::function<void()> then)
{
    after.push_back(std::move(then));
}

void CallStores::forgetAnnounced(std::size_t announced, std::size_t then)
{
    if (announcements.size() > announced)
        announcements.resize(announced);
    if (after.size() > then)
        after.resize(then);
}

bool CallStores::noted(const void* container, const std::string& entry)
{
    const std::size_t part = partMarks.empty() ? 0 : partMarks.back();
    const auto made = notedEntries.emplace(std::make_pair(container, entry), undos.size());
    if (made.second)
        return false;
    if (made.first->second >= part)
        return true;
    made.first->second = undos.size();
    return false;
}

namespace kept {

void note(const Session& owner, std::function<void()> undo)
{
    CallStores::onFailure(owner, std::move(undo));
}

bool noting(const Session& owner)
{
    const CallStores* call = CallStores::openFor(owner);
    return call != nullptr && !call->takingBack();
}

}  // namespace kept

void CallStores::commit()
{
    end();
}

void CallStores::abandon()
{
    if (outermost != nullptr) {
        if (!outermost->done) {
            drafts->drop();
            outermost->takeBack(undoMark);
            outermost->forgetAnnounced(announcementMark, afterMark);
        }
        return;
    }
    if (done)
        return;
    drafts->drop();
    takeBack(0);
    done = true;
    forgetAnnounced(0, 0);
    change.reset();
}

void CallStores::end()
{
    if (done || outermost != nullptr)
        return;
    // Still open: the mirrors' writes wait for the one below, as any other.
    std::vector<std::string> mirrored;
    mirrored.swap(lists);
    std::unique_ptr<api::Exception> failure;
    uint64_t group = 0;
    try {
        for (const std::string& key : mirrored)
            session.mirrorStrVecList(key);
        group = session.writeChange(announcements, flush || !mirrored.empty());
    } catch (const api::Exception& e) {
        failure.reset(new api::Exception(e));
    }
    if (failure) {
        drafts->drop();
        takeBack(0);
        done = true;
        forgetAnnounced(0, 0);
        change.reset();
        throw api::Exception(*failure);
    }
    // Stored: every instance changed takes its new values at once, before
    // anything is announced and before the next change may begin.
    drafts->publish();
    done = true;
    undos.clear();
    change.reset();
    // Handed on once, the lock free, then what waited for them.
    std::vector<Indication> announced;
    announced.swap(announcements);
    std::vector<std::function<void()>> then;
    then.swap(after);
    session.announce(std::move(announced), group);
    for (const std::function<void()>& step : then)
        step();
}

void CallStores::takeBack(std::size_t mark)
{
    if (undoing || mark > undos.size())
        return;
    undoing = true;
    while (undos.size() > mark) {
        const std::function<void()> undo = std::move(undos.back());
        undos.pop_back();
        try {
            undo();
        } catch (const api::Exception& e) {
            // What cannot be taken back stays as the failed change left it.
            logError(__LINE__, std::string("not taken back: ") + e.what());
        }
    }
    undoing = false;
    forgetFrom(notedEntries, mark);
    if (mark != 0)
        return;
    // Their writes waited, and are not made.
    lists.clear();
    flush = false;
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
