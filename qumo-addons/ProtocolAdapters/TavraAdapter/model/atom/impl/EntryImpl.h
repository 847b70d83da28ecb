// tavra::atom::EntryImpl: an entry (atom:entry). Value setters append a
// child element under the entry's element through the factory.
#ifndef TAVRA_ATOM_ENTRYIMPL_H
#define TAVRA_ATOM_ENTRYIMPL_H

#include "AtomElementImpl.h"
#include "Entry.h"

namespace tavra {
namespace atom {

class EntryImpl : public Entry {
public:
    explicit EntryImpl(Factory& factory);

    AtomElement& setElement(const WXNSmrPtr<xml::Element>& e) override { return atomElement.setElement(e); }
    WXNSmrPtr<xml::Element> getElement() const override { return atomElement.getElement(); }
    Factory& getFactory() const override { return atomElement.getFactory(); }

    void setTitle(const std::string& title) override;
    std::string getTitle() const override;
    Entry& setId(const std::string& id) override;
    Entry& setUpdated(const std::string& date) override;
    WXNSmrPtr<Person> addAuthor() override;
    std::list<WXNSmrPtr<Person> > getAuthors() const override { return authors; }
    WXNSmrPtr<Link> addLink() override;
    void setSummary(const std::string& summary) override;
    void setContent(const WXNSmrPtr<Content>& c) override { content = c; }
    WXNSmrPtr<Content> getContent() const override { return content; }
    void setCategory(const WXNSmrPtr<Category>& c) override { category = c; }
    WXNSmrPtr<Category> getCategory() const override { return category; }
    void setPublished(const std::string& date) override;
    std::string getPublished() const override;

private:
    EntryImpl(const EntryImpl&) = delete;
    EntryImpl& operator=(const EntryImpl&) = delete;

    AtomElementImpl atomElement;
    WXNSmrPtr<TextConstruct> title;
    WXNSmrPtr<TextConstruct> summary;
    WXNSmrPtr<xml::Element> idElement;
    WXNSmrPtr<xml::Element> updatedElement;
    WXNSmrPtr<xml::Element> publishedElement;
    WXNSmrPtr<Content> content;
    WXNSmrPtr<Category> category;
    std::list<WXNSmrPtr<Person> > authors;
    std::list<WXNSmrPtr<Link> > _links;
};

}  // namespace atom
}  // namespace tavra

#endif
