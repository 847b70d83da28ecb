// tavra::parsers::AtomAuthorParserImpl: fills the current author from the children of
// an author element: name, email and uri once each.
#ifndef TAVRA_PARSERS_ATOMAUTHORPARSERIMPL_H
#define TAVRA_PARSERS_ATOMAUTHORPARSERIMPL_H

#include "AtomStateHandlingBase.h"
#include "Factory.h"
#include "Person.h"

namespace tavra {
namespace parsers {

class AtomAuthorParserImpl : public AtomStateHandlingBase {
public:
    explicit AtomAuthorParserImpl(const WXNSmrPtr<Factory>& factory);

    void handleState(unsigned int tag, WXNSmrPtr<xml::Element>& element,
                     WXNSmrPtr<AtomMessageContext>& context) override;

    // Clears the marks: a new author starts.
    void setAuthor(const WXNSmrPtr<atom::Person>& author);
    WXNSmrPtr<atom::Person> getAuthor() const { return _author; }

private:
    WXNSmrPtr<Factory> m_factoryPtr;
    WXNSmrPtr<atom::Person> _author;
};

}  // namespace parsers
}  // namespace tavra

#endif
