#include "FeedImpl.h"

#include "Constants.h"
#include "Factory.h"

namespace tavra {
namespace atom {

FeedImpl::FeedImpl(Factory& factory) : atomElement(factory) {
    WXNSmrPtr<xml::QName> qname(new xml::QName(Constants::ATOM_URI, Constants::ATOM_FEED, Constants::ATOM_PREFIX));
    atomElement.setElement(factory.newElement(qname));
}

Feed& FeedImpl::setTitle(const std::string& text) {
    title = getFactory().newTitle(text, getElement());
    return *this;
}

Feed& FeedImpl::setId(const std::string& id) {
    idElement = getFactory().newId(id, getElement());
    return *this;
}

Feed& FeedImpl::addAuthor(const std::string& name) {
    WXNSmrPtr<Person> author = getFactory().newAuthor(name, getElement());
    authors.push_back(author);
    return *this;
}

WXNSmrPtr<Person> FeedImpl::addAuthor() {
    WXNSmrPtr<Person> author = getFactory().newAuthor(getElement());
    authors.push_back(author);
    return author;
}

WXNSmrPtr<Entry> FeedImpl::addEntry() {
    WXNSmrPtr<Entry> entry = getFactory().newEntry(getElement());
    entries.push_back(entry);
    return entry;
}

Feed& FeedImpl::setUpdated(const std::string& date) {
    updatedElement = getFactory().newUpdated(date, getElement());
    return *this;
}

WXNSmrPtr<Link> FeedImpl::addLink() {
    WXNSmrPtr<Link> link = getFactory().newLink(getElement());
    _links.push_back(link);
    return link;
}

WXNSmrPtr<Entry> FeedImpl::getFirstEntry() const {
    if (entries.empty())
        return WXNSmrPtr<Entry>();
    return entries.front();
}

}  // namespace atom
}  // namespace tavra
