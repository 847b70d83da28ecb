// tavra::atom::LinkImpl: an Atom link; its values live in members only.
#ifndef TAVRA_ATOM_LINKIMPL_H
#define TAVRA_ATOM_LINKIMPL_H

#include "AtomElementImpl.h"
#include "Link.h"
#include "QName.h"

namespace tavra {
namespace atom {

class LinkImpl : public Link {
public:
    LinkImpl(Factory& factory, const WXNSmrPtr<xml::QName>& qname);

    AtomElement& setElement(const WXNSmrPtr<xml::Element>& e) override { return atomElement.setElement(e); }
    WXNSmrPtr<xml::Element> getElement() const override { return atomElement.getElement(); }
    Factory& getFactory() const override { return atomElement.getFactory(); }

    std::string getHRef() const override { return m_href; }
    void setHRef(const std::string& href) override { m_href = href; }
    std::string getRel() const override { return m_rel; }
    void setRel(const std::string& rel) override { m_rel = rel; }
    std::string getType() const override { return m_type; }
    void setType(const std::string& type) override { m_type = type; }
    WXNSmrPtr<TextConstruct> getTitle() const override { return m_title; }
    void setTitle(const std::string& title) override;

private:
    LinkImpl(const LinkImpl&) = delete;
    LinkImpl& operator=(const LinkImpl&) = delete;

    AtomElementImpl atomElement;
    std::string m_href;
    std::string m_rel;
    std::string m_type;
    WXNSmrPtr<TextConstruct> m_title;
};

}  // namespace atom
}  // namespace tavra

#endif
