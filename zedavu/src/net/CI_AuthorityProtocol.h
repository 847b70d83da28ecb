// The authority programs' line protocol, apart from any pipe: the authority
// specification, the packets of a message, the reader that puts packets back
// into messages, the fields of a message and the error words of a code.
//
// A message is fields separated by 0x03 and ended by a newline. One longer
// than a packet (512 bytes) travels as "+" packets of 510 bytes, each with a
// newline, and a final "-" packet. The reader works on lines, so it does not
// depend on how the pipe splits or joins writes, and it keeps at most
// MAX_MESSAGE bytes of one message.
// Internal to the class library. Thread-safety: a Reader is used by one
// thread at a time (its authority's lock); the functions are stateless.
#ifndef CI_AUTHORITYPROTOCOL_H
#define CI_AUTHORITYPROTOCOL_H

#include <cerrno>
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

#include "CI_String.h"
#include "dv_si_types.h"

namespace CI_AuthorityProtocol {

constexpr size_t PACKET = 512;
constexpr size_t MAX_MESSAGE = 65536;
constexpr size_t MAX_FIELDS = 8;
constexpr char SEPARATOR = '\x03';

// "<STD>" and "<NONE>" replaced, and one command line for both parts
// rewritten into its IDENTIFY= and AUTHENTICATE= parts.
CI_String expandSpecification(CI_String const& spec);
// The value after mark, up to the first comma outside quotes; false when
// the mark is missing.
bool specificationPart(CI_String const& spec, char const* mark, CI_String& value);
// The program name (up to the first blank outside quotes) and the rest,
// from that blank on.
void splitCommand(CI_String const& command, CI_String& program, CI_String& arguments);

// The fields joined and ended by a newline.
CI_String message(std::vector<CI_String> const& fields);
// The packets that carry a message (which ends with its newline).
std::vector<CI_String> packets(CI_String const& message);

// The fields of a message; false for an invalid one (none, or more than
// MAX_FIELDS). Every newline separates too; what follows the last
// separator is no field. fields then holds those read so far.
bool splitFields(CI_String const& message, std::vector<CI_String>& fields);
// The fields joined by ":" for a log, the secrets of the messages that
// carry them (a credentials reply's password, a prompt's password) masked.
CI_String shown(std::vector<CI_String> const& fields);

// The error number a reply's code stands for: a leading decimal number, a
// word of the table, or AUTH_INVALIDECODE.
dv_err_t errorCode(CI_String const& text);

// Reads messages from a byte source: source(buffer, size) gives the count
// read, 0 at end of input, or -1 with errno.
class Reader {
public:
    enum Result { MESSAGE, END, READ_ERROR, TOO_LONG };

    Reader() = default;
    Reader(Reader const&) = delete;
    Reader& operator=(Reader const&) = delete;
    ~Reader() { reset(); }

    template <class Source>
    Result next(Source&& source, CI_String& message, int& error)
    {
        char buf[PACKET];
        for (;;) {
            Result r;
            if (take(message, r))
                return r;
            ssize_t n = source(buf, sizeof buf);
            if (n < 0) {
                error = errno;
                return READ_ERROR;
            }
            if (n == 0)
                return END;
            add(buf, static_cast<size_t>(n));
        }
    }
    // Forgets (and wipes) what was received; a message being skipped stays
    // skipped.
    void reset();
    // Bytes received outside an exchange: dropped, then endDiscard drops
    // what is held and the rest of any message they began.
    void discard(char const* p, size_t n);
    void endDiscard();

private:
    // A message or an overflow from what is held; false when more is needed.
    bool take(CI_String& message, Result& r);
    void add(char const* p, size_t n);
    void compact();

    std::string _raw;     // received; the bytes before _at are used up
    size_t _at = 0;
    size_t _scanned = 0;  // bytes from _at on known to hold no newline
    std::string _pending;  // the continuation packets of a message so far
    bool _skipping = false;       // dropping the rest of an overlong line
    bool _skippingChain = false;  // then its message's further "+" packets
};

}  // namespace CI_AuthorityProtocol

#endif
