// tavra::xml::QName: the qualified name (namespace URI, local name, prefix)
// of an element or attribute the adapter reads or writes. A plain value;
// shared between owners through WXNSmrPtr where the model asks for it.
#ifndef TAVRA_XML_QNAME_H
#define TAVRA_XML_QNAME_H

#include <string>

namespace tavra {
namespace xml {

class QName {
public:
    QName(const std::string& namespaceUri, const std::string& localName, const std::string& prefix);
    // Splits qualifiedName at its first ':' into prefix and local name.
    QName(const std::string& qualifiedName, const std::string& namespaceUri);
    QName(const QName& other) = default;
    QName& operator=(const QName& other) = default;

    std::string getNamespaceUri() const { return namespaceUri; }
    std::string getLocalName() const { return localName; }
    std::string getPrefix() const { return prefix; }
    void setNamespaceUri(const std::string& uri) { namespaceUri = uri; }
    void setLocalName(const std::string& name) { localName = name; }
    void setPrefix(const std::string& p) { prefix = p; }

    // "prefix:localName", or localName alone when there is no prefix.
    std::string getQualifiedName() const;

    // Copy-free access for the writers.
    const std::string& namespaceUriRef() const { return namespaceUri; }
    const std::string& localNameRef() const { return localName; }
    const std::string& prefixRef() const { return prefix; }

private:
    std::string namespaceUri;
    std::string localName;
    std::string prefix;
};

}  // namespace xml
}  // namespace tavra

#endif
