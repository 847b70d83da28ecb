// qumo::ws::Utils: string helpers of the SOAP adapters. All static; safe on
// any thread.
#ifndef QUMO_WS_UTILS_H
#define QUMO_WS_UTILS_H

#include <initializer_list>
#include <memory>
#include <string>

#include "SOAPElement.h"
#include "SOAPTypes.h"
#include "WXNString.h"

namespace qumo {
namespace ws {

class Utils {
public:
    // Removes LF, TAB, VT, FF, CR and space from both ends, in place.
    static void trim(std::string& text);
    // "%Y-%m-%dT%H:%M:%SZ" of seconds since the epoch in UTC; "" when the
    // time cannot be converted.
    static std::string convertTimeToWeb(long seconds);
    // "uuid:" and a version-4 UUID in lower-case hexadecimal, drawn from the
    // platform's random generator (the identifiers key sessions, so they must
    // not be guessable). Throws std::runtime_error when the generator fails.
    static std::string generateUUDI();
    // The text XML-escaped; "" for a null pointer.
    static WXNString soapStringPtrToWXNString(const SOAPStringPtr& text);
    // Outside text for a log line: control characters as spaces, at most
    // most bytes, "..." after a cut.
    static std::string logText(const std::string& text, size_t most);
    // The text of the element reached from element by the local names of
    // path, child by child (the first of each name); "" when a step is
    // missing or the element has no text.
    static std::string childText(WXNSmrPtr<SOAPElement> element, std::initializer_list<const char*> path);
};

}  // namespace ws
}  // namespace qumo

#endif
