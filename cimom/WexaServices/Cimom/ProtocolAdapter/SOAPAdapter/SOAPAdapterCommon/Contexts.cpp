#include "Contexts.h"

namespace qumo {
namespace ws {

const char* const Contexts::WSMAN_CONTEXT = "WSManCtx";
const char* const Contexts::WSTRUST_CONTEXT = "WSTrustCtx";
const char* const Contexts::WSSECURITY_CONTEXT = "WSSecCtx";
const char* const Contexts::WSADDRESSING_CONTEXT = "WSAddrCtx";

Contexts::Contexts() : MessageContextBase("") {}

Contexts::~Contexts() {}

}  // namespace ws
}  // namespace qumo
