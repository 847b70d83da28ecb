// CI_LabelProtWriter: the sending side of the label protocol.
#include "CI_LabelProtWriter.h"

#include <cstring>
#include <memory>

#include "CI_Errors.h"
#include "CI_Exception.h"

namespace {

constexpr size_t maxRecord = 65535;

// Appends one record: its length, the label and, when valued, "=" and the
// value bytes.
void appendRecord(CI_String& buffer, char const* label, size_t labelLen, bool valued,
                  void const* value, size_t valueLen)
{
    size_t r = labelLen + (valued ? 1 + valueLen : 0);
    std::unique_ptr<char[]> rec(new char[2 + r]);
    rec[0] = static_cast<char>((r >> 8) & 0xff);
    rec[1] = static_cast<char>(r & 0xff);
    std::memcpy(rec.get() + 2, label, labelLen);
    if (valued) {
        rec[2 + labelLen] = '=';
        if (valueLen != 0)
            std::memcpy(rec.get() + 3 + labelLen, value, valueLen);
    }
    buffer += CI_String(rec.get(), 2 + r);
}

}  // namespace

CI_LabelProtWriter::CI_LabelProtWriter() : preamble(), buffer() {}

void CI_LabelProtWriter::AddRecord(char const* label, uint16_t length, void const* value)
{
    size_t labelLen = std::strlen(label);
    if (labelLen + 1 > maxRecord || labelLen + 1 + length > maxRecord)
        throw CI_ExError(CI_PROT_ERANGE);
    appendRecord(buffer, label, labelLen, true, value, length);
}

void CI_LabelProtWriter::AddBoolean(char const* label)
{
    size_t labelLen = std::strlen(label);
    if (labelLen > maxRecord)
        throw CI_ExError(CI_PROT_ERANGE);
    appendRecord(buffer, label, labelLen, false, nullptr, 0);
}

char const* CI_LabelProtWriter::v1_preamble()
{
    uint32_t len = static_cast<uint32_t>(buffer.length());
    preamble[0] = 'L';
    preamble[1] = 'P';
    preamble[2] = 'R';
    preamble[3] = 'T';
    preamble[4] = 1;
    preamble[5] = static_cast<char>((len >> 24) & 0xff);
    preamble[6] = static_cast<char>((len >> 16) & 0xff);
    preamble[7] = static_cast<char>((len >> 8) & 0xff);
    preamble[8] = static_cast<char>(len & 0xff);
    return preamble;
}
