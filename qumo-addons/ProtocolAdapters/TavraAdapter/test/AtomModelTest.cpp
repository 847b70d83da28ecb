// The request model: what the model factory makes and where it attaches it,
// the Atom objects' element tree beside their members, and the vs-xml type
// objects.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Constants.h"
#include "FactoryImpl.h"
#include "Feed.h"
#include "PersonImpl.h"
#include "VSCType.h"
#include "WexaBaseException.h"

namespace {

using tavra::atom::Constants;
using tavra::atom::TextConstruct;
typedef WXNSmrPtr<tavra::xml::Element> ElementPtr;

std::vector<std::string> childNames(const ElementPtr& element) {
    std::vector<std::string> names;
    for (const ElementPtr& child : element->getChilds())
        names.push_back(child->getQName()->getQualifiedName());
    return names;
}

void expectName(const ElementPtr& element, const std::string& uri, const std::string& prefix,
                const std::string& local) {
    ASSERT_FALSE(element.IsNull());
    ASSERT_FALSE(element->getQName().IsNull());
    EXPECT_EQ(uri, element->getQName()->getNamespaceUri());
    EXPECT_EQ(prefix, element->getQName()->getPrefix());
    EXPECT_EQ(local, element->getQName()->getLocalName());
}

class AtomModel : public ::testing::Test {
protected:
    tavra::model::FactoryImpl factory;
    tavra::Factory& f = factory;
    ElementPtr parent = f.newElement();
};

// Every operation with a parent: the element it makes, and where it hangs.
TEST_F(AtomModel, EveryParentOperationMakesItsElementAndAttachesItLast) {
    struct Case {
        const char* what;
        std::function<ElementPtr(tavra::Factory&, const ElementPtr&)> make;
        bool vsc;
        const char* local;
    };
    const std::string atomUri = Constants::ATOM_URI;
    const Case cases[] = {
        {"newEntry", [](tavra::Factory& f, const ElementPtr& p) { return f.newEntry(p)->getElement(); }, false,
         "entry"},
        {"newTitle", [](tavra::Factory& f, const ElementPtr& p) { return f.newTitle("t", p)->getElement(); }, false,
         "title"},
        {"newSummary", [](tavra::Factory& f, const ElementPtr& p) { return f.newSummary("s", p)->getElement(); }, false,
         "summary"},
        {"newAuthor", [](tavra::Factory& f, const ElementPtr& p) { return f.newAuthor(p)->getElement(); }, false,
         "author"},
        {"newAuthor name",
         [](tavra::Factory& f, const ElementPtr& p) { return f.newAuthor(std::string("n"), p)->getElement(); }, false,
         "author"},
        {"newId", [](tavra::Factory& f, const ElementPtr& p) { return f.newId("i", p); }, false, "id"},
        {"newUpdated", [](tavra::Factory& f, const ElementPtr& p) { return f.newUpdated("u", p); }, false, "updated"},
        {"newPublished", [](tavra::Factory& f, const ElementPtr& p) { return f.newPublished("p", p); }, false,
         "published"},
        {"newLink", [](tavra::Factory& f, const ElementPtr& p) { return f.newLink(p)->getElement(); }, false, "link"},
        {"newLink href",
         [](tavra::Factory& f, const ElementPtr& p) { return f.newLink(std::string("h"), p)->getElement(); }, false,
         "link"},
        {"newContent", [](tavra::Factory& f, const ElementPtr& p) { return f.newContent(p)->getElement(); }, false,
         "content"},
        {"newContent type",
         [](tavra::Factory& f, const ElementPtr& p) { return f.newContent(std::string("xml"), p)->getElement(); },
         false, "content"},
        {"newCategory", [](tavra::Factory& f, const ElementPtr& p) { return f.newCategory("c", p)->getElement(); },
         false, "category"},
        {"newVSCAttribute", [](tavra::Factory& f, const ElementPtr& p) { return f.newVSCAttribute(p)->getElement(); },
         true, "attribute"},
        {"newVSCAttribute type",
         [](tavra::Factory& f, const ElementPtr& p) { return f.newVSCAttribute(std::string("t"), p)->getElement(); },
         true, "attribute"},
        {"newVSCRelationship",
         [](tavra::Factory& f, const ElementPtr& p) { return f.newVSCRelationship(p)->getElement(); }, true,
         "relationship"},
        {"newVSCRelationship type",
         [](tavra::Factory& f, const ElementPtr& p) { return f.newVSCRelationship(std::string("t"), p)->getElement(); },
         true, "relationship"},
        {"newVSCTypeName",
         [](tavra::Factory& f, const ElementPtr& p) { return f.newVSCTypeName("ns", p)->getElement(); }, true,
         "typeName"},
        {"newVSCType", [](tavra::Factory& f, const ElementPtr& p) { return f.newVSCType(p)->getElement(); }, true,
         "Type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ElementPtr host = f.newElement();
        host->addChild(f.newElement());  // an earlier child stays first
        const ElementPtr made = c.make(f, host);
        expectName(made, c.vsc ? Constants::VSC_URI : atomUri, c.vsc ? "vsc" : "atom", c.local);
        EXPECT_EQ(host.Get(), made->getParent());
        ASSERT_EQ(2u, host->getChilds().size());
        EXPECT_EQ(made.Get(), host->getChilds().back().Get());
        EXPECT_TRUE(made->getChilds().empty());
        EXPECT_TRUE(made->getAttributes().empty());
    }
}

// The value each creating operation hands to the new object's setter.
TEST_F(AtomModel, CreatingOperationsSetTheirValues) {
    EXPECT_EQ("i", f.newId("i", parent)->getText());
    EXPECT_EQ("u", f.newUpdated("u")->getText());
    EXPECT_EQ("p", f.newPublished("p", parent)->getText());
    WXNSmrPtr<TextConstruct> title = f.newTitle("T");
    EXPECT_EQ(TextConstruct::TEXT, title->getType());
    EXPECT_EQ("T", title->getValue());
    EXPECT_EQ(nullptr, title->getElement()->getParent());
    EXPECT_EQ("", title->getElement()->getText());  // the value lives in the member only
    EXPECT_EQ(TextConstruct::TEXT, f.newSummary("S", parent)->getType());
    EXPECT_EQ("S", f.newSummary("S", parent)->getValue());
    EXPECT_EQ("Ann", f.newAuthor(std::string("Ann"))->getName());
    EXPECT_EQ("Bob", f.newAuthor(std::string("Bob"), parent)->getName());
    EXPECT_EQ("h", f.newLink(std::string("h"))->getHRef());
    EXPECT_EQ("h2", f.newLink(std::string("h2"), parent)->getHRef());
    EXPECT_EQ("xml", f.newContent(std::string("xml"))->getType());
    EXPECT_EQ("term", f.newCategory("term", parent)->getTerm());
    EXPECT_EQ("", f.newVSCTypeName("ns")->getName());  // the namespace is not the name
    WXNSmrPtr<TextConstruct> html = f.newTextConstruct(factory.newAtomQName("rights"), TextConstruct::HTML);
    EXPECT_EQ(TextConstruct::HTML, html->getType());
    expectName(html->getElement(), Constants::ATOM_URI, "atom", "rights");
    expectName(f.newElement(factory.newVSCQName("x")), Constants::VSC_URI, "vsc", "x");
}

// A factory that overrides the detached forms: the attaching forms must use
// them, so that a derived factory decides what is made.
class TracingFactory : public tavra::model::FactoryImpl {
public:
    using FactoryImpl::newId;
    using FactoryImpl::newLink;
    using FactoryImpl::newTitle;
    using FactoryImpl::newVSCTypeName;
    std::vector<std::string> calls;

    WXNSmrPtr<TextConstruct> newTitle(const std::string& text) override {
        calls.push_back("newTitle");
        return FactoryImpl::newTitle("traced " + text);
    }
    ElementPtr newId(const std::string& text) override {
        calls.push_back("newId");
        return FactoryImpl::newId(text);
    }
    WXNSmrPtr<tavra::atom::Link> newLink(const ElementPtr& parent) override {
        calls.push_back("newLink(parent)");
        return FactoryImpl::newLink(parent);
    }
    WXNSmrPtr<tavra::vsxml::VSCTypeName> newVSCTypeName(const std::string& ns) override {
        calls.push_back("newVSCTypeName");
        return FactoryImpl::newVSCTypeName(ns);
    }
};

TEST_F(AtomModel, AttachingFormsGoThroughTheInterface) {
    TracingFactory tracing;
    tavra::Factory& t = tracing;
    ElementPtr host = t.newElement();
    EXPECT_EQ("traced x", t.newTitle("x", host)->getValue());
    t.newId("i", host);
    EXPECT_EQ("h", t.newLink(std::string("h"), host)->getHRef());
    t.newVSCTypeName("ns", host);
    EXPECT_EQ((std::vector<std::string>{"newTitle", "newId", "newLink(parent)", "newVSCTypeName"}), tracing.calls);
    EXPECT_EQ(4u, host->getChilds().size());
}

TEST_F(AtomModel, UnnamedElementPrintsOnlyItsContent) {
    ElementPtr root = f.newElement();
    EXPECT_TRUE(root->getQName().IsNull());
    std::ostringstream out;
    EXPECT_EQ(0u, root->printXML(out));
    EXPECT_EQ("", out.str());
    f.newId("x", root);
    std::ostringstream withChild;
    root->printXML(withChild);
    EXPECT_EQ("<atom:id>x</atom:id>", withChild.str());
}

TEST_F(AtomModel, NewFeedIgnoresTheElementArgument) {
    WXNSmrPtr<tavra::atom::Feed> feed = f.newFeed(parent);
    expectName(feed->getElement(), Constants::ATOM_URI, "atom", "feed");
    EXPECT_NE(parent.Get(), feed->getElement().Get());
    EXPECT_EQ(nullptr, feed->getElement()->getParent());
    EXPECT_TRUE(parent->getChilds().empty());
}

TEST_F(AtomModel, TheModelNeverDeduplicates) {
    WXNSmrPtr<tavra::atom::Link> first = f.newLink(parent);
    WXNSmrPtr<tavra::atom::Link> second = f.newLink(parent);
    const std::list<ElementPtr> children = parent->getChilds();
    ASSERT_EQ(2u, children.size());
    EXPECT_EQ(first->getElement().Get(), children.front().Get());
    EXPECT_EQ(second->getElement().Get(), children.back().Get());
}

TEST_F(AtomModel, FeedKeepsItsChildrenInCallOrder) {
    WXNSmrPtr<tavra::atom::Feed> feed = f.newFeed();
    EXPECT_TRUE(feed->getElement()->getChilds().empty());
    EXPECT_TRUE(feed->getAuthors().empty());
    EXPECT_TRUE(feed->getEntries().empty());
    EXPECT_TRUE(feed->getFirstEntry().IsNull());

    WXNSmrPtr<tavra::atom::Entry> one = feed->addEntry();
    WXNSmrPtr<tavra::atom::Entry> two = feed->addEntry();
    EXPECT_EQ(one.Get(), feed->getFirstEntry().Get());
    ASSERT_EQ(2u, feed->getEntries().size());
    EXPECT_EQ(two.Get(), feed->getEntries().back().Get());

    feed->setId("a").setTitle("t").setId("b");
    EXPECT_EQ(&*feed, &feed->addAuthor("Ann"));
    feed->addAuthor()->setName("Bob");
    feed->setUpdated("2026-01-01T00:00:00Z");
    feed->addLink();
    EXPECT_EQ((std::vector<std::string>{"atom:entry", "atom:entry", "atom:id", "atom:title", "atom:id", "atom:author",
                                        "atom:author", "atom:updated", "atom:link"}),
              childNames(feed->getElement()));
    std::vector<std::string> texts;
    for (const ElementPtr& child : feed->getElement()->getChilds())
        texts.push_back(child->getText());
    EXPECT_EQ("a", texts[2]);
    EXPECT_EQ("", texts[3]);  // a title's text stays in its member
    EXPECT_EQ("b", texts[4]);
    ASSERT_EQ(2u, feed->getAuthors().size());
    EXPECT_EQ("Ann", feed->getAuthors().front()->getName());
    EXPECT_EQ("Bob", feed->getAuthors().back()->getName());
}

TEST_F(AtomModel, EntryReadsBackWhatWasSet) {
    WXNSmrPtr<tavra::atom::Entry> entry = f.newFeed()->addEntry();
    try {
        entry->getTitle();
        FAIL() << "no title yet";
    } catch (const WexaBaseException& e) {
        EXPECT_EQ(std::string("operator->() : Attempt to dereference a NULL pointer"), e.getMessage().data());
    }
    EXPECT_THROW(entry->getPublished(), WexaBaseException);
    EXPECT_TRUE(entry->getContent().IsNull());
    EXPECT_TRUE(entry->getCategory().IsNull());

    entry->setTitle("x");
    EXPECT_EQ("x", entry->getTitle());
    entry->setPublished("2026-02-03T04:05:06Z");
    EXPECT_EQ("2026-02-03T04:05:06Z", entry->getPublished());
    entry->setId("i").setUpdated("u");
    entry->setSummary("s");
    entry->addAuthor();
    entry->addLink();
    EXPECT_EQ((std::vector<std::string>{"atom:title", "atom:published", "atom:id", "atom:updated", "atom:summary",
                                        "atom:author", "atom:link"}),
              childNames(entry->getElement()));
    const std::list<ElementPtr> children = entry->getElement()->getChilds();
    EXPECT_EQ("", children.front()->getText());  // the title's text stays in its member
    EXPECT_EQ("2026-02-03T04:05:06Z", (*++children.begin())->getText());

    // Content and category are attached by the factory, then only stored.
    WXNSmrPtr<tavra::atom::Content> content = f.newContent(entry->getElement());
    const std::size_t before = entry->getElement()->getChilds().size();
    entry->setContent(content);
    entry->setCategory(f.newCategory("t", entry->getElement()));
    EXPECT_EQ(content.Get(), entry->getContent().Get());
    EXPECT_EQ("t", entry->getCategory()->getTerm());
    EXPECT_EQ(before + 1, entry->getElement()->getChilds().size());
}

TEST_F(AtomModel, ValueSettersLeaveTheElementAlone) {
    WXNSmrPtr<tavra::atom::Person> person = f.newAuthor(parent);
    EXPECT_EQ("", person->getName());
    EXPECT_EQ("", person->getEmail());
    EXPECT_EQ("", person->getUri());
    person->setName("n");
    person->setEmail("e");
    person->setUri("u");
    EXPECT_EQ("n", person->getName());
    EXPECT_EQ("e", person->getEmail());
    EXPECT_EQ("u", person->getUri());
    EXPECT_TRUE(person->getElement()->getChilds().empty());

    WXNSmrPtr<tavra::atom::Link> link = f.newLink(parent);
    link->setHRef("h");
    link->setRel("r");
    link->setType("t");
    EXPECT_TRUE(link->getTitle().IsNull());
    link->setTitle("first");
    link->setTitle("second");
    EXPECT_EQ("h", link->getHRef());
    EXPECT_EQ("r", link->getRel());
    EXPECT_EQ("t", link->getType());
    EXPECT_EQ(TextConstruct::TEXT, link->getTitle()->getType());
    EXPECT_EQ("second", link->getTitle()->getValue());
    EXPECT_TRUE(link->getElement()->getAttributes().empty());
    EXPECT_TRUE(link->getElement()->getChilds().empty());

    WXNSmrPtr<tavra::atom::Content> content = f.newContent(parent);
    EXPECT_TRUE(content->getVSCType().IsNull());
    content->setSrc("s");
    content->setType("application/xml");
    EXPECT_EQ("s", content->getSrc());
    EXPECT_EQ("application/xml", content->getType());

    WXNSmrPtr<tavra::atom::Category> category = f.newCategory("t", parent);
    category->setScheme("sc");
    category->setLabel("l");
    EXPECT_EQ("sc", category->getScheme());
    EXPECT_EQ("l", category->getLabel());
    EXPECT_TRUE(category->getElement()->getAttributes().empty());
}

TEST_F(AtomModel, SetElementRedirectsLaterChildren) {
    WXNSmrPtr<tavra::atom::Feed> feed = f.newFeed();
    ElementPtr old = feed->getElement();
    feed->setId("a");
    ElementPtr other = f.newElement();
    feed->setElement(other);
    feed->setId("b");
    EXPECT_EQ(1u, old->getChilds().size());
    EXPECT_EQ(1u, other->getChilds().size());
    EXPECT_EQ(&f, &feed->getFactory());
}

TEST_F(AtomModel, ToPersonPtrSharesTheCount) {
    EXPECT_TRUE(tavra::atom::PersonImpl::toPersonPtr(WXNSmrPtr<tavra::atom::PersonImpl>()).IsNull());
    WXNSmrPtr<tavra::atom::Person> shared;
    {
        WXNSmrPtr<tavra::atom::PersonImpl> impl(new tavra::atom::PersonImpl(f, "contributor"));
        impl->setName("kept");
        shared = tavra::atom::PersonImpl::toPersonPtr(impl);
        EXPECT_EQ(static_cast<tavra::atom::Person*>(impl.Get()), shared.Get());
    }
    EXPECT_EQ("kept", shared->getName());  // ASan would flag a freed person
    expectName(shared->getElement(), Constants::ATOM_URI, "atom", "contributor");
}

TEST_F(AtomModel, VscTypeCollectsItsChildrenInCallOrder) {
    WXNSmrPtr<tavra::vsxml::VSCType> type = f.newVSCType(parent);
    expectName(type->getElement(), Constants::VSC_URI, "vsc", "Type");
    EXPECT_TRUE(type->getElement()->getChilds().empty());
    EXPECT_TRUE(type->getTypeName().IsNull());
    EXPECT_TRUE(type->getAttributes().empty());
    EXPECT_TRUE(type->getRelationships().empty());

    WXNSmrPtr<tavra::vsxml::VSCAttribute> a1 = type->addAttribute();
    WXNSmrPtr<tavra::vsxml::VSCAttribute> a2 = type->addAttribute();
    WXNSmrPtr<tavra::vsxml::VSCRelationship> r = type->addRelationship();
    EXPECT_EQ((std::vector<std::string>{"vsc:attribute", "vsc:attribute", "vsc:relationship"}),
              childNames(type->getElement()));
    ASSERT_EQ(2u, type->getAttributes().size());
    EXPECT_EQ(a1.Get(), type->getAttributes().front().Get());
    EXPECT_EQ(a2.Get(), type->getAttributes().back().Get());
    ASSERT_EQ(1u, type->getRelationships().size());
    EXPECT_EQ(r.Get(), type->getRelationships().front().Get());

    a1->setName("Name");
    a1->setType("string");
    r->setName("rel");
    r->setType("t");
    r->setRelType("rt");
    r->setDescription("d");
    for (const ElementPtr& e : {a1->getElement(), r->getElement()}) {
        EXPECT_TRUE(e->getAttributes().empty());
        EXPECT_EQ("", e->getText());
    }

    WXNSmrPtr<tavra::vsxml::VSCTypeName> name = f.newVSCTypeName("root/cimv2", type->getElement());
    EXPECT_EQ("", name->getName());
    name->setName("CIM_Foo");
    name->setNamespace("other");
    EXPECT_EQ("CIM_Foo", name->getName());
    type->setTypeName(name);
    const std::size_t children = type->getElement()->getChilds().size();
    type->setTypeName(f.newVSCTypeName("ns2"));
    EXPECT_EQ(children, type->getElement()->getChilds().size());
    EXPECT_NE(name.Get(), type->getTypeName().Get());
}

}  // namespace
