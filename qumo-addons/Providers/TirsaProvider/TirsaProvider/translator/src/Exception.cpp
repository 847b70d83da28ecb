#include "translator/Exception.h"

#include <cctype>
#include <cstring>
#include <new>
#include <stdexcept>
#include <typeinfo>

#include "CWexaProviderFailOverException.h"
#include "IWexaObject.h"
#include "Globals.h"
#include "WXNLog.h"
#include "com/vantor/pelk/bexl/sys/system_error.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "translator/String.h"

namespace qumo::provider::tirsa::translator::C {

namespace api = com::vantor::pelk::tirsa::api;
namespace sys = com::vantor::pelk::bexl::sys;

namespace {

const char* const kUnknown = "[unknown]";

// The getters of WexaBaseException put defaults in place of empty texts;
// the detail must show which ones were really empty.
struct RawTexts : WexaBaseException {
    static const WXNString& type(const WexaBaseException& e) { return e.*(&RawTexts::_type); }
    static const WXNString& where(const WexaBaseException& e) { return e.*(&RawTexts::_where); }
    static const WXNString& who(const WexaBaseException& e) { return e.*(&RawTexts::_who); }
};

void appendText(std::string& out, const WXNString& text)
{
    if (text.isNull())
        out += kUnknown;
    else
        out.append(text.data(), text.length());
}

api::ErrorFamily statusFamily(long status)
{
    if (status < 1 || status > 19)
        return api::ERROR_FAMILY_FAILED;
    return static_cast<api::ErrorFamily>(status);
}

}  // namespace

void Exception::log(const WexaBaseException& e)
{
    log(e, e.getMessage());
}

void Exception::log(const WexaBaseException& e, const WXNString& text)
{
    try {
        WXNLog::log(e.getWhere(), text,
                    e.getCode() == 1 ? WexaTraceLog::WEXA_ERROR : WexaTraceLog::WEXA_WARNING,
                    WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    } catch (const WXNLog::LogException&) {
        // No server log to write to (a process without one): the error
        // being raised must still be the one that reaches the caller.
    }
}

Exception::FException Exception::f2f(const std::string& message, ErrorFamily family, Scope scope)
{
    const api::ErrorFamily fam = statusFamily(family);
    const api::ErrorFlags flags =
        scope == Internal || fam == api::ERROR_FAMILY_FAILED ? api::ERROR_FLAG_LOGICAL : 0;
    return FException(0, api::ERROR_CLASS_SOFTWARE, fam, flags, 0, message);
}

namespace {

// A standard exception's own words: its what-text (or "Unknown exception"
// where that names nothing), then the system's text for code where it
// says more.
std::string standardWords(const std::exception& e, const std::string& typeName, int code)
{
    // Compared raw: a what() that is a mangled type name differs from the
    // demangled one and is shown demangled.
    const char* raw = e.what();
    std::string words;
    if (raw == nullptr || *raw == '\0' || typeName == raw)
        words = "Unknown exception";
    else
        words = sys::demangle(raw, nullptr);
    if (code != 0) {
        const std::string systemText = sys::sys_err_string(code);
        if (systemText != words)
            words += " : " + systemText;
    }
    return words;
}

// Without the blanks and line ends at either end that raisers leave.
std::string trimmed(const std::string& text)
{
    const char* const blanks = " \t\r\n\v\f";
    const std::size_t begin = text.find_first_not_of(blanks);
    if (begin == std::string::npos)
        return std::string();
    return text.substr(begin, text.find_last_not_of(blanks) + 1 - begin);
}

// The reason a client reads: the family in words before the detail ("Not
// found: root/x:A%Id=1"), as every protocol shows it; a failure of no
// particular family is its detail alone.
std::string clientWords(api::ErrorFamily family, const std::string& detail)
{
    if (family == api::ERROR_FAMILY_UNKNOWN || family == api::ERROR_FAMILY_FAILED)
        return detail;
    const char* const name = api::getErrorFamilyName(family);
    const std::string prefix = "ERROR_FAMILY_";
    if (name == nullptr || std::strncmp(name, prefix.c_str(), prefix.size()) != 0 ||
        std::strcmp(name, "ERROR_FAMILY_UNDEFINED") == 0)
        return detail;
    std::string words = name + prefix.size();
    for (char& c : words)
        c = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!words.empty())
        words[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0])));
    return detail.empty() ? words : words + ": " + detail;
}

}  // namespace

std::unique_ptr<Exception::FException> Exception::f2f(const std::exception& e)
{
    api::ErrorClass cls = api::ERROR_CLASS_SOFTWARE;
    api::ErrorFamily family = api::ERROR_FAMILY_FAILED;
    api::ErrorFlags flags = 0;
    int code = 0;
    if (const sys::system_error* se = dynamic_cast<const sys::system_error*>(&e)) {
        code = se->error();
    } else if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) {
        code = sys::sys_err_num();
        cls = api::ERROR_CLASS_RESOURCE_EXHAUSTED;
    } else if (dynamic_cast<const std::invalid_argument*>(&e) != nullptr) {
        code = sys::sys_err_num();
        family = api::ERROR_FAMILY_INVALID_PARAMETER;
        flags = api::ERROR_FLAG_LOGICAL;
    } else if (dynamic_cast<const std::logic_error*>(&e) != nullptr) {
        code = sys::sys_err_num();
        flags = api::ERROR_FLAG_LOGICAL;
    } else {
        code = sys::sys_err_num();
    }

    const std::string typeName = sys::demangle(typeid(e).name(), nullptr);
    return std::make_unique<FException>(static_cast<uint32_t>(code), cls, family, flags, 0,
                                        "C:" + typeName + " E:" +
                                            standardWords(e, typeName, code));
}

