// tavra::Factory: the one creator of the REST request model: plain XML
// elements, the Atom objects and the vs-xml type objects.
//
// Every result is handed out as a WXNSmrPtr and belongs to its holders. Every
// object keeps a plain reference to the factory that made it, so a factory
// must outlive everything it made. Operations with a parent attach the new
// object's element as the parent's last child; nothing is deduplicated.
#ifndef TAVRA_FACTORY_H
#define TAVRA_FACTORY_H

#include <string>

#include "QName.h"
#include "TextConstruct.h"
#include "WXNSmrPtr.h"

namespace tavra {

namespace xml {
class Element;
}
namespace atom {
class Feed;
class Entry;
class Person;
class Link;
class Content;
class Category;
}  // namespace atom
namespace vsxml {
class VSCAttribute;
class VSCRelationship;
class VSCTypeName;
class VSCType;
}  // namespace vsxml

class Factory {
public:
    typedef WXNSmrPtr<xml::Element> ElementPtr;

    virtual ~Factory() {}

    virtual ElementPtr newElement(const WXNSmrPtr<xml::QName>& qname) = 0;
    // An unnamed element: the root container of a parsed document.
    virtual ElementPtr newElement() = 0;
    virtual WXNSmrPtr<atom::TextConstruct> newTextConstruct(const WXNSmrPtr<xml::QName>& qname,
                                                            atom::TextConstruct::Type type) = 0;
    virtual WXNSmrPtr<atom::Feed> newFeed() = 0;
    // The element is not used: the feed gets a fresh element of its own.
    virtual WXNSmrPtr<atom::Feed> newFeed(const ElementPtr& element) = 0;
    virtual WXNSmrPtr<atom::Entry> newEntry(const ElementPtr& parent) = 0;
    virtual WXNSmrPtr<atom::TextConstruct> newTitle(const std::string& text) = 0;
    virtual WXNSmrPtr<atom::TextConstruct> newTitle(const std::string& text, const ElementPtr& parent) = 0;
    virtual WXNSmrPtr<atom::TextConstruct> newSummary(const std::string& text) = 0;
    virtual WXNSmrPtr<atom::TextConstruct> newSummary(const std::string& text, const ElementPtr& parent) = 0;
    virtual WXNSmrPtr<atom::Person> newAuthor(const ElementPtr& parent) = 0;
    virtual WXNSmrPtr<atom::Person> newAuthor(const std::string& name) = 0;
    virtual WXNSmrPtr<atom::Person> newAuthor(const std::string& name, const ElementPtr& parent) = 0;
    virtual ElementPtr newId(const std::string& text) = 0;
    virtual ElementPtr newId(const std::string& text, const ElementPtr& parent) = 0;
    virtual ElementPtr newUpdated(const std::string& text) = 0;
    virtual ElementPtr newUpdated(const std::string& text, const ElementPtr& parent) = 0;
    virtual WXNSmrPtr<atom::Link> newLink(const ElementPtr& parent) = 0;
    virtual WXNSmrPtr<atom::Link> newLink(const std::string& href) = 0;
    virtual WXNSmrPtr<atom::Link> newLink(const std::string& href, const ElementPtr& parent) = 0;
    virtual WXNSmrPtr<atom::Content> newContent(const ElementPtr& parent) = 0;
    virtual WXNSmrPtr<atom::Content> newContent(const std::string& type) = 0;
    virtual WXNSmrPtr<atom::Content> newContent(const std::string& type, const ElementPtr& parent) = 0;
    virtual ElementPtr newPublished(const std::string& text, const ElementPtr& parent) = 0;
    virtual WXNSmrPtr<atom::Category> newCategory(const std::string& term, const ElementPtr& parent) = 0;
    virtual WXNSmrPtr<vsxml::VSCAttribute> newVSCAttribute(const ElementPtr& parent) = 0;
    virtual WXNSmrPtr<vsxml::VSCAttribute> newVSCAttribute(const std::string& type) = 0;
    virtual WXNSmrPtr<vsxml::VSCAttribute> newVSCAttribute(const std::string& type, const ElementPtr& parent) = 0;
    virtual WXNSmrPtr<vsxml::VSCRelationship> newVSCRelationship(const ElementPtr& parent) = 0;
    virtual WXNSmrPtr<vsxml::VSCRelationship> newVSCRelationship(const std::string& type) = 0;
    virtual WXNSmrPtr<vsxml::VSCRelationship> newVSCRelationship(const std::string& type, const ElementPtr& parent) = 0;
    virtual WXNSmrPtr<vsxml::VSCTypeName> newVSCTypeName(const std::string& ns) = 0;
    virtual WXNSmrPtr<vsxml::VSCTypeName> newVSCTypeName(const std::string& ns, const ElementPtr& parent) = 0;
    virtual WXNSmrPtr<vsxml::VSCType> newVSCType(const ElementPtr& parent) = 0;
};

}  // namespace tavra

#endif
