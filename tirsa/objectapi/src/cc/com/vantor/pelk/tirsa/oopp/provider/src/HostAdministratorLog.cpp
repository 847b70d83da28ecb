#include "com/vantor/pelk/tirsa/oopp/provider/HostAdministratorLog.h"

#include <exception>

#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/OoppLog.h"

namespace com::vantor::pelk::tirsa::oopp::provider {

HostAdministratorLog::~HostAdministratorLog()
{
    close();
}

void HostAdministratorLog::errorLine(const std::string& text)
{
    std::lock_guard<std::mutex> hold(lock);
    if (closing)
        return;
    waiting.push_back(text);
    changed.notify_all();
}

void HostAdministratorLog::connect(const bexl::mem::RcoRef<OOPPSession>& session)
{
    std::lock_guard<std::mutex> hold(lock);
    if (closing || sender.joinable())
        return;
    server = session;
    sender = CI_JoinableThread(&HostAdministratorLog::send, this);
}

void HostAdministratorLog::close()
{
    CI_JoinableThread ending;
    {
        std::lock_guard<std::mutex> hold(lock);
        closing = true;
        waiting.clear();
        ending.swap(sender);
        changed.notify_all();
    }
    if (ending.joinable())
        ending.join();
    std::lock_guard<std::mutex> hold(lock);
    server.clear();
}

void HostAdministratorLog::send()
{
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
        changed.wait(hold, [this] { return closing || !waiting.empty(); });
        if (closing)
            return;
        const std::string line = std::move(waiting.front());
        waiting.pop_front();
        bexl::mem::RcoRef<OOPPSession> to = server;
        hold.unlock();
        try {
            to->tellAdministrator(line);
        } catch (const std::exception& e) {
            OOPP_LOG(WARNING, "the server was not told: " << line << " (" << e.what() << ")");
        }
        to.clear();
        hold.lock();
    }
}

}  // namespace com::vantor::pelk::tirsa::oopp::provider
