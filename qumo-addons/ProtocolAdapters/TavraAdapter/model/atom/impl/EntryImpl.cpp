#include "EntryImpl.h"

#include "Constants.h"
#include "Factory.h"

namespace tavra {
namespace atom {

EntryImpl::EntryImpl(Factory& factory) : atomElement(factory) {
    WXNSmrPtr<xml::QName> qname(new xml::QName(Constants::ATOM_URI, Constants::ATOM_ENTRY, Constants::ATOM_PREFIX));
    atomElement.setElement(factory.newElement(qname));
}

void EntryImpl::setTitle(const std::string& text) { title = getFactory().newTitle(text, getElement()); }

std::string EntryImpl::getTitle() const { return title->getValue(); }

Entry& EntryImpl::setId(const std::string& id) {
    idElement = getFactory().newId(id, getElement());
    return *this;
}

Entry& EntryImpl::setUpdated(const std::string& date) {
    updatedElement = getFactory().newUpdated(date, getElement());
    return *this;
}

WXNSmrPtr<Person> EntryImpl::addAuthor() {
    WXNSmrPtr<Person> author = getFactory().newAuthor(getElement());
    authors.push_back(author);
    return author;
}

WXNSmrPtr<Link> EntryImpl::addLink() {
    WXNSmrPtr<Link> link = getFactory().newLink(getElement());
    _links.push_back(link);
    return link;
}

void EntryImpl::setSummary(const std::string& text) { summary = getFactory().newSummary(text, getElement()); }

void EntryImpl::setPublished(const std::string& date) {
    publishedElement = getFactory().newPublished(date, getElement());
}

std::string EntryImpl::getPublished() const { return publishedElement->getText(); }

}  // namespace atom
}  // namespace tavra
