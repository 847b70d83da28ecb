// tavra::parsers::VSCTypeParserImpl: fills the current vs-xml Type from the children of
// a vsc:Type element: one typeName, any number of attributes and relationships.
#ifndef TAVRA_PARSERS_VSCTYPEPARSERIMPL_H
#define TAVRA_PARSERS_VSCTYPEPARSERIMPL_H

#include "AtomStateHandlingBase.h"
#include "Factory.h"
#include "VSCType.h"

namespace tavra {
namespace parsers {

class VSCTypeParserImpl : public AtomStateHandlingBase {
public:
    explicit VSCTypeParserImpl(const WXNSmrPtr<Factory>& factory);

    void handleState(unsigned int tag, WXNSmrPtr<xml::Element>& element,
                     WXNSmrPtr<AtomMessageContext>& context) override;

    // Clears the marks: a new Type starts.
    void setVSCType(const WXNSmrPtr<vsxml::VSCType>& type);
    WXNSmrPtr<vsxml::VSCType> getVSCType() const { return m_vscType; }

private:
    WXNSmrPtr<Factory> m_factoryPtr;
    WXNSmrPtr<vsxml::VSCType> m_vscType;
};

}  // namespace parsers
}  // namespace tavra

#endif
