// tavra::atom::FeedImpl: a feed (atom:feed). Value setters and adders append
// a child element under the feed's element through the factory.
#ifndef TAVRA_ATOM_FEEDIMPL_H
#define TAVRA_ATOM_FEEDIMPL_H

#include "AtomElementImpl.h"
#include "Feed.h"

namespace tavra {
namespace atom {

class FeedImpl : public Feed {
public:
    explicit FeedImpl(Factory& factory);

    AtomElement& setElement(const WXNSmrPtr<xml::Element>& e) override { return atomElement.setElement(e); }
    WXNSmrPtr<xml::Element> getElement() const override { return atomElement.getElement(); }
    Factory& getFactory() const override { return atomElement.getFactory(); }

    Feed& setTitle(const std::string& title) override;
    Feed& setId(const std::string& id) override;
    Feed& addAuthor(const std::string& name) override;
    WXNSmrPtr<Person> addAuthor() override;
    std::list<WXNSmrPtr<Person> > getAuthors() const override { return authors; }
    WXNSmrPtr<Entry> addEntry() override;
    Feed& setUpdated(const std::string& date) override;
    WXNSmrPtr<Link> addLink() override;
    std::list<WXNSmrPtr<Entry> > getEntries() const override { return entries; }
    WXNSmrPtr<Entry> getFirstEntry() const override;

private:
    FeedImpl(const FeedImpl&) = delete;
    FeedImpl& operator=(const FeedImpl&) = delete;

    AtomElementImpl atomElement;
    WXNSmrPtr<TextConstruct> title;
    std::list<WXNSmrPtr<Person> > authors;
    std::list<WXNSmrPtr<Entry> > entries;
    std::list<WXNSmrPtr<Link> > _links;
    WXNSmrPtr<xml::Element> idElement;
    WXNSmrPtr<xml::Element> updatedElement;
};

}  // namespace atom
}  // namespace tavra

#endif
