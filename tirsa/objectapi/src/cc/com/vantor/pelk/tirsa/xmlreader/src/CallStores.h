// com::vantor::pelk::tirsa::xmlreader::CallStores: what one client call (a
// ModifyInstance, a method) or one job's completion changes in a session,
// stored whole or not at all. While one is open on a thread, the session's
// writes of the instance cache and of the lists' mirrors wait for its end,
// where the lists are mirrored once and the cache written once, as one
// journal record; the indications of the changes wait too and go out only
// once that write is done. Each of the session's own changes in memory (its
// maps and lists, a pool's charges, a record taken out) notes what takes it
// back here as it is made, as does a simulated instance before its values
// first change, so that no site lists them by hand: when the write fails,
// or a write inside failed, or another write took back records of the
// cache meanwhile, everything noted is taken back, the latest first, with
// what the cache has not written, and the failure is raised, so that the
// call answers no success. Ones opened inside another of the same session
// end with the outermost. Not shared between threads.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_CALLSTORES_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_CALLSTORES_H

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "com/vantor/pelk/tirsa/api/Exception.h"

namespace com::vantor::pelk::tirsa::xmlreader {

class Session;

class CallStores {
public:
    // Opens the change on this thread, until commit or the destructor.
    explicit CallStores(Session& session);
    CallStores(const CallStores&) = delete;
    CallStores& operator=(const CallStores&) = delete;
    // An outermost one not yet committed commits, a failure logged; left
    // by an exception, it takes everything back instead.
    ~CallStores();

    // The outermost: what waited is written, and announced once written;
    // a failure takes everything back and is raised as it failed (a
    // failure the client sees as CIM_ERR_FAILED with its text). An inner
    // one: nothing, the outermost does it.
    void commit();

    // The change open on this thread for session, the outermost; null when
    // none is.
    static CallStores* openFor(const Session& session);
    // Notes a failed write for the change open on this thread for session;
    // a write outside any (a job's thread, the end) has nobody to fail.
    static void failed(const Session& session, const api::Exception& e);
    // What takes back a change of session's memory just made; nothing
    // outside a change, or while one is being taken back.
    static void onFailure(const Session& session, std::function<void()> undo);

    // Held back until the end: the cache's write, a list's mirror, an
    // announcement.
    void deferFlush() { flush = true; }
    void deferList(const std::string& key);
    void deferAnnouncement(std::function<void()> announce);
    // Whether the list's content before the change is noted already: its
    // first change notes it, later ones of the same change need not.
    bool listNoted(const std::string& key);
    // The same for an instance's values.
    bool instanceNoted(const void* instance);

private:
    void takeBack();

    Session& session;
    CallStores* outer;
    CallStores* outermost;
    bool done = false;
    bool undoing = false;
    bool flush = false;
    uint64_t takeBacksAtOpen = 0;
    int exceptionsAtOpen = 0;
    std::unique_ptr<api::Exception> first;
    std::vector<std::function<void()>> undos;
    std::vector<std::string> lists;
    std::set<std::string> notedLists;
    std::set<const void*> notedInstances;
    std::vector<std::function<void()>> announcements;
};

}  // namespace com::vantor::pelk::tirsa::xmlreader

#endif
