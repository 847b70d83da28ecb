// tavra::parsers::AtomParserImpl: the element parser shared by the Atom and
// JSON body front ends. It receives every element of a body at its start
// (after the front end linked it to its parent) and at its end (before the
// front end closes it), in document order, checks where it stands and builds
// the feed of the context through the model factory.
//
// Placement and duplicate errors are thrown as tavra::TavraException. One
// parser serves one body on one thread; it shares the given factory, which
// must outlive the model it builds.
#ifndef TAVRA_PARSERS_ATOMPARSERIMPL_H
#define TAVRA_PARSERS_ATOMPARSERIMPL_H

#include <stack>

#include "AtomMessageContext.h"
#include "Element.h"
#include "Factory.h"
#include "WXNSmrPtr.h"

namespace tavra {
namespace parsers {

class AtomFeedParserImpl;
class AtomAuthorParserImpl;
class AtomEntryParserImpl;
class VSCTypeParserImpl;

class AtomParserImpl {
public:
    explicit AtomParserImpl(const WXNSmrPtr<Factory>& factory);
    virtual ~AtomParserImpl();

    virtual void parseElement(WXNSmrPtr<xml::Element>& element);
    virtual unsigned int translateEvent(const WXNSmrPtr<xml::Element>& element);
    virtual void parseEndElement(WXNSmrPtr<xml::Element>& element);

    WXNSmrPtr<AtomMessageContext> getContext() const { return m_contextPtr; }
    // True for an element of the Atom, vs-xml or an instance namespace.
    bool canHandleIt(const WXNSmrPtr<xml::Element>& element, const WXNSmrPtr<AtomMessageContext>& context) const;
    // Tag of the nearest open handled element; 0 when there is none.
    unsigned int currentTag() const;
    void pushTag(const WXNSmrPtr<xml::Element>& element);
    void popTag();
    [[noreturn]] void throwException(const char* location, const WXNSmrPtr<xml::Element>& element) const;

private:
    AtomParserImpl(const AtomParserImpl&) = delete;
    AtomParserImpl& operator=(const AtomParserImpl&) = delete;

    WXNSmrPtr<Factory> mptr_Factory;
    WXNSmrPtr<AtomMessageContext> m_contextPtr;
    WXNSmrPtr<AtomFeedParserImpl> m_feedParserPtr;
    WXNSmrPtr<AtomAuthorParserImpl> m_authorParserPtr;
    WXNSmrPtr<AtomEntryParserImpl> m_entryParserPtr;
    WXNSmrPtr<VSCTypeParserImpl> m_vscTypeParserPtr;
    std::stack<int> m_tagStack;
};

}  // namespace parsers
}  // namespace tavra

#endif
