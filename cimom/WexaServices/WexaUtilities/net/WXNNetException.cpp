#include "WXNNetException.h"

namespace {

// Fixed texts of getMessage, indexed by code; null means "use the message".
const char* const FIXED_TEXTS[] = {
    nullptr,
    "Error occurred because unknown network error",
    nullptr,
    nullptr,
    nullptr,
    "Error occurred because of time out",
    nullptr,
    "Error occurred because connection refused. Management Server is not running.",
    "Error occurred because connection unreachable",
    "Error occurred because connection reset",
    "Error occurred because of wrong socket",
    nullptr,
    "Error occurred because SSL returned zero",
    "Error occurred during SSL read",
    "Error occurred during SSL write",
    "Error occurred during SSL connect",
    "The extension received from the client side requires additional processing from the "
    "application",
    "Error occurred during SSL X509 lookup",
    "Error occurred during SSL Syscall operation",
    "Error occurred because of a failure in the SSL library",
};

const int FIXED_TEXT_COUNT = static_cast<int>(sizeof(FIXED_TEXTS) / sizeof(FIXED_TEXTS[0]));

}  // namespace

WXNNetException::WXNNetException(const WXNString& message, int code)
    : WexaBaseException("Network", WXNString(), WXNString(), message, code)
{
}

WXNNetException::WXNNetException(const WXNNetException& other) : WexaBaseException(other) {}

WXNNetException& WXNNetException::operator=(const WXNNetException& other)
{
    WexaBaseException::operator=(other);
    return *this;
}

WXNNetException::~WXNNetException() {}

WXNString WXNNetException::getMessage() const
{
    if (_code >= 0 && _code < FIXED_TEXT_COUNT && FIXED_TEXTS[_code] != nullptr) {
        return WXNString(FIXED_TEXTS[_code]);
    }
    return _message;
}

const WXNString& WXNNetException::GetMessageText() const { return _message; }

int WXNNetException::GetErrorCode() const { return _code; }
