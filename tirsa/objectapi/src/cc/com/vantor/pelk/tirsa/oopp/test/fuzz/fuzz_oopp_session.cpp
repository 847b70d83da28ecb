// Bytes from a peer as one incoming connection of a server-side protocol
// session: the session is the real one, made from settings and never
// started (no host is run; its instance cache file lies in the working
// directory); its peer endpoint carries a fixed secret,
// which the harness sends ahead of the bytes, so that every input reaches
// the framing, the request document, the responder it picks and that
// responder's run against the session, with every reply written back.
// Target sessions come from a fake registry: any provider id but "none"
// names a fresh in-memory session with two disks and a link. Seeds: seeds/
// (one framed request of each kind) and the message target's corpus.
#include <cstddef>
#include <cstdint>
#include <string>

#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/log/Control.h"
#include "com/vantor/pelk/bexl/log/Log.h"
#include "com/vantor/pelk/tirsa/api/SessionConfig.h"
#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/ConnectionSecret.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/PeerEndpoint.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpStream.h"
#include "com/vantor/pelk/tirsa/oopp/req/OoppXmlOps.h"
#include "com/vantor/pelk/tirsa/oopp/req/RequestReceiver.h"
#include "com/vantor/pelk/tirsa/oopp/fuzz/OoppFuzzSupport.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace oopp = com::vantor::pelk::tirsa::oopp;
namespace req = com::vantor::pelk::tirsa::oopp::req;
namespace tcp = com::vantor::pelk::tirsa::oopp::ipc::tcp;

const char DIGITS[] = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

const tcp::ConnectionSecretRef& fixedSecret()
{
    static const tcp::ConnectionSecretRef s = tcp::ConnectionSecret::fromDigits(DIGITS, 64);
    return s;
}

// The server-side protocol session of out-of-process provider "p" of
// instance "fuzz", standing for provider "disk", made from settings as the
// registry makes it and never started; the fixed secret stands in for a
// started host's. One for the whole run: it opens a listener and a pool.
const oopp::OOPPSessionRef& session()
{
    static const oopp::OOPPSessionRef made = [] {
        const std::string s = std::string("fuzz/") + api::SessionConfig::TAG_SESSION_PREFIX + ".";
        com::vantor::pelk::bexl::io::Properties settings;
        settings.setProperty(s + api::SessionConfig::TAG_PROVIDER_LIST, "p disk");
        settings.setProperty(s + api::SessionConfig::TAG_OOPP_PROVIDER_LIST, "p");
        settings.setProperty(s + "provider.disk." + api::SessionConfig::TAG_PROVIDER_OOPP_ENABLE, "true");
        settings.setProperty(s + "provider.disk." + api::SessionConfig::TAG_PROVIDER_OOPP_PROVIDER, "p");
        oopp::OOPPSessionRef r(new oopp::OOPPSession("fuzz", settings));
        r->getPeerEndpoint()->setSecret(fixedSecret());
        return r;
    }();
    return made;
}

// The receiver of the session's acceptor, on the fake registry.
class Receiver : public req::RequestReceiver {
public:
    explicit Receiver(const oopp::OOPPSessionRef& s) : RequestReceiver(s) {}

protected:
    api::SessionRef findSession(const std::string& id) const override
    {
        return id == "none" ? api::SessionRef() : oopp_fuzz::freshSession("fixture:p");
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    req::OoppXmlOps::initialize();
    // Refusals and failures are logged; the lines are not what is tested.
    com::vantor::pelk::bexl::log::com_vantor_pelk_bexl_log_control.setSeverity(
        com::vantor::pelk::bexl::log::Severity_FATAL);
    session();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(fixedSecret()->message(), tcp::ConnectionSecret::MESSAGE);
    bytes.append(reinterpret_cast<const char*>(data), size);
    com::vantor::pelk::bexl::mem::RcoRef<Receiver> receiver(new Receiver(session()));
    receiver->setStream(tcp::TcpStream(com::vantor::pelk::bexl::mem::RcoRef<tcp::TcpStreamImpl>(
        new oopp_fuzz::AcceptedBytes(std::move(bytes), session()->getPeerEndpoint()->secret()))));
    receiver->run();
    return 0;
}
