// tavra::atom::ContentImpl: an entry's content; src, type and the vs-xml
// type description live in members only.
#ifndef TAVRA_ATOM_CONTENTIMPL_H
#define TAVRA_ATOM_CONTENTIMPL_H

#include "AtomElementImpl.h"
#include "Content.h"
#include "QName.h"
#include "VSCType.h"

namespace tavra {
namespace atom {

class ContentImpl : public Content {
public:
    ContentImpl(Factory& factory, const WXNSmrPtr<xml::QName>& qname);

    AtomElement& setElement(const WXNSmrPtr<xml::Element>& e) override { return atomElement.setElement(e); }
    WXNSmrPtr<xml::Element> getElement() const override { return atomElement.getElement(); }
    Factory& getFactory() const override { return atomElement.getFactory(); }

    std::string getSrc() const override { return m_src; }
    void setSrc(const std::string& src) override { m_src = src; }
    std::string getType() const override { return m_type; }
    void setType(const std::string& type) override { m_type = type; }
    void setVSCType(const WXNSmrPtr<vsxml::VSCType>& type) override { m_vscType = type; }
    WXNSmrPtr<vsxml::VSCType> getVSCType() override { return m_vscType; }

private:
    ContentImpl(const ContentImpl&) = delete;
    ContentImpl& operator=(const ContentImpl&) = delete;

    AtomElementImpl atomElement;
    std::string m_src;
    std::string m_type;
    WXNSmrPtr<vsxml::VSCType> m_vscType;
};

}  // namespace atom
}  // namespace tavra

#endif
