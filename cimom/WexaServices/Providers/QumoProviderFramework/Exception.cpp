#include "Exception.h"

namespace qumo {
namespace pf {

namespace {
const WXNString kProviderType("Provider");
}

Exception::Exception(const WXNString& where, const WXNString& message, int32_t code)
    : WexaBaseException(kProviderType, where, WXNString(), message, code)
{
}

Exception::Exception(const WXNString& who, const WXNString& where, const WXNString& message,
                     int32_t code)
    : WexaBaseException(kProviderType, where, who, message, code)
{
}

}  // namespace pf
}  // namespace qumo
