// QumoTinyXPathProcessor: IQumoXPath on pugixml. The tree is printed,
// parsed and evaluated; selected elements are mapped back to the SOAP
// elements at the same position, so same-name siblings and deeper elements
// are told apart. XPath here knows no namespaces: names match as written,
// prefix included, but for the instance's own prefix "i": an element name
// with it and one without name the same element, in every expression
// alike (a path, a comparison, a count), so "DeviceID" and "i:DeviceID"
// both name the instance's property element. Attribute names and function
// names are taken as written.
#ifndef QUMO_XPATH_QUMOTINYXPATHPROCESSOR_H
#define QUMO_XPATH_QUMOTINYXPATHPROCESSOR_H

#include <list>
#include <string>

#include "IQumoXPath.h"

namespace pugi {
class xml_node;
}

namespace qumo {
namespace xpath {

class QumoTinyXPathProcessor : public IQumoXPath {
public:
    explicit QumoTinyXPathProcessor(const std::string& expression);

    // Never throws for a well-formed expression; an expression or a text
    // that does not parse gives an empty list.
    std::list<WXNSmrPtr<QumoXPathNode>> selectNodes(const WXNSmrPtr<SOAPElement>& root,
                                                    std::string* xml = nullptr) const override;
    bool isValid() const override;

    // The expression as it is evaluated: "i:" taken off every element name
    // test (not off literals, attribute names, variables or functions).
    static std::string withoutInstancePrefix(const std::string& expression);

private:
    std::string getXmlString(const WXNSmrPtr<SOAPElement>& element) const;
    // The SOAP element at node's position under root, null when the tree has
    // no element there or its local name differs.
    WXNSmrPtr<SOAPElement> findSOAPElement(const pugi::xml_node& node,
                                           const WXNSmrPtr<SOAPElement>& root) const;

    const std::string m_expression;
};

}  // namespace xpath
}  // namespace qumo

#endif
