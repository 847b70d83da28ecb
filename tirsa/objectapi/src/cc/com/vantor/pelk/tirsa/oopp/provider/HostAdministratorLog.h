// com::vantor::pelk::tirsa::oopp::provider::HostAdministratorLog: a
// provider host's IAdministratorLog. The host's administrator reads the
// server's main log, not the host's: each line goes to the server
// (OOPPSession::tellAdministrator), in order, on a thread of its own, once
// the host has registered with it; lines that come before wait for that.
// A line the server does not take is logged in the host's own log, where
// the object layer wrote it too. What waits at close is not sent. Any
// thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_PROVIDER_HOSTADMINISTRATORLOG_H
#define COM_VANTOR_PELK_TIRSA_OOPP_PROVIDER_HOSTADMINISTRATORLOG_H

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "CI_JoinableThread.h"
#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/tirsa/api/IAdministratorLog.h"

namespace com::vantor::pelk::tirsa::oopp {
class OOPPSession;
}

namespace com::vantor::pelk::tirsa::oopp::provider {

class HostAdministratorLog : public api::IAdministratorLog {
public:
    HostAdministratorLog() = default;
    HostAdministratorLog(const HostAdministratorLog&) = delete;
    HostAdministratorLog& operator=(const HostAdministratorLog&) = delete;
    ~HostAdministratorLog() override;

    void errorLine(const std::string& text) override;
    // The host has registered through session: what waits goes, and what
    // comes later.
    void connect(const bexl::mem::RcoRef<OOPPSession>& session);
    // Ends the thread once the line on its way is answered.
    void close();

private:
    void send();

    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::string> waiting;
    bexl::mem::RcoRef<OOPPSession> server;
    bool closing = false;
    CI_JoinableThread sender;
};

}  // namespace com::vantor::pelk::tirsa::oopp::provider

#endif
