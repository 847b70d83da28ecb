// SOAPElement: the generic element of the SOAP message model. Envelope,
// header, body and faults derive from it; header blocks, payloads and
// details are plain elements.
//
// Ownership runs downward: an element shares its children, name, attribute
// names and values and strings. The parent link owns nothing; it reads null
// once the parent is destroyed. addChildElement and setParent are separate
// steps. printXML writes the stored (decoded) text escaped, so any text may
// be stored. Not locked: one thread builds and reads a tree at a time.
#ifndef SOAPELEMENT_H
#define SOAPELEMENT_H

#include <cstddef>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

#include "SOAPQName.h"
#include "SOAPTypes.h"

class SOAPElement {
public:
    typedef std::vector<WXNSmrPtr<SOAPElement> > ChildVector;
    typedef ChildVector::const_iterator ChildIterator;

    // Receiver of streamed instances; implemented by the enumeration writer.
    class StreamInstanceCallback {
    public:
        virtual ~StreamInstanceCallback();
        virtual void newInstance(WXNSmrPtr<SOAPElement> item, WXNSmrPtr<SOAPElement> container) = 0;
        virtual void endOfInstances() = 0;
        virtual void endOfSequence() = 0;
    };

    SOAPElement();
    explicit SOAPElement(const WXNSmrPtr<SOAPQName>& qname);
    SOAPElement(const SOAPStringPtr& localName, const SOAPStringPtr& prefix, const SOAPStringPtr& uri);
    virtual ~SOAPElement();

    // A new element named by the SOAPQName constructor of the same arguments.
    static WXNSmrPtr<SOAPElement> makeElement(const WXNSmrPtr<SOAPQName>& qname);
    static WXNSmrPtr<SOAPElement> makeElement(const SOAPStringPtr& localName, const SOAPStringPtr& prefix,
                                              const SOAPStringPtr& uri);
    static WXNSmrPtr<SOAPElement> makeElement(const SOAPString& localName, const SOAPStringPtr& prefix,
                                              const SOAPStringPtr& uri);
    static WXNSmrPtr<SOAPElement> makeElement(const SOAPString& localName, const SOAPString& prefix,
                                              const SOAPString& uri);
    static WXNSmrPtr<SOAPElement> makeElement(const char* localName, const char* prefix, const char* uri);
    static WXNSmrPtr<SOAPElement> makeElement(const SOAPStringPtr& prefixedName, const SOAPStringPtr& uri);

    WXNSmrPtr<SOAPQName> getQname() const { return mptr_qname; }
    void setQname(const WXNSmrPtr<SOAPQName>& qname) { mptr_qname = qname; }

    SOAPElement* getParent() const { return mptr_parent; }
    void setParent(const WXNSmrPtr<SOAPElement>& parent) { mptr_parent = parent.Get(); }

    bool hasMustUnderstand() const { return m_mustUnderstand; }
    void setMustUnderstand(bool mustUnderstand) { m_mustUnderstand = mustUnderstand; }
    SOAPStringPtr getEncodingStyle() const;
    void setEncodingStyle(const SOAPStringPtr& style);
    SOAPStringPtr getRole() const;
    void setRole(const SOAPStringPtr& role);

    // Children.
    void addChildElement(const WXNSmrPtr<SOAPElement>& child);
    size_t getNumOfChild() const { return m_childElements.size(); }
    ChildVector& getChildElementVectorReference() { return m_childElements; }
    ChildIterator getChildElementIterator() const { return m_childElements.begin(); }
    ChildIterator getChildElementEnd() const { return m_childElements.end(); }
    WXNSmrPtr<SOAPElement> findChildByLocalName(const SOAPString& localName) const;
    // A child without prefix matches any prefix; with deep, a matching
    // direct child wins over the subtrees, searched child by child.
    WXNSmrPtr<SOAPElement> getChildElementByLocalNameAndPrefix(const SOAPString& localName,
                                                               const SOAPString& prefix, bool deep) const;
    void substituteChild(const SOAPString& localName, const WXNSmrPtr<SOAPElement>& element);
    // An ancestor with that local name and a null or equal URI; a null uri
    // never matches.
    bool isChildOf(const SOAPString& localName, const SOAPStringPtr& uri) const;

