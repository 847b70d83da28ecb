#include "FactoryImpl.h"

#include "CategoryImpl.h"
#include "Constants.h"
#include "ContentImpl.h"
#include "ElementImpl.h"
#include "EntryImpl.h"
#include "FeedImpl.h"
#include "LinkImpl.h"
#include "PersonImpl.h"
#include "TextConstructImpl.h"
#include "VSCAttributeImpl.h"
#include "VSCRelationshipImpl.h"
#include "VSCTypeImpl.h"
#include "VSCTypeNameImpl.h"

namespace tavra {
namespace model {

using atom::Constants;

namespace {

// Makes element the last child of parent.
void attach(const Factory::ElementPtr& element, const Factory::ElementPtr& parent) {
    element->setParent(parent);
    xml::Element* attachedTo = element->getParent();
    attachedTo->addChild(element);
}

template <class T>
WXNSmrPtr<T> attached(const WXNSmrPtr<T>& object, const Factory::ElementPtr& parent) {
    attach(object->getElement(), parent);
    return object;
}

}  // namespace

WXNSmrPtr<xml::QName> FactoryImpl::newAtomQName(const std::string& localName) const {
    return WXNSmrPtr<xml::QName>(new xml::QName(Constants::ATOM_URI, localName, Constants::ATOM_PREFIX));
}

WXNSmrPtr<xml::QName> FactoryImpl::newVSCQName(const std::string& localName) const {
    return WXNSmrPtr<xml::QName>(new xml::QName(Constants::VSC_URI, localName, Constants::VSC_PREFIX));
}

Factory::ElementPtr FactoryImpl::newElement(const WXNSmrPtr<xml::QName>& qname) {
    return ElementPtr(new xml::ElementImpl(*this, qname));
}

Factory::ElementPtr FactoryImpl::newElement() { return ElementPtr(new xml::ElementImpl(*this)); }

WXNSmrPtr<atom::TextConstruct> FactoryImpl::newTextConstruct(const WXNSmrPtr<xml::QName>& qname,
                                                             atom::TextConstruct::Type type) {
    WXNSmrPtr<atom::TextConstruct> text(new atom::TextConstructImpl(*this, qname));
    text->setType(type);
    return text;
}

WXNSmrPtr<atom::TextConstruct> FactoryImpl::newTextconstructAsText(const std::string& localName,
                                                                   const std::string& value) {
    Factory& self = *this;
    WXNSmrPtr<atom::TextConstruct> text = self.newTextConstruct(newAtomQName(localName), atom::TextConstruct::TEXT);
    text->setValue(value);
    return text;
}

WXNSmrPtr<atom::Feed> FactoryImpl::newFeed() { return WXNSmrPtr<atom::Feed>(new atom::FeedImpl(*this)); }

WXNSmrPtr<atom::Feed> FactoryImpl::newFeed(const ElementPtr&) {
    return WXNSmrPtr<atom::Feed>(new atom::FeedImpl(*this));
}

WXNSmrPtr<atom::Entry> FactoryImpl::newEntry(const ElementPtr& parent) {
    return attached(WXNSmrPtr<atom::Entry>(new atom::EntryImpl(*this)), parent);
}

WXNSmrPtr<atom::TextConstruct> FactoryImpl::newTitle(const std::string& text) {
    return newTextconstructAsText(Constants::ATOM_TITLE, text);
}

WXNSmrPtr<atom::TextConstruct> FactoryImpl::newTitle(const std::string& text, const ElementPtr& parent) {
    Factory& self = *this;
    return attached(self.newTitle(text), parent);
}

WXNSmrPtr<atom::TextConstruct> FactoryImpl::newSummary(const std::string& text) {
    return newTextconstructAsText(Constants::ATOM_SUMMARY, text);
}

WXNSmrPtr<atom::TextConstruct> FactoryImpl::newSummary(const std::string& text, const ElementPtr& parent) {
    Factory& self = *this;
    return attached(self.newSummary(text), parent);
}

WXNSmrPtr<atom::Person> FactoryImpl::newAuthor(const ElementPtr& parent) {
    return attached(WXNSmrPtr<atom::Person>(new atom::PersonImpl(*this, Constants::ATOM_AUTHOR)), parent);
}

WXNSmrPtr<atom::Person> FactoryImpl::newAuthor(const std::string& name) {
    WXNSmrPtr<atom::PersonImpl> person(new atom::PersonImpl(*this, Constants::ATOM_AUTHOR));
    person->setName(name);
    return atom::PersonImpl::toPersonPtr(person);
}

WXNSmrPtr<atom::Person> FactoryImpl::newAuthor(const std::string& name, const ElementPtr& parent) {
    Factory& self = *this;
    return attached(self.newAuthor(name), parent);
}

Factory::ElementPtr FactoryImpl::newId(const std::string& text) {
    Factory& self = *this;
    ElementPtr element = self.newElement(newAtomQName(Constants::ATOM_ID));
    element->setText(text);
    return element;
}

Factory::ElementPtr FactoryImpl::newId(const std::string& text, const ElementPtr& parent) {
    Factory& self = *this;
    ElementPtr element = self.newId(text);
    attach(element, parent);
    return element;
}

Factory::ElementPtr FactoryImpl::newUpdated(const std::string& text) {
    Factory& self = *this;
    ElementPtr element = self.newElement(newAtomQName(Constants::ATOM_UPDATED));
    element->setText(text);
    return element;
}

Factory::ElementPtr FactoryImpl::newUpdated(const std::string& text, const ElementPtr& parent) {
    Factory& self = *this;
    ElementPtr element = self.newUpdated(text);
    attach(element, parent);
    return element;
}

WXNSmrPtr<atom::Link> FactoryImpl::newLink(const ElementPtr& parent) {
    return attached(WXNSmrPtr<atom::Link>(new atom::LinkImpl(*this, newAtomQName(Constants::ATOM_LINK))), parent);
}

WXNSmrPtr<atom::Link> FactoryImpl::newLink(const std::string& href) {
    WXNSmrPtr<atom::Link> link(new atom::LinkImpl(*this, newAtomQName(Constants::ATOM_LINK)));
    link->setHRef(href);
    return link;
}

WXNSmrPtr<atom::Link> FactoryImpl::newLink(const std::string& href, const ElementPtr& parent) {
    Factory& self = *this;
    WXNSmrPtr<atom::Link> link = self.newLink(parent);
    link->setHRef(href);
    return link;
}

WXNSmrPtr<atom::Content> FactoryImpl::newContent(const ElementPtr& parent) {
    return attached(WXNSmrPtr<atom::Content>(new atom::ContentImpl(*this, newAtomQName(Constants::ATOM_CONTENT))),
                    parent);
}

WXNSmrPtr<atom::Content> FactoryImpl::newContent(const std::string& type) {
    WXNSmrPtr<atom::Content> content(new atom::ContentImpl(*this, newAtomQName(Constants::ATOM_CONTENT)));
    content->setType(type);
    return content;
}

WXNSmrPtr<atom::Content> FactoryImpl::newContent(const std::string& type, const ElementPtr& parent) {
    Factory& self = *this;
    return attached(self.newContent(type), parent);
}

Factory::ElementPtr FactoryImpl::newPublished(const std::string& text, const ElementPtr& parent) {
    Factory& self = *this;
    ElementPtr element = self.newElement(newAtomQName(Constants::ATOM_PUBLISHED));
    element->setText(text);
    attach(element, parent);
    return element;
}

WXNSmrPtr<atom::Category> FactoryImpl::newCategory(const std::string& term, const ElementPtr& parent) {
    WXNSmrPtr<atom::Category> category(new atom::CategoryImpl(*this, newAtomQName(Constants::ATOM_CATEGORY)));
    category->setTerm(term);
    return attached(category, parent);
}

WXNSmrPtr<vsxml::VSCAttribute> FactoryImpl::newVSCAttribute(const ElementPtr& parent) {
    return attached(
        WXNSmrPtr<vsxml::VSCAttribute>(new vsxml::VSCAttributeImpl(*this, newVSCQName(Constants::ATOM_PROPERTY))),
        parent);
}

WXNSmrPtr<vsxml::VSCAttribute> FactoryImpl::newVSCAttribute(const std::string& type) {
    WXNSmrPtr<vsxml::VSCAttribute> attribute(new vsxml::VSCAttributeImpl(*this, newVSCQName(Constants::ATOM_PROPERTY)));
    attribute->setType(type);
    return attribute;
}

WXNSmrPtr<vsxml::VSCAttribute> FactoryImpl::newVSCAttribute(const std::string& type, const ElementPtr& parent) {
    Factory& self = *this;
    return attached(self.newVSCAttribute(type), parent);
}

WXNSmrPtr<vsxml::VSCRelationship> FactoryImpl::newVSCRelationship(const ElementPtr& parent) {
    return attached(WXNSmrPtr<vsxml::VSCRelationship>(
                        new vsxml::VSCRelationshipImpl(*this, newVSCQName(Constants::ATOM_RELATIONSHIP))),
                    parent);
}

WXNSmrPtr<vsxml::VSCRelationship> FactoryImpl::newVSCRelationship(const std::string& type) {
    WXNSmrPtr<vsxml::VSCRelationship> relationship(
        new vsxml::VSCRelationshipImpl(*this, newVSCQName(Constants::ATOM_RELATIONSHIP)));
    relationship->setType(type);
    return relationship;
}

WXNSmrPtr<vsxml::VSCRelationship> FactoryImpl::newVSCRelationship(const std::string& type, const ElementPtr& parent) {
    Factory& self = *this;
    return attached(self.newVSCRelationship(type), parent);
}

WXNSmrPtr<vsxml::VSCTypeName> FactoryImpl::newVSCTypeName(const std::string& ns) {
    WXNSmrPtr<vsxml::VSCTypeName> typeName(new vsxml::VSCTypeNameImpl(*this, newVSCQName(Constants::ATOM_TYPENAME)));
    typeName->setNamespace(ns);
    return typeName;
}

WXNSmrPtr<vsxml::VSCTypeName> FactoryImpl::newVSCTypeName(const std::string& ns, const ElementPtr& parent) {
    Factory& self = *this;
    return attached(self.newVSCTypeName(ns), parent);
}

WXNSmrPtr<vsxml::VSCType> FactoryImpl::newVSCType(const ElementPtr& parent) {
    return attached(WXNSmrPtr<vsxml::VSCType>(new vsxml::VSCTypeImpl(*this, newVSCQName(Constants::ATOM_TYPE))),
                    parent);
}

}  // namespace model
}  // namespace tavra
