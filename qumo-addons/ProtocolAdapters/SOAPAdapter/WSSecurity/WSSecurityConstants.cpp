#include "WSSecurityConstants.h"

namespace qumo {
namespace ws {
namespace security {

const char* const WSSecurityConstants::DEFAULT_PREFIX = "wsse";
const char* const WSSecurityConstants::DEFAULT_URI =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
const char* const WSSecurityConstants::WSSECURITY_NAMESPACES_URI[] = {
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity263secext-1.0.xsd",
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity265utility-1.0.xsd",
    "http://docs.oasis-open.org/wss/oasis-wss-wssecurity-secext-1.1.xsd",
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd",
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd",
};
const char* const WSSecurityConstants::TIMESTAMP_FORMAT = "YYYY-MM-DDThh:mm:ss(Z|(+|-)hh:mm)";
const char* const WSSecurityConstants::TIMESTAMP_REGEXP =
    "^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})"
    "(Z|([+-]([0-9]{2}):([0-9]{2}))?)$";
const char* const WSSecurityConstants::TIMESTAMP_FORMAT_ERROR = "Timestamp format error";
const char* const WSSecurityConstants::TIMESTAMP_NOTIMEZONE_ERROR =
    "No timezone information. Timezones must obay the format ";

int WSSecurityConstants::getUriCount() { return 5; }

const char* WSSecurityConstants::getDefaultUri() { return DEFAULT_URI; }

const char* WSSecurityConstants::getDefaultPrefix() { return DEFAULT_PREFIX; }

}  // namespace security
}  // namespace ws
}  // namespace qumo
