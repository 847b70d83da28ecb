// QUMO_oopp parentId providerId peerPortId configId configPath prgDir
// The provider host program, started by the server's provider-process
// controller. Its first line of standard input is the start secret of this
// start; the rest of standard input is the parent's stop channel.
#include <malloc.h>

#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>

#include "dv_si_shutdown.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/mt/Thread.h"
#include "com/vantor/pelk/bexl/sys/system_error.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/ConnectionSecret.h"
#include "com/vantor/pelk/tirsa/oopp/provider/OOPP.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/OoppLog.h"

namespace {

namespace oopp = com::vantor::pelk::tirsa::oopp;
namespace tcp = com::vantor::pelk::tirsa::oopp::ipc::tcp;
using oopp::provider::failureStatus;

// The exit of a start-up that failed: a registration the server took may
// already have brought requests, which end before exit tears the object
// layer down under them.
[[noreturn]] void failed(const oopp::provider::OOPPRef& host, int status)
{
    if (!!host) {
        host->stopServing();
        host->ending();
    }
    dv_si_process_exit(status);
}

}  // namespace

int main(int argc, char** argv)
{
    // About a hundred request threads would each keep a glibc arena at the
    // peak of the largest request it served: a few shared arenas keep the
    // host's resident memory at its working set.
    mallopt(M_ARENA_MAX, 4);
    if (argc != 7) {
        std::cerr << oopp::provider::OOPP::USAGE << std::endl;
        return 1;
    }
    const tcp::ConnectionSecretRef secret = oopp::provider::OOPP::readStartSecret(0);
    if (!secret) {
        OOPP_LOG(ERROR, oopp::provider::OOPP::MISSING_SECRET);
        dv_si_process_exit(1);
    }
    tcp::ConnectionSecret::setHostSecret(secret);

    // Every exit below goes through exit with the host object still held,
    // and claims the end of the process first: a SIGTERM of the controller
    // that comes meanwhile (its stop escalates after a wait) then starts no
    // shutdown beside this exit.
    oopp::provider::OOPPRef host;
    com::vantor::pelk::bexl::mt::Thread* thread = nullptr;
    try {
        host = oopp::provider::OOPPRef(new oopp::provider::OOPP());
        com::vantor::pelk::bexl::io::Properties config;
        host->parseArgs(argc, argv);
        host->setConfig(config);
        host->holdDirectory();
        host->startup(config);
        thread = com::vantor::pelk::bexl::mt::Thread::start(*host, true, nullptr);
    } catch (const com::vantor::pelk::bexl::sys::system_error& e) {
        OOPP_LOG(ERROR, "main() failed: " << e.what() << "\n");
        failed(host, failureStatus(e.error()));
    } catch (const std::exception& e) {
        OOPP_LOG(ERROR, "main() failed : " << e.what() << "\n");
        failed(host, 1);
    } catch (...) {
        OOPP_LOG(ERROR, "main() failed : unknown exception\n");
        failed(host, 1);
    }
    // The thread owns what join hands back.
    const std::exception* failure = thread->join();
    int status = host->exitStatus();
    if (failure == nullptr) {
        OOPP_LOG(INFO, "shutdown completed successfully");
    } else {
        OOPP_LOG(ERROR, "terminated with errors: " << failure->what() << "\n");
        const auto* code = dynamic_cast<const com::vantor::pelk::bexl::sys::system_error*>(failure);
        status = code != nullptr ? failureStatus(code->error()) : 1;
    }
    delete thread;
    host->ending();
    dv_si_process_exit(status);
}
