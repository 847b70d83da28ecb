// WXNHTTPChunkedBody: reads a body sent in the chunked transfer coding of
// HTTP/1.1, through the last chunk and its trailer, so that the next
// message on the connection starts right after it.
//
// Input is outside data, so everything is bounded: a chunk-size line holds
// at most MaxSizeLineLength characters, a trailer line MaxTrailerLineLength
// and the trailer MaxTrailerLines lines; chunk data is copied in pieces of
// at most PieceSize bytes and every read count is checked.
//
// Failures throw WXNHTTPException with where "WXNHTTPUtil::readPayload":
// code 7 (WXN_HTTP_ERROR_HEADER_OUT_OF_BOUND) with the message
// "Request Entity Too Large" when the data would pass the limit, which a
// server answers with 413; code 2 (WXN_HTTP_ERROR_INVALID_REQUEST_LINE)
// with a message beginning "Bad Request" for broken framing (a short chunk,
// a bad size line, a missing chunk end), answered with 400. Errors of the
// stream itself surface as its end of data and so as a short chunk.
// Stateless; re-entrant.
#ifndef WXN_HTTP_CHUNKED_BODY_H
#define WXN_HTTP_CHUNKED_BODY_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>

class WXNHTTPChunkedBody {
public:
    static constexpr size_t MaxSizeLineLength = 128;
    static constexpr size_t MaxTrailerLineLength = 8192;
    static constexpr size_t MaxTrailerLines = 64;
    static constexpr size_t PieceSize = 16384;
    // The largest request body the server reads, with a length or chunked.
    static constexpr uint64_t MaxBodySize = 52428800;

    // Copies the data of every chunk to out (nothing is written when out is
    // null) and returns the number of data bytes.
    static uint64_t transfer(std::istream& in, std::ostream* out, uint64_t limit);

    // Copies count bytes in bounded pieces; returns the bytes copied, less
    // than count when the stream ended early.
    static uint64_t copy(std::istream& in, std::ostream* out, uint64_t count);

private:
    WXNHTTPChunkedBody() = delete;
};

#endif
