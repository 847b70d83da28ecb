// What the protocol's fuzz targets share: an accepted connection that
// carries the fuzzer's bytes and admits its peer by a secret as the
// transport does, and a fresh in-memory target session. Header only.
#ifndef OOPP_FUZZ_OOPPFUZZSUPPORT_H
#define OOPP_FUZZ_OOPPFUZZSUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "support/FixtureClasses.h"
#include "support/FixtureInstance.h"
#include "support/FixtureSession.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/ConnectionSecret.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpStream.h"

namespace oopp_fuzz {

namespace api = com::vantor::pelk::tirsa::api;
namespace tcp = com::vantor::pelk::tirsa::oopp::ipc::tcp;

// The bytes come in reads of varying size, as a socket gives them; what
// is sent back is dropped. Nothing is read before the secret's message
// has been taken and checked; a wrong one closes the connection.
class AcceptedBytes : public tcp::TcpStreamImpl {
public:
    AcceptedBytes(std::string b, const tcp::ConnectionSecretRef& s) : bytes(std::move(b)), secret(s) {}
    void open() override {}
    void close() override { is_closed = true; }
    bool closed() const override { return is_closed; }
    std::size_t recv(char* buffer, std::size_t n) override
    {
        if (!admitted())
            return 0;
        return take(buffer, n);
    }
    std::size_t send(const char*, std::size_t n) override
    {
        if (!admitted())
            throw std::runtime_error("connection not admitted");
        return n;
    }
    bool admitted() override
    {
        if (state == Pending) {
            state = secret && secret->admit([this](char* into, std::size_t n) { return take(into, n); }) ? In : Out;
            secret.clear();
        }
        if (state == Out)
            is_closed = true;
        return state == In;
    }

private:
    std::size_t take(char* buffer, std::size_t n)
    {
        std::size_t t = bytes.size() - pos < n ? bytes.size() - pos : n;
        if (t > 1 && (pos & 1))
            t = t / 2 + 1;
        std::memcpy(buffer, bytes.data() + pos, t);
        pos += t;
        return t;
    }

    enum { Pending, In, Out } state = Pending;
    std::string bytes;
    std::size_t pos = 0;
    tcp::ConnectionSecretRef secret;
    bool is_closed = false;
};

// A new in-memory session of every fixture class, holding two disks and a
// link to the first.
inline api::SessionRef freshSession(const std::string& id)
{
    using api::Type;
    using api::Value;
    tirsatest::FixtureSession* s = new tirsatest::FixtureSession(tirsatest::classes::all(), id);
    api::SessionRef session(s);
    for (std::uint32_t n : {1u, 2u}) {
        api::InstanceRef disk = tirsatest::makeInstance(
            *s, tirsatest::classes::disk(),
            {{"Id", Value(n, Type::TYPE_UINT32)}, {"System", Value("sys", Type::TYPE_STRING)}});
        s->cacheInstance(disk, false, 1);
        if (n == 1)
            s->cacheInstance(tirsatest::makeInstance(*s, tirsatest::classes::link(),
                                                     {{"Disk", Value(disk, Type::TYPE_REFERENCE)}}),
                             false, 1);
    }
    return session;
}

}  // namespace oopp_fuzz

#endif
