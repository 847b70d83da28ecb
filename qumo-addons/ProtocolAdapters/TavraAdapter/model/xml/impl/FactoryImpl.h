// tavra::model::FactoryImpl: the one implementation of tavra::Factory. It
// has no state, so any number of them may be used on any threads; the
// objects it makes keep a plain reference to it, so it must outlive them.
#ifndef TAVRA_MODEL_FACTORYIMPL_H
#define TAVRA_MODEL_FACTORYIMPL_H

#include "Factory.h"

namespace tavra {
namespace model {

class FactoryImpl : public Factory {
public:
    FactoryImpl() {}

    ElementPtr newElement(const WXNSmrPtr<xml::QName>& qname) override;
    ElementPtr newElement() override;
    WXNSmrPtr<atom::TextConstruct> newTextConstruct(const WXNSmrPtr<xml::QName>& qname,
                                                    atom::TextConstruct::Type type) override;
    WXNSmrPtr<atom::Feed> newFeed() override;
    WXNSmrPtr<atom::Feed> newFeed(const ElementPtr& element) override;
    WXNSmrPtr<atom::Entry> newEntry(const ElementPtr& parent) override;
    WXNSmrPtr<atom::TextConstruct> newTitle(const std::string& text) override;
    WXNSmrPtr<atom::TextConstruct> newTitle(const std::string& text, const ElementPtr& parent) override;
    WXNSmrPtr<atom::TextConstruct> newSummary(const std::string& text) override;
    WXNSmrPtr<atom::TextConstruct> newSummary(const std::string& text, const ElementPtr& parent) override;
    WXNSmrPtr<atom::Person> newAuthor(const ElementPtr& parent) override;
    WXNSmrPtr<atom::Person> newAuthor(const std::string& name) override;
    WXNSmrPtr<atom::Person> newAuthor(const std::string& name, const ElementPtr& parent) override;
    ElementPtr newId(const std::string& text) override;
    ElementPtr newId(const std::string& text, const ElementPtr& parent) override;
    ElementPtr newUpdated(const std::string& text) override;
    ElementPtr newUpdated(const std::string& text, const ElementPtr& parent) override;
    WXNSmrPtr<atom::Link> newLink(const ElementPtr& parent) override;
    WXNSmrPtr<atom::Link> newLink(const std::string& href) override;
    WXNSmrPtr<atom::Link> newLink(const std::string& href, const ElementPtr& parent) override;
    WXNSmrPtr<atom::Content> newContent(const ElementPtr& parent) override;
    WXNSmrPtr<atom::Content> newContent(const std::string& type) override;
    WXNSmrPtr<atom::Content> newContent(const std::string& type, const ElementPtr& parent) override;
    ElementPtr newPublished(const std::string& text, const ElementPtr& parent) override;
    WXNSmrPtr<atom::Category> newCategory(const std::string& term, const ElementPtr& parent) override;
    WXNSmrPtr<vsxml::VSCAttribute> newVSCAttribute(const ElementPtr& parent) override;
    WXNSmrPtr<vsxml::VSCAttribute> newVSCAttribute(const std::string& type) override;
    WXNSmrPtr<vsxml::VSCAttribute> newVSCAttribute(const std::string& type, const ElementPtr& parent) override;
    WXNSmrPtr<vsxml::VSCRelationship> newVSCRelationship(const ElementPtr& parent) override;
    WXNSmrPtr<vsxml::VSCRelationship> newVSCRelationship(const std::string& type) override;
    WXNSmrPtr<vsxml::VSCRelationship> newVSCRelationship(const std::string& type, const ElementPtr& parent) override;
    WXNSmrPtr<vsxml::VSCTypeName> newVSCTypeName(const std::string& ns) override;
    WXNSmrPtr<vsxml::VSCTypeName> newVSCTypeName(const std::string& ns, const ElementPtr& parent) override;
    WXNSmrPtr<vsxml::VSCType> newVSCType(const ElementPtr& parent) override;

    WXNSmrPtr<xml::QName> newAtomQName(const std::string& localName) const;
    WXNSmrPtr<xml::QName> newVSCQName(const std::string& localName) const;
    WXNSmrPtr<atom::TextConstruct> newTextconstructAsText(const std::string& localName, const std::string& value);

private:
    FactoryImpl(const FactoryImpl&) = delete;
    FactoryImpl& operator=(const FactoryImpl&) = delete;
};

}  // namespace model
}  // namespace tavra

#endif