    // Attributes, in insertion order; duplicates are kept.
    void addAttribute(const WXNSmrPtr<SOAPQName>& name, const SOAPStringPtr& value);
    void addAttribute(const WXNSmrPtr<SOAPQName>& name, const char* value);
    SOAPStringPtr hasAttributeWithLocalName(const SOAPString& localName, bool recursive) const;
    const std::vector<WXNSmrPtr<SOAPQName> >& getAttributes() const { return m_attributes; }
    const std::vector<SOAPStringPtr>& getAttributeValues() const { return m_attributesValues; }

    // Namespace declarations, one URI per prefix; the parser records a
    // default namespace under the empty prefix (printed from
    // setDefaultNamespace only).
    void addNamespaceDeclaration(const SOAPString& prefix, const SOAPString& uri);
    void addNamespaceDeclaration(const char* prefix, const char* uri);
    size_t getTotalNamespaceDeclarations() const { return getNamespaceDeclarations().size(); }
    const std::map<SOAPString, SOAPString>& getNamespaceDeclarations() const;
    // Empty when not found.
    SOAPString getNamespaceURI(const SOAPString& prefix, bool recursive) const;
    SOAPString getNamespaceURI(const char* prefix) const;
    // The first prefix in ascending order bound to uri, else null.
    SOAPStringPtr getNamespacePrefix(const SOAPString& uri, bool recursive) const;
    void setDefaultNamespace(const SOAPStringPtr& uri);
    SOAPStringPtr getDefaultNamespace() const;
    bool hasDefaultNamespaceDeclaration() const;

    // Text (null: none) and the layout kept around the tags.
    void setTextValue(const SOAPStringPtr& text) { mptr_textValue = text; }
    void setTextValue(const SOAPString& text);
    void setTextValue(const char* text);
    SOAPStringPtr getTextValue() { return mptr_textValue; }
    const SOAPStringPtr getTextValue() const { return mptr_textValue; }
    void setCharsBeforeBegin(const SOAPString& chars) { m_charsBeforeBegin = chars; }
    SOAPString getCharsBeforeBegin() const { return m_charsBeforeBegin; }
    void setCharsBeforeEnd(const SOAPString& chars) { m_charsBeforeEnd = chars; }
    SOAPString getCharsBeforeEnd() const { return m_charsBeforeEnd; }

    // Writes the subtree without layout of its own and gives the number of
    // characters written. Throws std::length_error (empty text) once the
    // running count of an element passes maxChars after one of its children;
    // what was written stays in the stream.
    size_t printXML(std::ostream& out, size_t maxChars) const;

    void resetStreamed() {}

private:
    SOAPElement(const SOAPElement&) = delete;
    SOAPElement& operator=(const SOAPElement&) = delete;

    static size_t streamText(std::ostream& out, const SOAPString& text);
    static size_t streamText(std::ostream& out, const SOAPStringPtr& text);

    // What few elements carry, kept apart so that the many others (a parsed
    // tree holds up to hundreds of thousands) do not pay for it.
    struct Declarations;
    Declarations& declarations();

    WXNSmrPtr<SOAPQName> mptr_qname;
    std::vector<WXNSmrPtr<SOAPQName> > m_attributes;
    std::vector<SOAPStringPtr> m_attributesValues;
    ChildVector m_childElements;
    SOAPElement* mptr_parent;
    SOAPStringPtr mptr_textValue;
    // Null until a declaration, encoding style or role is set.
    std::unique_ptr<Declarations> mptr_declarations;
    SOAPString m_charsBeforeBegin;
    SOAPString m_charsBeforeEnd;
    bool m_mustUnderstand;
};

#endif
