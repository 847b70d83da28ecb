#include "WSSecurityContext.h"

namespace qumo {
namespace ws {
namespace security {

WSSecurityContext::WSSecurityContext(const char* contextId) : MessageContextBase(contextId) {}

WSSecurityContext::~WSSecurityContext() {}

}  // namespace security
}  // namespace ws
}  // namespace qumo
