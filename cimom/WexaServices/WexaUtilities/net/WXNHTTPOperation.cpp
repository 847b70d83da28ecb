#include "WXNHTTPOperation.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

const WXNString* WXNHTTPOperation::getHeaderField(const WXNString& name) const
{
    for (const std::pair<WXNString, WXNString>& header : _headers)
        if (header.first.equalsIgnoreCase(name))
            return &header.second;
    return nullptr;
}

void WXNHTTPOperation::setHeaderField(const WXNString& name, const WXNString& value)
{
    for (std::pair<WXNString, WXNString>& header : _headers)
        if (header.first.equalsIgnoreCase(name)) {
            header.second = value;
            return;
        }
    _headers.push_back(std::make_pair(name, value));
}

long WXNHTTPOperation::getContentLength() const
{
    const WXNString* value = getHeaderField("Content-Length");
    if (value == nullptr || value->isNull())
        return -1;
    const char* text = value->data();
    char* end = nullptr;
    errno = 0;
    long length = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE)
        return -1;
    while (*end == ' ' || *end == '\t')
        ++end;
    return *end == '\0' ? length : -1;
}

const WXNString* WXNHTTPOperation::getTransferEncoding() const
{
    return getHeaderField("Transfer-Encoding");
}

bool WXNHTTPOperation::readLine(std::istream& stream, WXNString& line)
{
    std::string text;
    if (!std::getline(stream, text) && text.empty())
        return false;
    if (!text.empty() && text[text.size() - 1] == '\r')
        text.erase(text.size() - 1);
    line = WXNString(text.c_str(), text.size());
    return true;
}

void WXNHTTPOperation::readHeadersFrom(std::istream& stream)
{
    WXNString line;
    while (readLine(stream, line) && !line.isNull()) {
        const char* text = line.data();
        const char* colon = std::strchr(text, ':');
        if (colon == nullptr)
            continue;
        WXNString name(text, static_cast<size_t>(colon - text));
        WXNString value(colon + 1);
        name.trim(" \t");
        value.trim(" \t");
        setHeaderField(name, value);
    }
}
