#include "WXNHTTPTraceMask.h"

#include <string.h>

const char* const WXNHTTPTraceMask::MASK = "********";

namespace {

const char* const maskedNames[] = {"authorization", "cookie"};
const size_t maskedNameCount = sizeof(maskedNames) / sizeof(maskedNames[0]);
const unsigned allCandidates = (1u << maskedNameCount) - 1;

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

WXNHTTPTraceMask::WXNHTTPTraceMask()
    : _state(LINE_START), _candidates(allCandidates), _matched(0), _continuesMasked(false)
{
}

void WXNHTTPTraceMask::apply(const char* bytes, size_t count, std::string& out)
{
    out.reserve(out.size() + count + 16);
    size_t i = 0;
    while (i < count) {
        char c = bytes[i];
        switch (_state) {
            case LINE_START:
                if (_continuesMasked && isBlank(c)) {
                    _state = MASKING;
                    ++i;
                    continue;
                }
                _continuesMasked = false;
                _candidates = allCandidates;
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
            case OTHER: {
                const char* end = static_cast<const char*>(memchr(bytes + i, '\n', count - i));
                size_t stop = end ? static_cast<size_t>(end - bytes) + 1 : count;
                out.append(bytes + i, stop - i);
                i = stop;
                if (end)
                    _state = LINE_START;
                continue;
            }
        }
    }
}
