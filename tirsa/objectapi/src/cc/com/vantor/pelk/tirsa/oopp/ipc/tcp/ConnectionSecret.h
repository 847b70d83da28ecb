// com::vantor::pelk::tirsa::oopp::ipc::tcp::ConnectionSecret: the secret of
// one start of a provider host, shared by the two processes through the
// host's standard input. Every connection opens with one framed message of
// its 64 lower-case hexadecimal digits; the accepting side takes it within
// ADMIT_TIMEOUT and compares it in constant time before reading anything
// else. The digits live in a buffer wiped when the secret goes; nothing
// here writes them anywhere but to a connection or the caller's buffer.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_CONNECTIONSECRET_H
#define COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_CONNECTIONSECRET_H

#include <cstddef>
#include <string>

#include "com/vantor/pelk/tirsa/oopp/OoppLimits.h"
#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp {

// Wipes n bytes so that the compiler keeps the stores.
void wipe(void* bytes, std::size_t n);
class ConnectionSecret;
typedef bexl::mem::ConstRcoRef<ConnectionSecret> ConnectionSecretRef;

class ConnectionSecret : public virtual bexl::mem::RefCntObject {
public:
    static constexpr std::size_t BYTES = 32;
    static constexpr std::size_t DIGITS = 2 * BYTES;
    // The framed message: the digits and the delimiter 0x04.
    static constexpr std::size_t MESSAGE = DIGITS + 1;
    static constexpr unsigned ADMIT_TIMEOUT = limits::SECRET_TIMEOUT_MS;

    // 32 bytes of the platform's random data; IpcException when it fails.
    static ConnectionSecretRef generate();
    // From exactly 64 lower-case hexadecimal digits (a trailing line feed
    // or carriage return is dropped); IpcException "malformed connection
    // secret" otherwise. The text is not kept.
    static ConnectionSecretRef fromDigits(const char* text, std::size_t length);
    // Reads one line of digits from the descriptor (a host's standard
    // input), wiping what it read.
    static ConnectionSecretRef readLine(int fd);

    ConnectionSecret(const ConnectionSecret&) = delete;
    ConnectionSecret& operator=(const ConnectionSecret&) = delete;

    // The framed message, for a connector to send first.
    const char* message() const { return framed; }
    // Whether the MESSAGE bytes received are this secret's message; the
    // time taken does not depend on where they differ.
    bool matches(const char* received, std::size_t length) const;
    // Takes exactly MESSAGE bytes from read (which gives up to n bytes, 0
    // at the end) and tells whether they were this secret's message;
    // nothing beyond them is read. What was read is wiped.
    template <class Read>
    bool admit(Read&& read) const
    {
        char got[MESSAGE];
        std::size_t have = 0;
        while (have < MESSAGE) {
            const std::size_t n = read(got + have, MESSAGE - have);
            if (n == 0)
                break;
            have += n;
        }
        const bool ok = matches(got, have);
        wipe(got, sizeof got);
        return ok;
    }
    // Writes the digits and a line feed to the descriptor (a child's pipe).
    void writeLine(int fd) const;

    // The secret of this process's own start, when it is a provider host:
    // set by the host's main before any session opens; null until then.
    static void setHostSecret(const ConnectionSecretRef& s);
    static ConnectionSecretRef hostSecret();

protected:
    ~ConnectionSecret() override;

private:
    ConnectionSecret();

    char framed[MESSAGE];
};


}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp

#endif
