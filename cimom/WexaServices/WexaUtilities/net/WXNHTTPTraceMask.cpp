#include "WXNHTTPTraceMask.h"

#include <string.h>

const char* const WXNHTTPTraceMask::MASK = "********";

namespace {

const char* const maskedNames[] = {"authorization", "cookie", "set-cookie"};
const size_t maskedNameCount = sizeof(maskedNames) / sizeof(maskedNames[0]);
const unsigned inputNames = 3u;  // authorization, cookie
const unsigned outputNames = 7u;
const char* const secretWords[] = {"password", "passphrase"};

// Characters that end a field name or value of form or query text.
bool endsField(char c)
{
    return c == '&' || c == '?' || c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

WXNHTTPTraceMask::WXNHTTPTraceMask(bool output)
    : _state(LINE_START), _candidates(output ? outputNames : inputNames), _matched(0),
      _continuesMasked(false), _names(output ? outputNames : inputNames), _fieldLength(0),
      _fieldIsSecret(false), _inFieldValue(false)
{
}

bool WXNHTTPTraceMask::_secretFieldStarts(char c)
{
    if (endsField(c)) {
        _fieldLength = 0;
        _fieldIsSecret = false;
        _inFieldValue = false;
        return false;
    }
    if (_inFieldValue)
        return false;
    if (c == '=') {
        const bool secret = _fieldIsSecret;
        _fieldLength = 0;
        _fieldIsSecret = false;
        _inFieldValue = true;
        return secret;
    }
    const size_t size = sizeof(_field);
    if (_fieldLength == size) {
        memmove(_field, _field + 1, size - 1);
        --_fieldLength;
    }
    _field[_fieldLength++] = lower(c);
    for (const char* word : secretWords) {
        const size_t n = strlen(word);
        if (_fieldLength >= n && memcmp(_field + _fieldLength - n, word, n) == 0)
            _fieldIsSecret = true;
    }
    return false;
}

void WXNHTTPTraceMask::apply(const char* bytes, size_t count, std::string& out)
{
    out.reserve(out.size() + count + 16);
    size_t i = 0;
    while (i < count) {
        char c = bytes[i];
        switch (_state) {
            case LINE_START:
                _fieldLength = 0;
                _fieldIsSecret = false;
                _inFieldValue = false;
                if (_continuesMasked && isBlank(c)) {
                    _state = MASKING;
                    ++i;
                    continue;
                }
                _continuesMasked = false;
                _candidates = _names;
                _matched = 0;
                _state = NAME;
                continue;
            case NAME: {
                bool complete = false;
                unsigned still = 0;
                for (size_t n = 0; n < maskedNameCount; ++n) {
                    if (!(_candidates & (1u << n)))
                        continue;
                    size_t length = strlen(maskedNames[n]);
                    if (_matched == length)
                        complete = true;
                    else if (maskedNames[n][_matched] == lower(c))
                        still |= 1u << n;
                }
                if (complete && (c == ':' || isBlank(c))) {
                    _state = c == ':' ? MASKING : NAME_BLANK;
                    out += c;
                    if (c == ':') {
                        out += ' ';
                        out += MASK;
                    }
                    ++i;
                    continue;
                }
                if (still == 0) {
                    _state = OTHER;
                    continue;
                }
                _candidates = still;
                ++_matched;
                _secretFieldStarts(c);
                out += c;
                ++i;
                continue;
            }
            case NAME_BLANK:
                if (isBlank(c)) {
                    out += c;
                    ++i;
                    continue;
                }
                if (c == ':') {
                    out += ": ";
                    out += MASK;
                    _state = MASKING;
                    ++i;
                    continue;
                }
                _state = OTHER;
                continue;
            case MASKING:
                if (c == '\r') {
                    out += c;
                } else if (c == '\n') {
                    out += c;
                    _state = LINE_START;
                    _continuesMasked = true;
                }
                ++i;
                continue;
            case OTHER:
                out += c;
                ++i;
                if (_secretFieldStarts(c)) {
                    out += MASK;
                    _state = FIELD_VALUE;
                } else if (c == '\n') {
                    _state = LINE_START;
                }
                continue;
            case FIELD_VALUE:
                if (!endsField(c)) {
                    ++i;
                    continue;
                }
                _secretFieldStarts(c);
                _state = c == '\n' ? LINE_START : OTHER;
                out += c;
                ++i;
                continue;
        }
    }
}
