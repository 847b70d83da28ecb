#include "WXNHTTPChunkedBody.h"

#include <istream>
#include <ostream>
#include <string>

#include "WXNHTTPException.h"

namespace {

const char* const WHERE = "WXNHTTPUtil::readPayload";

[[noreturn]] void badRequest(const char* why)
{
    throw WXNHTTPException(WHERE, WXNString("Bad Request: ") + why,
                           WXN_HTTP_ERROR_INVALID_REQUEST_LINE);
}

[[noreturn]] void tooLarge()
{
    throw WXNHTTPException(WHERE, "Request Entity Too Large", WXN_HTTP_ERROR_HEADER_OUT_OF_BOUND);
}

// One line without its line feed, carriage returns dropped; false when the
// stream ended before a line feed.
bool readLine(std::istream& in, std::string& line, size_t maxLength, const char* tooLong)
{
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    for (;;) {
        std::streambuf::int_type c;
        try {
            c = buffer->sbumpc();
        } catch (...) {
            in.setstate(std::ios::badbit);
            return false;
        }
        if (std::streambuf::traits_type::eq_int_type(c, std::streambuf::traits_type::eof())) {
            in.setstate(std::ios::eofbit);
            return false;
        }
        const char ch = std::streambuf::traits_type::to_char_type(c);
        if (ch == '\n')
            return true;
        if (ch == '\r')
            continue;
        if (line.size() >= maxLength)
            badRequest(tooLong);
        line.push_back(ch);
    }
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The size of a chunk-size line: hexadecimal digits after optional blanks,
// then optional blanks and an optional extension after ";".
uint64_t chunkSize(const std::string& line, uint64_t room)
{
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    const size_t first = i;
    uint64_t size = 0;
    for (; i < line.size(); ++i) {
        const int digit = hexDigit(line[i]);
        if (digit < 0)
            break;
        size = size * 16 + static_cast<uint64_t>(digit);
        if (size > room)
            tooLarge();
    }
    if (i == first)
        badRequest("chunk size missing");
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    if (i < line.size() && line[i] != ';')
        badRequest("chunk size malformed");
    return size;
}

}  // namespace

uint64_t WXNHTTPChunkedBody::copy(std::istream& in, std::ostream* out, uint64_t count)
{
    char piece[PieceSize];
    uint64_t done = 0;
    while (done < count) {
        const uint64_t left = count - done;
        const std::streamsize want =
            static_cast<std::streamsize>(left < PieceSize ? left : PieceSize);
        in.read(piece, want);
        const std::streamsize got = in.gcount();
        if (got <= 0)
            break;
        if (out != nullptr)
            out->write(piece, got);
        done += static_cast<uint64_t>(got);
    }
    return done;
}

uint64_t WXNHTTPChunkedBody::transfer(std::istream& in, std::ostream* out, uint64_t limit)
{
    uint64_t total = 0;
    std::string line;
    for (;;) {
        if (!readLine(in, line, MaxSizeLineLength, "chunk size line too long"))
            badRequest("body ends before its last chunk");
        const uint64_t size = chunkSize(line, limit - total);
        if (size == 0)
            break;
        if (copy(in, out, size) != size)
            badRequest("short chunk");
        total += size;
        char end[2];
        in.read(end, 2);
        if (in.gcount() != 2 || end[0] != '\r' || end[1] != '\n')
            badRequest("chunk not ended by CR LF");
    }
    for (size_t lines = 0;; ++lines) {
        if (lines == MaxTrailerLines)
            badRequest("trailer too long");
        if (!readLine(in, line, MaxTrailerLineLength, "trailer line too long"))
            badRequest("body ends inside its trailer");
        if (line.empty())
            return total;
    }
}
