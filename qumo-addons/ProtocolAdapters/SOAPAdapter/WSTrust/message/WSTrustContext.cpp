#include "WSTrustContext.h"

namespace qumo {
namespace ws {
namespace trust {

WSTrustContext::WSTrustContext() {}

WSTrustContext::WSTrustContext(const char* contextId) : MessageContextBase(contextId) {}

WSTrustContext::~WSTrustContext() {}

}  // namespace trust
}  // namespace ws
}  // namespace qumo
