// tavra::xml::ElementImpl: the one implementation of tavra::xml::Element.
// See Element.h for ownership; the factory reference is fixed at
// construction and must outlive the element.
#ifndef TAVRA_XML_ELEMENTIMPL_H
#define TAVRA_XML_ELEMENTIMPL_H

#include <map>

#include "Element.h"

namespace tavra {
namespace xml {

class ElementImpl : public Element {
public:
    ElementImpl(Factory& factory, const WXNSmrPtr<QName>& qname);
    explicit ElementImpl(Factory& factory);

    Element* getParent() const override { return parent; }
    void setParent(const WXNSmrPtr<Element>& parent) override;
    void addChild(const WXNSmrPtr<Element>& child) override;
    std::list<WXNSmrPtr<Element> > getChilds() const override { return childs; }
    WXNSmrPtr<Element> getFirstChild() const override;
    std::vector<WXNSmrPtr<QName> > getAttributes() const override { return attributes; }
    WXNSmrPtr<std::string> getAttributeValue(const std::string& name) const override;
    WXNSmrPtr<std::string> getAttributeValue(const std::string& namespaceUri,
                                             const std::string& localName) const override;
    WXNSmrPtr<Element> removeAttribute(const std::string& name) override;
    WXNSmrPtr<QName> getQName() const override { return qname; }
    std::string getText() const override { return text; }
    void setText(const std::string& t) override { text = t; }
    CIMValueText::Form getTextForm() const override { return textForm; }
    void setTextForm(CIMValueText::Form form) override { textForm = form; }
    Factory& getFactory() const override { return factory; }
    void addAttribute(const WXNSmrPtr<QName>& name, const WXNSmrPtr<std::string>& value) override;
    void addAttribute(const WXNSmrPtr<QName>& name, const char* value) override;
    void addNamespaceDeclaration(const std::string& prefix, const std::string& uri) override;
    std::string getNamespaceURI(const std::string& prefix, bool recursive) const override;
    WXNSmrPtr<std::string> getNamespacePrefix(const std::string& uri, bool recursive) const override;
    WXNSmrPtr<Element> findChildByLocalName(const std::string& localName) const override;
    WXNSmrPtr<Element> getChildElementByLocalNameAndPrefix(const std::string& localName,
                                                            const std::string& prefix,
                                                            bool deep) const override;
    bool isChildOf(const std::string& localName, const std::string& uri) const override;
    std::size_t printXML(std::ostream& out, std::size_t maxChars) override;
    std::size_t printXML(std::ostream& out) override;

private:
    ElementImpl(const ElementImpl&) = delete;
    ElementImpl& operator=(const ElementImpl&) = delete;

    void findChildElement(const std::string& localName, const std::string& prefix,
                          WXNSmrPtr<Element>& result) const;
    void findChildRecursively(const std::string& localName, const std::string& prefix, bool deep,
                              WXNSmrPtr<Element>& result) const;
    static std::size_t streamText(std::ostream& out, const std::string& s);
    static std::size_t streamText(std::ostream& out, const WXNSmrPtr<std::string>& s);

    Factory& factory;
    Element* parent;
    std::list<WXNSmrPtr<Element> > childs;
    std::vector<WXNSmrPtr<QName> > attributes;
    std::vector<WXNSmrPtr<std::string> > attribute_values;
    std::map<std::string, std::string> namespaces;
    WXNSmrPtr<QName> qname;
    std::string text;
    CIMValueText::Form textForm = CIMValueText::xmlSchema;
};

}  // namespace xml
}  // namespace tavra

#endif
