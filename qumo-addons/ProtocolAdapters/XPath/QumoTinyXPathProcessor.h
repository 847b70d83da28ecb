// QumoTinyXPathProcessor: IQumoXPath on pugixml. The tree is printed,
// parsed and evaluated; selected elements are mapped back to the SOAP
// elements at the same position, so same-name siblings and deeper elements
// are told apart. XPath here knows no namespaces: names match as written,
// prefix included. When nothing is selected from the printed tree, the
// evaluation is retried once with the prefix "i:" taken off element names.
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
