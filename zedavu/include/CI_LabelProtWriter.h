// CI_LabelProtWriter: builds one message of the label protocol "LPRT",
// version 1: a 9-byte header (magic, version, big-endian length of the
// record area) and records of a 2-byte big-endian length followed by a label
// and, for a valued record, "=" and the value bytes. A record without "="
// is a boolean that is present.
//
// A sender writes the 9 bytes of v1_preamble() and then the record area.
// Oversized labels or records throw CI_ExError CI_PROT_ERANGE and leave the
// record area unchanged. One thread at a time.
#ifndef CI_LABELPROTWRITER_H
#define CI_LABELPROTWRITER_H

#include <cstddef>
#include <cstdint>

#include "CI_String.h"

class CI_LabelProtWriter {
public:
    CI_LabelProtWriter();

    // label "=" value; label length + 1 + length must stay within 65535.
    void AddRecord(char const* label, uint16_t length, void const* value);
    // A present boolean; the label must stay within 65535 characters.
    void AddBoolean(char const* label);

    // The header for the current record area; valid until the next call.
    char const* v1_preamble();
    static size_t v1_preamble_len() { return 9; }

    char const* data() const { return buffer.data(); }
    size_t size() const { return buffer.length(); }
    CI_String const& asString() const { return buffer; }
    void clear() { buffer.clear(); }

private:
    char preamble[9];
    CI_String buffer;
};

#endif
