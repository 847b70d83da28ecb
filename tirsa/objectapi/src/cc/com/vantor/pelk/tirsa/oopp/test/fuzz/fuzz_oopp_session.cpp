// Bytes from a peer as one incoming connection of a server-side protocol
// session: the session is the real one, made from settings and never
// started (no host, no listener); its peer endpoint carries a fixed secret,
// which the harness sends ahead of the bytes, so that every input reaches
// the framing, the request document, the responder it picks and that
// responder's run against the session, with every reply written back.
// Target sessions come from a fake registry: any provider id but "none"
// names a fresh in-memory session with two disks and a link. Seeds: seeds/
// (one framed request of each kind) and the message target's corpus.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "support/FixtureClasses.h"
#include "support/FixtureInstance.h"
#include "support/FixtureSession.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/log/Control.h"
#include "com/vantor/pelk/bexl/log/Log.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/ConnectionSecret.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpStream.h"
#include "com/vantor/pelk/tirsa/oopp/req/OoppXmlOps.h"
#include "com/vantor/pelk/tirsa/oopp/req/RequestReceiver.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace oopp = com::vantor::pelk::tirsa::oopp;
namespace req = com::vantor::pelk::tirsa::oopp::req;
namespace tcp = com::vantor::pelk::tirsa::oopp::ipc::tcp;
using api::Type;
using api::Value;

const char DIGITS[] = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
// The provider the session stands for; registrations name it.
const char PROVIDER[] = "p";

const tcp::ConnectionSecretRef& fixedSecret()
{
    static const tcp::ConnectionSecretRef s = tcp::ConnectionSecret::fromDigits(DIGITS, 64);
    return s;
}

// The server-side protocol session of provider "p", as the registry would
// make it, with the fixed secret in place of a started host's.
oopp::OOPPSessionRef makeSession()
{
    return oopp::OOPPSessionRef(new oopp::OOPPSession(oopp::OOPPSession::ServerSide, PROVIDER, 0, fixedSecret()));
}

tcp::ConnectionSecretRef sessionSecret(const oopp::OOPPSessionRef& session)
{
    return session->getSecret();
}

// An accepted connection carrying the harness's bytes; replies are
// written nowhere. Admission takes the session's secret as the transport
// does, before anything else is read.
class IncomingBytes : public tcp::TcpStreamImpl {
public:
    IncomingBytes(std::string b, const tcp::ConnectionSecretRef& s) : bytes(std::move(b)), secret(s) {}
    void open() override {}
    void close() override { is_closed = true; }
    bool closed() const override { return is_closed; }
    size_t recv(char* buffer, size_t n) override
    {
        if (!admitted())
            return 0;
        return take(buffer, n);
    }
    size_t send(const char*, size_t n) override
    {
        if (!admitted() || is_closed)
            throw std::runtime_error("not connected");
        return n;
    }
    bool admitted() override
    {
        if (state == Pending) {
            state = secret && secret->admit([this](char* into, size_t n) { return take(into, n); }) ? In : Out;
            secret.clear();
        }
        if (state == Out)
            is_closed = true;
        return state == In;
    }

private:
    // Reads of varying size, as a socket gives them.
    size_t take(char* buffer, size_t n)
    {
        size_t t = bytes.size() - pos < n ? bytes.size() - pos : n;
        if (t > 1 && (pos & 1))
            t = t / 2 + 1;
        std::memcpy(buffer, bytes.data() + pos, t);
        pos += t;
        return t;
    }

    enum { Pending, In, Out } state = Pending;
    std::string bytes;
    size_t pos = 0;
    tcp::ConnectionSecretRef secret;
    bool is_closed = false;
};

api::SessionRef freshTarget()
{
    tirsatest::FixtureSession* s = new tirsatest::FixtureSession(tirsatest::classes::all(), "fixture:p");
    api::SessionRef session(s);
    for (uint32_t id : {1u, 2u}) {
        api::InstanceRef disk = tirsatest::makeInstance(
            *s, tirsatest::classes::disk(),
            {{"Id", Value(id, Type::TYPE_UINT32)}, {"System", Value("sys", Type::TYPE_STRING)}});
        s->cacheInstance(disk, false, 1);
        if (id == 1)
            s->cacheInstance(tirsatest::makeInstance(*s, tirsatest::classes::link(),
                                                     {{"Disk", Value(disk, Type::TYPE_REFERENCE)}}),
                             false, 1);
    }
    return session;
}

// The receiver of the session's acceptor, on the fake registry.
class Receiver : public req::RequestReceiver {
public:
    explicit Receiver(const oopp::OOPPSessionRef& s) : RequestReceiver(s) {}

protected:
    api::SessionRef findSession(const std::string& id) const override
    {
        return id == "none" ? api::SessionRef() : freshTarget();
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    req::OoppXmlOps::initialize();
    // Refusals and failures are logged; the lines are not what is tested.
    com::vantor::pelk::bexl::log::com_vantor_pelk_bexl_log_control.setSeverity(
        com::vantor::pelk::bexl::log::Severity_FATAL);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const oopp::OOPPSessionRef session = makeSession();
    std::string bytes(fixedSecret()->message(), tcp::ConnectionSecret::MESSAGE);
    bytes.append(reinterpret_cast<const char*>(data), size);
    com::vantor::pelk::bexl::mem::RcoRef<Receiver> receiver(new Receiver(session));
    receiver->setStream(tcp::TcpStream(com::vantor::pelk::bexl::mem::RcoRef<tcp::TcpStreamImpl>(
        new IncomingBytes(std::move(bytes), sessionSecret(session)))));
    receiver->run();
    return 0;
}