Exception::FException Exception::n2f(const WexaBaseException& e)
{
    std::string detail = "E: TYPE: ";
    appendText(detail, RawTexts::type(e));
    detail += " WHAT: ";
    appendText(detail, e.getMessage());
    detail += " WHERE: ";
    appendText(detail, RawTexts::where(e));
    detail += " WHO: ";
    appendText(detail, RawTexts::who(e));
    return FException(0, api::ERROR_CLASS_SOFTWARE, statusFamily(e.getCode()), 0, 0, detail);
}

CWexaProviderException Exception::f2n(const std::exception& e)
{
    std::string full;
    return f2n(e, full);
}

CWexaProviderException Exception::f2n(const std::exception& e, std::string& full)
{
    std::unique_ptr<FException> converted;
    const FException* fe = dynamic_cast<const FException*>(&e);
    std::string words;
    if (fe != nullptr) {
        words = trimmed(fe->detail());
    } else {
        converted = f2f(e);
        fe = converted.get();
        words = trimmed(standardWords(e, sys::demangle(typeid(e).name(), nullptr),
                                      static_cast<int>(fe->reason())));
    }
    // The codes and the call trace ("Class.function():line") are for the
    // server's log; a client reads the reason in words.
    full = fe->where();
    if (!full.empty())
        full += ' ';
    full += fe->what();
    const int status = (fe->flags() & api::ERROR_FLAG_LOGICAL) != 0 ? 1 : fe->family();
    // A client is told the objects as it names them, never in the object
    // layer's encoding of its records.
    words = api::InstanceName::displayNames(words, api::ConstSessionRef());
    return CWexaProviderException(n_providerName, n_providerName,
                                  String::f2n(clientWords(fe->family(), words)), status,
                                  errorInstances(*fe));
}

void Exception::raise(const std::string& message, ErrorFamily family, Scope scope)
{
    f2f(message, family, scope).raise();
}

void Exception::raise(const WXNString& message, ErrorFamily family, Scope scope)
{
    raise(f2n(f2f(String::n2f(message), family, scope)));
}

void Exception::raise(const WexaBaseException& e)
{
    log(e);
    throwCopy(e);
}

void Exception::throwCopy(const WexaBaseException& e)
{
    throw WexaBaseException(e.getType(), e.getWhere(), e.getWho(), e.getMessage(), e.getCode(),
                            e.getInstances());
}

void Exception::raise(const std::exception& e, const WexaBaseException* caught)
{
    if (caught != nullptr) {
        log(*caught);
    } else {
        // f2n fills full: it must run before full is read, which the
        // arguments of one call do not promise.
        std::string full;
        const CWexaProviderException converted = f2n(e, full);
        log(converted, String::f2n(full));
    }
    if (const FException* fe = dynamic_cast<const FException*>(&e))
        fe->raise();
    // The dynamic type is not kept, but the text is: it names the cause.
    throw std::runtime_error(e.what() != nullptr ? e.what() : "");
}

void Exception::raise(const FException& e)
{
    if (e.family() == api::ERROR_FAMILY_NAMESPACE_NOT_EMPTY &&
        e.flags() == api::ERROR_FLAG_TRANSIENT &&
        e.classification() == api::ERROR_CLASS_RESOURCE_UNAVAILABLE)
        throw CWexaProviderFailOverException(n_providerName, WXNString("TirsaProvider"),
                                             WXNString(e.detail()),
                                             static_cast<int>(e.reason()));
    std::string full;
    const CWexaProviderException converted = f2n(e, full);
    log(converted, String::f2n(full));
    throw converted;
}

void Exception::operationFailed(const char* operation)
{
    try {
        throw;
    } catch (const FException& e) {
        raise(e);
    } catch (const std::exception& e) {
        std::string full;
        const CWexaProviderException converted = f2n(e, full);
        log(converted, String::f2n(full));
        throwCopy(converted);
    } catch (const WexaBaseException& e) {
        log(e);
        throw;
    } catch (...) {
        WXNString message(n_providerName);
        message += ":";
        message += WXNString(operation != nullptr ? operation : "");
        raise(message, api::ERROR_FAMILY_FAILED, Internal);
    }
}

void Exception::callbackFailed(const char* function)
{
    try {
        throw;
    } catch (const std::exception& e) {
        raise(e, nullptr);
    } catch (const WexaBaseException& e) {
        raise(n2f(e), &e);
    } catch (...) {
        raise(std::string(function != nullptr ? function : ""), api::ERROR_FAMILY_FAILED,
              Internal);
    }
}

}  // namespace qumo::provider::tirsa::translator::C
