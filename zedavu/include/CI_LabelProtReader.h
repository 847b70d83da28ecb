// CI_LabelProtReader: parses a byte stream of label-protocol messages (see
// CI_LabelProtWriter.h) from chunks of any size and calls a handler per
// record through a table of labels.
//
// Each message is bracketed by the begin handler (label "<BEGIN>") and the
// end handler (label "<END>"), both with length 0 and a null value. A valued
// record's handler gets its value in a block of its own, allocated with
// malloc and followed by a NUL, which the handler must free; a boolean
// record's handler gets length 0 and a null value. Records whose labels are
// not in the table are skipped.
//
// Parse returns CI_EPROTO for a damaged header (the rest of the chunk is
// dropped and the reader stays at that header position; clear starts over)
// and for a message whose last record runs past the message's end (its
// bytes are discarded and the reader starts over; the end handler is not
// called; the messages behind it in the same chunk are still read). One
// thread at a time.
#ifndef CI_LABELPROTREADER_H
#define CI_LABELPROTREADER_H

#include <cstddef>
#include <cstdint>

#include "CI_Sequence_U.h"
#include "dv_si_types.h"

class CI_LabelProtReader {
public:
    typedef void (*Handler_t)(void* State, char const* label, size_t length, char* value);

    struct DispatchEntry_t {
        char const* label;  // null ends the table
        Handler_t func;
    };

    // The table must outlive the reader.
    CI_LabelProtReader(DispatchEntry_t const* table, Handler_t begin, Handler_t end, void* State);

    // Consumes n bytes of the stream; 0 when nothing failed.
    dv_err_t Parse(size_t n, void const* bytes);
    // Handles the record at the front of the buffer; 0.
    dv_err_t Dispatch();
    void clear();

private:
    uint32_t received_len;
    uint32_t expected_len;
    unsigned char eltmp[4];
    CI_Sequence_U<char> buffer;
    DispatchEntry_t const* DispatchTable;
    Handler_t begin;
    Handler_t end;
    void* State;
};

#endif
