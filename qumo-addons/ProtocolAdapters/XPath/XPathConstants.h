// XPathConstants: the dialect URI of XPath 1.0 filters and fragments.
#ifndef QUMO_XPATH_XPATHCONSTANTS_H
#define QUMO_XPATH_XPATHCONSTANTS_H

namespace qumo {
namespace xpath {

class XPathConstants {
public:
    static const char* const XPATH_1_URI;
};

}  // namespace xpath
}  // namespace qumo

#endif
