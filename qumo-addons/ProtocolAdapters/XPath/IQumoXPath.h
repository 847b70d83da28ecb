// IQumoXPath: an XPath 1.0 expression evaluated over a SOAP element tree.
// The results are elements of that same tree (shared, not copies) or texts;
// evaluation never changes the tree. An implementation is immutable once
// built, so one object may be used by several threads at once.
#ifndef QUMO_XPATH_IQUMOXPATH_H
#define QUMO_XPATH_IQUMOXPATH_H

#include <list>
#include <string>

#include "QumoXPathNode.h"
#include "SOAPElement.h"
#include "WXNSmrPtr.h"

namespace qumo {
namespace xpath {

class IQumoXPath {
public:
    virtual ~IQumoXPath() {}
    // The items the expression selects from root: elements of root's tree in
    // document order, and texts. xml, when given, is evaluated instead of the
    // printed tree; its elements are mapped to root's by their position.
    virtual std::list<WXNSmrPtr<QumoXPathNode>> selectNodes(const WXNSmrPtr<SOAPElement>& root,
                                                            std::string* xml = nullptr) const = 0;
    // True when the expression is a well-formed XPath 1.0 expression.
    virtual bool isValid() const = 0;
};

}  // namespace xpath
}  // namespace qumo

#endif
