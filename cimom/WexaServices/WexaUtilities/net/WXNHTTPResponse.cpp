#include "WXNHTTPResponse.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "WXNHTTPException.h"

void WXNHTTPResponse::readResponseFrom(WXNGenericHTTPIStream& stream)
{
    WXNString line;
    if (!readLine(stream, line) || line.isNull())
        throw WXNHTTPException("WXNHTTPResponse::readResponseFrom", "End of data stream", 1);

    // protocol SP status SP reason
    const char* text = line.data();
    const char* blank = std::strchr(text, ' ');
    char* end = nullptr;
    long status = 0;
    if (blank != nullptr) {
        errno = 0;
        status = std::strtol(blank + 1, &end, 10);
    }
    if (blank == nullptr || blank == text || end == blank + 1 || errno == ERANGE ||
        (*end != ' ' && *end != '\0') || status < 0 || status > 999) {
        WXNString message("Invalid response line: ");
        message += line;
        throw WXNHTTPException("WXNHTTPResponse::readResponseFrom", message, 3);
    }
    _protocol = WXNString(text, static_cast<size_t>(blank - text));
    _status = static_cast<int>(status);
    _reason = WXNString(*end == ' ' ? end + 1 : end);
    readHeadersFrom(stream);
}
