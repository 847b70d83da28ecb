#include "XPathConstants.h"

namespace qumo {
namespace xpath {

const char* const XPathConstants::XPATH_1_URI = "http://www.w3.org/TR/1999/REC-xpath-19991116";

}  // namespace xpath
}  // namespace qumo
