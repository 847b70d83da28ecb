#include "com/vantor/pelk/tirsa/api/Exception.h"

#include <charconv>

namespace com::vantor::pelk::tirsa::api {

using bexl::sys::StackTrace;

const char* const Exception::CLASS_NAME = "Exception";
const char* const LogicException::CLASS_NAME = "LogicException";

namespace {

void appendNumber(std::string& out, uint32_t number)
{
    char buf[16];
    auto res = std::to_chars(buf, buf + sizeof(buf), number);
    out.append(buf, res.ptr);
}

void appendPart(std::string& out, const char* label, const char* text)
{
    if (!out.empty())
        out += ' ';
    out += label;
    out += text;
}

}  // namespace

Exception::Exception(uint32_t reason, ErrorClass cls, ErrorFamily fam, ErrorFlags flg,
                     uint32_t location, const char* detail_text)
    : reason_code(reason), location_code(location), error_flags(flg), error_class(cls),
      error_family(fam), detail_offset(0)
{
    const char* text = detail_text != nullptr ? detail_text : "";
    format_what_message(text, std::char_traits<char>::length(text));
}

Exception::Exception(uint32_t reason, ErrorClass cls, ErrorFamily fam, ErrorFlags flg,
                     uint32_t location, const String& detail_text)
    : reason_code(reason), location_code(location), error_flags(flg), error_class(cls),
      error_family(fam), detail_offset(0)
{
    format_what_message(detail_text.data(), detail_text.size());
}

Exception::Exception(uint32_t reason, ErrorClass cls, ErrorFamily fam, ErrorFlags flg,
                     uint32_t location, const char* detail_text, const StackTrace& trace)
    : std::exception(), StackTrace(trace), reason_code(reason), location_code(location),
      error_flags(flg), error_class(cls), error_family(fam), detail_offset(0)
{
    const char* text = detail_text != nullptr ? detail_text : "";
    format_what_message(text, std::char_traits<char>::length(text));
}

Exception::Exception(uint32_t reason, ErrorClass cls, ErrorFamily fam, ErrorFlags flg,
                     uint32_t location, const String& detail_text, const StackTrace& trace)
    : std::exception(), StackTrace(trace), reason_code(reason), location_code(location),
      error_flags(flg), error_class(cls), error_family(fam), detail_offset(0)
{
    format_what_message(detail_text.data(), detail_text.size());
}

Exception::Exception(const Exception& other) = default;

Exception& Exception::operator=(const Exception& other)
{
    if (this != &other) {
        std::exception::operator=(other);
        StackTrace::operator=(other);
        reason_code = other.reason_code;
        location_code = other.location_code;
        error_flags = other.error_flags;
        error_class = other.error_class;
        error_family = other.error_family;
        detail_offset = other.detail_offset;
        what_message = other.what_message;
    }
    return *this;
}

Exception::~Exception() {}

void Exception::assign(uint32_t reason, ErrorClass cls, ErrorFamily fam, ErrorFlags flg,
                       uint32_t location, const String& detail_text, const StackTrace& trace)
{
    // The detail may be our own text: keep it while the text is rebuilt.
    const String text(detail_text);
    StackTrace::operator=(trace);
    reason_code = reason;
    location_code = location;
    error_flags = flg;
    error_class = cls;
    error_family = fam;
    format_what_message(text.data(), text.size());
}

void Exception::format_what_message(const char* detail_text, size_t detail_length)
{
    String msg;
    msg.reserve(64 + detail_length);
    if (error_class != 0)
        appendPart(msg, "C:", getErrorClassName(error_class));
    if (error_family != 0)
        appendPart(msg, "F:", getErrorFamilyName(error_family));
    if (reason_code != 0) {
        appendPart(msg, "R:", "");
        appendNumber(msg, reason_code);
    }
    if (error_flags != 0) {
        appendPart(msg, "X:", "");
        bool first = true;
        for (unsigned int bit = 0; bit < 16; ++bit) {
            const ErrorFlags flag = static_cast<ErrorFlags>(1u << bit);
            if ((error_flags & flag) == 0)
                continue;
            if (!first)
                msg += ',';
            msg += getErrorFlagName(flag);
            first = false;
        }
    }
    if (location_code != 0) {
        appendPart(msg, "L:", "");
        appendNumber(msg, location_code);
    }
    if (detail_length != 0) {
        if (!msg.empty())
            msg += ' ';
        msg.append(detail_text, detail_length);
    }
    what_message.swap(msg);
    detail_offset = what_message.size() - detail_length;
}

const char* Exception::what() const noexcept { return what_message.c_str(); }

const char* Exception::detail() const noexcept { return what_message.c_str() + detail_offset; }

const char* Exception::where() const noexcept
{
    return trace().empty() ? "" : trace().front().c_str();
}

bexl::type::Cloneable* Exception::clone(bool) const { return new Exception(*this); }

void Exception::raise() const { throw Exception(*this); }

LogicException::LogicException(uint32_t reason, ErrorClass cls, ErrorFamily fam, ErrorFlags flg,
                               uint32_t location, const char* detail_text)
    : Exception(reason, cls, fam, static_cast<ErrorFlags>(flg | ERROR_FLAG_LOGICAL), location,
                detail_text)
{
}

LogicException::LogicException(uint32_t reason, ErrorClass cls, ErrorFamily fam, ErrorFlags flg,
                               uint32_t location, const String& detail_text)
    : Exception(reason, cls, fam, static_cast<ErrorFlags>(flg | ERROR_FLAG_LOGICAL), location,
                detail_text)
{
}

LogicException::LogicException(const Exception& other)
    : Exception(other.reason(), other.classification(), other.family(),
                static_cast<ErrorFlags>(other.flags() | ERROR_FLAG_LOGICAL), other.location(),
                other.detailText(), other)
{
}

LogicException::LogicException(const LogicException& other) = default;

LogicException& LogicException::operator=(const Exception& other)
{
    if (this == &other)
        return *this;
    if ((other.flags() & ERROR_FLAG_LOGICAL) != 0) {
        Exception::operator=(other);
        return *this;
    }
    assign(other.reason(), other.classification(), other.family(),
           static_cast<ErrorFlags>(other.flags() | ERROR_FLAG_LOGICAL), other.location(),
           other.detailText(), other);
    return *this;
}

LogicException& LogicException::operator=(const LogicException& other)
{
    Exception::operator=(other);
    return *this;
}

LogicException::~LogicException() {}

bexl::type::Cloneable* LogicException::clone(bool) const { return new LogicException(*this); }

void LogicException::raise() const { throw LogicException(*this); }

}  // namespace com::vantor::pelk::tirsa::api
