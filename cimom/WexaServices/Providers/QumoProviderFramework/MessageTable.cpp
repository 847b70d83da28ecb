#include "MessageTable.h"

namespace qumo {
namespace pf {
namespace MessageTable {

const WXNString E_PFPROVIDER_ERROR_MISSING_PARAMETER("Missing parameter");
const WXNString E_PFPROVIDER_ERROR_UNDECLARED_CLASS("Undeclared class");
const WXNString E_PFPROVIDER_ERROR_OBJECT_NOT_FOUND(
    "The requested object could not be found. It may not exist or it may have been removed "
    "at an earlier time.");
const WXNString E_PFPROVIDER_ERROR_ACCESS_VALUE("Accessing Value violation");

}  // namespace MessageTable
}  // namespace pf
}  // namespace qumo
