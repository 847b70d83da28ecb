#include "WXNHTTPFormParameters.h"

#include <cstdlib>
#include <sstream>
#include <string>

#include "WXNGenericHTTPIStream.h"
#include "WXNHTTPChunkedBody.h"
#include "WXNHTTPRequest.h"
#include "WXNLog.h"
#include "WexaBaseException.h"

namespace {

const char* const SOURCE = "WXNHTTPFormParameters";

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

void warn(const char* message)
{
    WXNLog::log(SOURCE, message, WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
}

}  // namespace

WXNHTTPFormParameters::WXNHTTPFormParameters(WXNGenericHTTPIStream* istr,
                                             const WXNHTTPRequest& request)
{
    WXNString data;
    if (istr == nullptr)
        return;
    if (!_readData(*istr, request, data)) {
        warn("The form data of the request could not be read.");
        return;
    }
    _split(data);
}

WXNHTTPFormParameters::WXNHTTPFormParameters(const WXNString& uri)
{
    const int query = uri.find('?');
    if (query >= 0 && static_cast<size_t>(query) + 1 < uri.length())
        _split(uri.substr(static_cast<size_t>(query) + 1));
}

bool WXNHTTPFormParameters::_readData(WXNGenericHTTPIStream& istr, const WXNHTTPRequest& request,
                                      WXNString& data)
{
    std::ostringstream body;
    try {
        const WXNString* encoding = request.getTransferEncoding();
        if (encoding != nullptr && encoding->equalsIgnoreCase("chunked")) {
            istr.setStreamType(WXNGenericHTTPStreamBuf::Chunked, 0);
            WXNHTTPChunkedBody::transfer(istr, &body, WXNHTTPChunkedBody::MaxBodySize);
        } else {
            const long long length = request.getContentLength();
            if (length < 0 || static_cast<uint64_t>(length) > WXNHTTPChunkedBody::MaxBodySize)
                return false;
            if (WXNHTTPChunkedBody::copy(istr, &body, static_cast<uint64_t>(length)) !=
                static_cast<uint64_t>(length))
                return false;
        }
    } catch (const WexaBaseException&) {
        return false;
    }
    // The data is text: it ends at its first NUL byte.
    const std::string text = body.str();
    data = WXNString(text.c_str());
    return true;
}

void WXNHTTPFormParameters::_split(const WXNString& data)
{
    size_t start = 0;
    while (start < data.length()) {
        size_t end = start;
        while (end < data.length() && data[end] != '&')
            ++end;
        if (end == start)
            break;  // an empty field ends the list
        const WXNString field = data.substr(start, end - start);
        const int equals = field.find('=');
        WXNString rawName = field;
        WXNString rawValue;
        if (equals >= 0) {
            rawName = field.left(static_cast<size_t>(equals));
            size_t valueEnd = static_cast<size_t>(equals) + 1;
            while (valueEnd < field.length() && field[valueEnd] != ' ' &&
                   field[valueEnd] != '\t' && field[valueEnd] != '\n')
                ++valueEnd;
            const size_t valueStart = static_cast<size_t>(equals) + 1;
            if (valueEnd > valueStart)
                rawValue = field.substr(valueStart, valueEnd - valueStart);
        }
        WXNString name;
        WXNString value;
        if (!_parse(rawName, name) || !_parse(rawValue, value)) {
            _parameters.clear();
            warn("Form data with a bad percent escape was refused.");
            return;
        }
        _parameters.append(ParameterPtr(new WXNHTTPFormParameter(name, value)));
        start = end + 1;
    }
}

bool WXNHTTPFormParameters::_parse(const WXNString& text, WXNString& out)
{
    std::string decoded;
    decoded.reserve(text.length());
    for (size_t i = 0; i < text.length(); ++i) {
        const char c = text[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%') {
            if (i + 2 >= text.length())
                return false;
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return false;
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            decoded += c;
        }
    }
    out = WXNString(decoded.data(), decoded.size());
    return true;
}

WXNHTTPFormParameters::ParameterPtr WXNHTTPFormParameters::getParamByName(
    const WXNString& name) const
{
    WXNValSlistIterator<ParameterPtr> it(_parameters);
    while (it()) {
        if (it.key()->getName().equalsIgnoreCase(name))
            return it.key();
    }
    return ParameterPtr();
}

WXNSmrPtr<WXNHTTPFormParameters::ParameterList> WXNHTTPFormParameters::getParametersByName(
    const WXNString& name) const
{
    WXNSmrPtr<ParameterList> found(new ParameterList());
    WXNValSlistIterator<ParameterPtr> it(_parameters);
    while (it()) {
        if (it.key()->getName().equalsIgnoreCase(name))
            found->append(it.key());
    }
    return found;
}

bool WXNHTTPFormParameters::isPresent(const WXNString& name) const
{
    return !getParamByName(name).IsNull();
}

WXNString WXNHTTPFormParameters::getParamString(const WXNString& name) const
{
    ParameterPtr p = getParamByName(name);
    return p.IsNull() ? WXNString() : p->getValue();
}

uint32_t WXNHTTPFormParameters::getParamInt(const WXNString& name) const
{
    ParameterPtr p = getParamByName(name);
    return p.IsNull() ? 0 : p->getValueAsUInt();
}

WXNString WXNHTTPFormParameters::getParametersAsHtmlString() const
{
    WXNString text;
    WXNValSlistIterator<ParameterPtr> it(_parameters);
    while (it()) {
        text += '?';
        text += it.key()->getName();
        text += '=';
        text += it.key()->getValue();
    }
    return text;
}
