#include "WSSecurityInfo.h"

namespace qumo {
namespace ws {
namespace security {

WSSecurityInfo::WSSecurityInfo() : m_strayTimestamp(false) {}

WSSecurityInfo::~WSSecurityInfo() {}

}  // namespace security
}  // namespace ws
}  // namespace qumo
