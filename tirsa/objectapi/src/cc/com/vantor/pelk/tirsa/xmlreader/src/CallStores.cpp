#include "CallStores.h"

#include <algorithm>
#include <exception>

#include "Session.h"
#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/Module.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace {

thread_local CallStores* openCall = nullptr;

void logError(unsigned line, const std::string& text)
{
    xmlreaderLog(com::vantor::pelk::bexl::log::Severity_ERROR, __FILE__, line, text);
}

}  // namespace

CallStores::CallStores(Session& session)
    : session(session), outer(openCall), outermost(openFor(session)), exceptionsAtOpen(std::uncaught_exceptions())
{
    openCall = this;
    if (outermost == nullptr)
        takeBacksAtOpen = session.cacheTakeBacks();
}

CallStores::~CallStores()
{
    if (outermost == nullptr && !done) {
        // A change its code left half made is not stored.
        if (std::uncaught_exceptions() > exceptionsAtOpen) {
            takeBack();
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

void CallStores::failed(const Session& session, const api::Exception& e)
{
    CallStores* call = openFor(session);
    if (call != nullptr && !call->first)
        call->first.reset(new api::Exception(e));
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

void CallStores::deferAnnouncement(std::function<void()> announce)
{
    announcements.push_back(std::move(announce));
}

bool CallStores::listNoted(const std::string& key)
{
    return !notedLists.insert(key).second;
}

bool CallStores::instanceNoted(const void* instance)
{
    return !notedInstances.insert(instance).second;
}

void CallStores::commit()
{
    if (done || outermost != nullptr)
        return;
    // Still open: the mirrors' writes wait for the one below, as any other.
    std::vector<std::string> mirrored;
    mirrored.swap(lists);
    for (const std::string& key : mirrored)
        session.mirrorStrVecList(key);
    if (!first && (flush || !mirrored.empty())) {
        try {
            session.writeCache();
        } catch (const api::Exception& e) {
            first.reset(new api::Exception(e));
        }
    }
    // Another write that failed meanwhile took back what this change had
    // put in the cache with its own records.
    if (!first && session.cacheTakeBacks() != takeBacksAtOpen)
        first.reset(new api::Exception(
            0, api::ERROR_CLASS_RESOURCE_UNAVAILABLE, api::ERROR_FAMILY_FAILED, 0, 0,
            "The change was not stored: a write of the instance cache failed meanwhile"));
    if (first) {
        takeBack();
        done = true;
        announcements.clear();
        throw api::Exception(*first);
    }
    done = true;
    undos.clear();
    std::vector<std::function<void()>> announce;
    announce.swap(announcements);
    for (const std::function<void()>& a : announce)
        a();
}

void CallStores::takeBack()
{
    undoing = true;
    for (auto undo = undos.rbegin(); undo != undos.rend(); ++undo) {
        try {
            (*undo)();
        } catch (const api::Exception& e) {
            // What cannot be taken back stays as the failed change left it.
            logError(__LINE__, std::string("not taken back: ") + e.what());
        }
    }
    undos.clear();
    // Their writes waited, and are not made.
    lists.clear();
    flush = false;
    // What the steps above put in the cache again is what its files hold;
    // what the change cached and no write took is dropped with it.
    try {
        session.takeBackCachedInstances();
    } catch (const api::Exception& e) {
        logError(__LINE__, std::string("cache not taken back: ") + e.what());
    }
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
