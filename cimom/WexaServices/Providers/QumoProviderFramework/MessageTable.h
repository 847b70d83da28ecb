// qumo::pf::MessageTable: the framework's message texts and the codes it
// raises with them. Constant after load; safe from any thread.
#ifndef QUMO_PF_MESSAGE_TABLE_H
#define QUMO_PF_MESSAGE_TABLE_H

#include <cstdint>

#include "WXNString.h"

namespace qumo {
namespace pf {
namespace MessageTable {

extern const WXNString E_PFPROVIDER_ERROR_MISSING_PARAMETER;
extern const WXNString E_PFPROVIDER_ERROR_UNDECLARED_CLASS;
extern const WXNString E_PFPROVIDER_ERROR_OBJECT_NOT_FOUND;
extern const WXNString E_PFPROVIDER_ERROR_ACCESS_VALUE;

const int32_t E_PFPROVIDER_CODE_MISSING_PARAMETER = 0x4500;
const int32_t E_PFPROVIDER_CODE_UNDECLARED_CLASS = 0x4501;
const int32_t E_PFPROVIDER_CODE_OBJECT_NOT_FOUND = 0x4502;
const int32_t E_PFPROVIDER_CODE_ACCESS_VALUE = 0x4503;

}  // namespace MessageTable
}  // namespace pf
}  // namespace qumo

#endif
