// tavra::atom::CategoryImpl: an entry's category; its values live in
// members only.
#ifndef TAVRA_ATOM_CATEGORYIMPL_H
#define TAVRA_ATOM_CATEGORYIMPL_H

#include "AtomElementImpl.h"
#include "Category.h"
#include "QName.h"

namespace tavra {
namespace atom {

class CategoryImpl : public Category {
public:
    CategoryImpl(Factory& factory, const WXNSmrPtr<xml::QName>& qname);

    AtomElement& setElement(const WXNSmrPtr<xml::Element>& e) override { return atomElement.setElement(e); }
    WXNSmrPtr<xml::Element> getElement() const override { return atomElement.getElement(); }
    Factory& getFactory() const override { return atomElement.getFactory(); }

    std::string getTerm() const override { return m_term; }
    void setTerm(const std::string& term) override { m_term = term; }
    std::string getScheme() const override { return m_scheme; }
    void setScheme(const std::string& scheme) override { m_scheme = scheme; }
    std::string getLabel() const override { return m_label; }
    void setLabel(const std::string& label) override { m_label = label; }

private:
    CategoryImpl(const CategoryImpl&) = delete;
    CategoryImpl& operator=(const CategoryImpl&) = delete;

    AtomElementImpl atomElement;
    std::string m_term;
    std::string m_scheme;
    std::string m_label;
};

}  // namespace atom
}  // namespace tavra

#endif
