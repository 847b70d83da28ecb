// com::vantor::pelk::tirsa::api::base::SessionManager: what a provider
// library's factory function returns. The provider's class makes sessions
// in getSession; the base keeps one per instance identifier and gives a
// session back, after disabling the subscriptions it still caches, once
// nothing but the manager holds it. Only the session registry calls the
// operations, under its lock; the manager has no lock of its own.
//
// A provider library exports, for the entry identifier a.b.C of its
// settings, one function with a plain name:
//     extern "C" com::vantor::pelk::tirsa::api::base::SessionManager* a_b_CManager();
// returning a new manager, which the registry then owns.
#ifndef COM_VANTOR_PELK_TIRSA_API_BASE_SESSIONMANAGER_H
#define COM_VANTOR_PELK_TIRSA_API_BASE_SESSIONMANAGER_H

#include <cstdint>
#include <map>
#include <string>

#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/bexl/type/ContainerContext.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"

namespace com::vantor::pelk::bexl::sys {
class DynSymbol;
}

namespace com::vantor::pelk::tirsa::api {
class MetaSessionManager;
}

namespace com::vantor::pelk::tirsa::api::base {

class SessionManager : public virtual bexl::mem::RefCntObject {
public:
    static const char* const CLASS_NAME;  // "SessionManager"

    typedef std::map<std::string, SessionRef> SessionMap;
    typedef bexl::mem::ConstRcoRef<bexl::sys::DynSymbol> EntryRef;

    SessionManager(const SessionManager&) = delete;
    SessionManager& operator=(const SessionManager&) = delete;

    // The manager identifier: library name, "!", symbol name.
    static std::string managerName(const EntryRef& ent);

protected:
    SessionManager();
    ~SessionManager() override;

    // A new session for the instance identifier, made from the settings.
    virtual SessionRef getSession(const std::string& sessionId,
                                  const bexl::io::Properties& configData) = 0;

private:
    friend class api::MetaSessionManager;

    // The kept session of the identifier, made by getSession the first time.
    SessionRef acquireSession(const std::string& sessionId,
                              const bexl::io::Properties& configData);
    // Gives the session back when its outside count is at most max_refs.
    void releaseSession(const ConstSessionRef& session, uint32_t max_refs);
    // True when no session is kept afterwards.
    bool releaseSessions(uint32_t max_refs);

    EntryRef entry;
    SessionMap sessions;
};

// The re-entry guard's factory: the one process-wide marker, whatever the
// arguments.
bexl::mem::RcoRef<bexl::mem::RefCntObject> sessionContextFactory(
    const bexl::mem::RcoRef<bexl::type::ContainerContext>& container, uint32_t key, uint64_t prm);

}  // namespace com::vantor::pelk::tirsa::api::base

#endif
