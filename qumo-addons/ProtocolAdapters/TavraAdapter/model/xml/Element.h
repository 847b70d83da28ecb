// tavra::xml::Element: one node of the small generic XML tree that request
// documents are parsed into and that the Atom and vs-xml model objects wrap.
//
// Ownership: a parent owns its children through WXNSmrPtr; getParent is a
// plain back pointer that owns nothing. addChild and setParent are
// independent: whoever links a tree calls both. Elements are made only by
// tavra::Factory, which must outlive them. One request uses a tree at a time.
#ifndef TAVRA_XML_ELEMENT_H
#define TAVRA_XML_ELEMENT_H

#include <cstddef>
#include <list>
#include <ostream>
#include <string>
#include <vector>

#include "CIMValueText.h"
#include "QName.h"
#include "WXNSmrPtr.h"

namespace tavra {

class Factory;

namespace xml {

class Element {
public:
    virtual ~Element() {}

    virtual Element* getParent() const = 0;
    // Stores the pointed-to element as the non-owning parent (null for null).
    virtual void setParent(const WXNSmrPtr<Element>& parent) = 0;
    virtual void addChild(const WXNSmrPtr<Element>& child) = 0;
    // A copy of the list; the elements are shared.
    virtual std::list<WXNSmrPtr<Element> > getChilds() const = 0;
    virtual WXNSmrPtr<Element> getFirstChild() const = 0;
    // Names only, in the order added.
    virtual std::vector<WXNSmrPtr<QName> > getAttributes() const = 0;
    // First attribute whose local name equals name; null when none.
    virtual WXNSmrPtr<std::string> getAttributeValue(const std::string& name) const = 0;
    // First attribute of that namespace URI and local name; null when none.
    virtual WXNSmrPtr<std::string> getAttributeValue(const std::string& namespaceUri,
                                                     const std::string& localName) const = 0;
    // Not supported: always throws std::exception, changes nothing.
    virtual WXNSmrPtr<Element> removeAttribute(const std::string& name) = 0;
    // Null for an unnamed element (the root container of a parsed document).
    virtual WXNSmrPtr<QName> getQName() const = 0;
    virtual std::string getText() const = 0;
    virtual void setText(const std::string& text) = 0;
    // The lexical form of the text: XML Schema's in an Atom body (the
    // default); a JSON body's string, number or literal as it wrote it.
    virtual CIMValueText::Form getTextForm() const = 0;
    virtual void setTextForm(CIMValueText::Form form) = 0;
    virtual Factory& getFactory() const = 0;
    virtual void addAttribute(const WXNSmrPtr<QName>& name, const WXNSmrPtr<std::string>& value) = 0;
    virtual void addAttribute(const WXNSmrPtr<QName>& name, const char* value) = 0;
    // Replaces an earlier declaration of the same prefix on this element.
    virtual void addNamespaceDeclaration(const std::string& prefix, const std::string& uri) = 0;
    // URI declared for prefix here (and up the parents when recursive);
    // empty when none.
    virtual std::string getNamespaceURI(const std::string& prefix, bool recursive) const = 0;
    // Lowest prefix declared here for uri (then up the parents when
    // recursive); null when none, an empty string for the default namespace.
    virtual WXNSmrPtr<std::string> getNamespacePrefix(const std::string& uri, bool recursive) const = 0;
    virtual WXNSmrPtr<Element> findChildByLocalName(const std::string& localName) const = 0;
    // Each level's children first, then their subtrees in order when deep;
    // a child without a prefix matches any prefix.
    virtual WXNSmrPtr<Element> getChildElementByLocalNameAndPrefix(const std::string& localName,
                                                                    const std::string& prefix,
                                                                    bool deep) const = 0;
    // Whether a named ancestor has localName and (no URI or uri); stops at
    // an unnamed ancestor.
    virtual bool isChildOf(const std::string& localName, const std::string& uri) const = 0;
    // Writes the subtree unescaped and unindented; returns the characters
    // written. Throws std::length_error("") once the count after a child
    // exceeds maxChars.
    virtual std::size_t printXML(std::ostream& out, std::size_t maxChars) = 0;
    virtual std::size_t printXML(std::ostream& out) = 0;
};

}  // namespace xml
}  // namespace tavra

#endif
