// The provider host of the protocol tests, started by the controller in
// place of QUMO_oopp (through the test hook) with the host's command line:
//   QUMO_oopp parentId providerId peerPortId configId configPath prgDir
// It reads the start secret from its standard input first, then the test
// knobs from the settings file configPath ("provider": the id of the test
// provider it serves, "volumes", "trace", "log" and "register"), opens the
// test provider's session and a host-side protocol
// session, registers its port with the server (unless "register" is
// "false") and serves until the stop byte 0x06, the end of its standard
// input or a ShutdownOopp.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "OoppTestProvider.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/log/Control.h"
#include "com/vantor/pelk/bexl/log/Log.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/SessionConfig.h"
#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/ConnectionSecret.h"

namespace api = com::vantor::pelk::tirsa::api;
namespace oopp = com::vantor::pelk::tirsa::oopp;
namespace tcp = com::vantor::pelk::tirsa::oopp::ipc::tcp;
using com::vantor::pelk::bexl::io::Properties;

namespace {

// True once the parent sent the stop byte or closed our standard input.
bool stopOrder()
{
    pollfd p{0, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0)
        return false;
    char c = 0;
    const ssize_t n = ::read(0, &c, 1);
    return n <= 0 || c == 0x06;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: oopp_test_host parentId providerId peerPortId configId configPath prgDir\n");
        return 2;
    }
    const std::string parentId = argv[1];
    const std::string oop = argv[2];
    const std::string peerPort = argv[3];
    const std::string configId = argv[4];
    const std::string prgDir = argv[6];
    int rc = 0;
    try {
        tcp::ConnectionSecret::setHostSecret(tcp::ConnectionSecret::readLine(0));
        Properties knobs;
        {
            std::ifstream in(argv[5]);
            knobs.load(in, false);
        }
        const std::string logPath = knobs.getProperty("log");
        if (!logPath.empty()) {
            const int err = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (err >= 0) {
                ::dup2(err, 2);
                ::close(err);
            }
        }
        if (knobs.getProperty("trace") == "true")
            com::vantor::pelk::bexl::log::com_vantor_pelk_bexl_log_control.setSeverity(
                com::vantor::pelk::bexl::log::Severity_TRACE);
        const std::string provider = knobs.getProperty("provider");
        const unsigned volumes = static_cast<unsigned>(std::atoi(knobs.getProperty("volumes").c_str()));
        const Properties served = oopptest::providerSettings(configId, provider, prgDir, volumes);
        api::SessionRef local = api::Session::getSession(configId + ":" + provider, served);

        // What the host program writes into its settings for the host's
        // protocol session.
        Properties host(served, true);
        const std::string s = configId + "/" + api::SessionConfig::TAG_SESSION_PREFIX + ".";
        host.setProperty(s + api::SessionConfig::TAG_PROVIDER_LIST,
                         std::string(api::SessionConfig::VAL_OOPP_PROCESS_PARENT_OOPP_PROVIDER_ID) + " " + provider);
        host.setProperty(s + api::SessionConfig::TAG_OOPP_PROCESS, "true");
        host.setProperty(s + api::SessionConfig::TAG_OOPP_PROCESS_PARENT_ID, parentId);
        host.setProperty(s + api::SessionConfig::TAG_OOPP_PROCESS_PEER_PORT_ID, peerPort);
        host.setProperty(s + api::SessionConfig::TAG_OOPP_PROCESS_PROVIDER_ID, provider);
        oopp::OOPPSessionRef session(new oopp::OOPPSession(configId, host));
        session->start();
        // The provider's raised indications go to the parent, in the name
        // of the provider's session there.
        oopptest::setIndicationSender(
            [session, provider](const api::Value::InstanceVector& batch) { session->sendIndications(provider, batch); });
        if (knobs.getProperty("register") != "false")
            session->registerOopp(oop, session->getPortId());
        while (!session->waitShutdownRequest(50) && !stopOrder()) {
        }
        oopptest::setIndicationSender(oopptest::IndicationSender());
        session->shutdown();
        session.clear();
        local.clear();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "oopp_test_host: %s\n", e.what());
        rc = 1;
    }
    return rc;
}
