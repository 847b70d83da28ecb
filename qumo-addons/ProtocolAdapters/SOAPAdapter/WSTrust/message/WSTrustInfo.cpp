#include "WSTrustInfo.h"

namespace qumo {
namespace ws {
namespace trust {

WSTrustInfo::WSTrustInfo() {}

WSTrustInfo::~WSTrustInfo() {}

}  // namespace trust
}  // namespace ws
}  // namespace qumo
