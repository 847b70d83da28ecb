// The provider host of the protocol tests, doing what the real host
// program does: it reads its connection secret from its standard input,
// opens the test provider's session, listens on 127.0.0.1 port 0,
// registers that port with RegisterOopp at the parent's port and serves
// until asked to stop (ShutdownOopp) or until its standard input closes.
//   oopp_test_host PARENT_PORT PROVIDER_ID DIR [VOLUMES [trace]]
// DIR takes the session's cache file. With "trace" it logs at TRACE.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "OoppTestProvider.h"
#include "com/vantor/pelk/bexl/log/Control.h"
#include "com/vantor/pelk/bexl/log/Log.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/ConnectionSecret.h"

namespace api = com::vantor::pelk::tirsa::api;
namespace oopp = com::vantor::pelk::tirsa::oopp;
namespace tcp = com::vantor::pelk::tirsa::oopp::ipc::tcp;

namespace {

// True once the parent has closed our standard input.
bool pipeClosed()
{
    pollfd p{0, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0)
        return false;
    char c;
    return ::read(0, &c, 1) <= 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr, "usage: oopp_test_host PARENT_PORT PROVIDER_ID DIR [VOLUMES [trace]]\n");
        return 2;
    }
    if (argc == 6 && std::string(argv[5]) == "trace")
        com::vantor::pelk::bexl::log::com_vantor_pelk_bexl_log_control.setSeverity(
            com::vantor::pelk::bexl::log::Severity_TRACE);
    const std::string provider = argv[2];
    int rc = 0;
    try {
        const tcp::ConnectionSecretRef secret = tcp::ConnectionSecret::readLine(0);
        const unsigned volumes = argc >= 5 ? static_cast<unsigned>(std::atoi(argv[4])) : 0;
        api::SessionRef served =
            api::Session::getSession("oopptest:" + provider,
                                     oopptest::providerSettings("oopptest", provider, argv[3], volumes));
        oopp::OOPPSessionRef session(
            new oopp::OOPPSession(oopp::OOPPSession::HostSide, provider, std::atoi(argv[1]), secret));
        session->start();
        // The provider's raised indications go to the parent, in the name
        // of the provider's session there.
        oopptest::setIndicationSender(
            [session, provider](const api::Value::InstanceVector& batch) { session->sendIndications(provider, batch); });
        session->registerOopp(provider, std::to_string(session->getPort()));
        while (!session->waitShutdownRequest(100) && !pipeClosed()) {
        }
        oopptest::setIndicationSender(oopptest::IndicationSender());
        session->shutdown();
        served.clear();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "oopp_test_host: %s\n", e.what());
        rc = 1;
    }
    return rc;
}
