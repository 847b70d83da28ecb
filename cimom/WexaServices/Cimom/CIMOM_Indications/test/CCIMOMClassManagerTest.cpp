// The legacy class tree: built from the repository's classes of the
// legacy namespace under the catch-all class, looked up by name, notified
// up the ancestors, cleared of a subscriber, and dumped as HTML.
#include <gtest/gtest.h>

#include <sstream>

#include "CCIMOMCreationIndicationFilter.h"
#include "CCIMOMDestructionIndicationFilter.h"
#include "CCIMOMEnterAssociationIndicationFilter.h"
#include "CIMUtil.h"
#include "LegacyTestSupport.h"

using namespace legacytest;

namespace {

typedef WXNSmrPtr<CCIMOMIndicationFilter> Filter;
typedef std::vector<std::string> Got;

Filter creation()
{
    return Filter(new CCIMOMCreationIndicationFilter());
}

const WXNSmrPtr<IWexaValue> CLASS_LEVEL;

// Routes the indication as the indication manager does: from the node of
// its class, under the write lock.
void route(const char* className, const WXNSmrPtr<IWexaIndication>& indication)
{
    tree().lockForWrite();
    node(className)->notify(indication);
    tree().unLockForWrite();
}

// Takes the subscriber out of the whole tree; the filters it left.
WXNSmrPtr<CCIMOMDeletedFilterRecord::List> removeEverywhere(const WXNSmrPtr<CSubscriber>& s)
{
    WXNSmrPtr<CCIMOMDeletedFilterRecord::List> deleted(new CCIMOMDeletedFilterRecord::List());
    tree().lockForWrite();
    node("WexaCimom_CatchAll")->removeSubscriber(*s->getSubscriberID(), deleted);
    tree().unLockForWrite();
    return deleted;
}

std::string dumped()
{
    std::ostringstream out;
    tree().dump(out);
    return out.str();
}

std::string parentOf(const char* name)
{
    WXNSmrPtr<CCIMOMClass> base = node(name)->getBaseClass();
    return base.IsNull() ? std::string("-") : std::string(base->getClassName().data());
}

}  // namespace

TEST(LegacyClassTree, EveryClassOfTheNamespaceHangsUnderTheCatchAllClass)
{
    CCIMOMClassManager& manager = tree();
    EXPECT_EQ(&manager, CCIMOMClassManager::getInstance());
    const struct {
        const char* name;
        const char* parent;
    } cases[] = {{"WexaCimom_CatchAll", "-"},      {"Vx_Element", "WexaCimom_CatchAll"},
                 {"Vx_Disk", "Vx_Element"},        {"Vx_SsdDisk", "Vx_Disk"},
                 {"Vx_Volume", "Vx_Element"},      {"Vx_Port", "WexaCimom_CatchAll"},
                 {"Vx_Link", "WexaCimom_CatchAll"}};
    for (const auto& c : cases) {
        ASSERT_FALSE(node(c.name).IsNull()) << c.name;
        EXPECT_STREQ(c.name, node(c.name)->getClassName().data());
        EXPECT_EQ(c.parent, parentOf(c.name)) << c.name;
    }
    // Each class once among its parent's children, in repository order.
    WXNSmrPtr<CCIMOMClass::ClassList> roots = node("WexaCimom_CatchAll")->getChildClasses();
    ASSERT_EQ(3u, roots->entries());
    EXPECT_STREQ("Vx_Element", roots->at(0)->getClassName().data());
    EXPECT_STREQ("Vx_Port", roots->at(1)->getClassName().data());
    EXPECT_STREQ("Vx_Link", roots->at(2)->getClassName().data());
    EXPECT_EQ(2u, node("Vx_Element")->getChildClasses()->entries());
    EXPECT_TRUE(node("Vx_Port")->getChildClasses().IsNull());
}

TEST(LegacyClassTree, LookupIgnoresCaseAndIsAComparesExactly)
{
    EXPECT_EQ(node("Vx_Disk").Get(), tree().lookup(WXNString("VX_DISK")).Get());
    EXPECT_TRUE(tree().lookup(WXNString("Vx_Unknown")).IsNull());
    EXPECT_EQ(node("Vx_Disk").Get(), tree().lookup(ref(path("vx_disk", "d1"))).Get());
    EXPECT_EQ(node("Vx_Port").Get(), tree().lookup(text("vx_port")).Get());
    EXPECT_TRUE(tree().lookup(ref(path("Vx_Unknown", "u1"))).IsNull());
    EXPECT_THROW(tree().lookup(WXNSmrPtr<IWexaValue>()), WexaBaseException);

    const struct {
        const char* node;
        const char* name;
        bool isA;
    } cases[] = {{"Vx_Element", "Vx_SsdDisk", true},  {"Vx_Element", "Vx_Element", true},
                 {"Vx_Disk", "Vx_Element", false},    {"Vx_Element", "Vx_Port", false},
                 {"Vx_Element", "vx_ssddisk", false}, {"WexaCimom_CatchAll", "Vx_Link", true}};
    for (const auto& c : cases)
        EXPECT_EQ(c.isA, node(c.node)->isA(WXNString(c.name))) << c.node << " " << c.name;
    EXPECT_TRUE(node("Vx_Disk")->isA(node("Vx_SsdDisk")));
}

TEST(LegacyClassTree, AnIndicationReachesItsClassAndEveryAncestor)
{
    const char* levels[] = {"Vx_SsdDisk",         "Vx_Disk",   "Vx_Element",
                            "WexaCimom_CatchAll", "Vx_Volume", "Vx_Port"};
    std::vector<WXNSmrPtr<CSubscriber> > subscribers;
    tree().lockForWrite();
    for (const char* level : levels) {
        subscribers.push_back(subscriber(level));
        node(level)->subscribe(creation(), subscribers.back(), CLASS_LEVEL);
    }
    tree().unLockForWrite();

    route("Vx_SsdDisk",
          indication(IWexaIndication::IndicationCreation, instance("Vx_SsdDisk", "s1")));
    for (size_t i = 0; i < subscribers.size(); ++i)
        EXPECT_EQ(i < 4 ? Got({"8:Vx_SsdDisk"}) : Got(), drained(subscribers[i])) << levels[i];

    for (auto& s : subscribers)
        EXPECT_EQ(1u, removeEverywhere(s)->entries());
    route("Vx_SsdDisk",
          indication(IWexaIndication::IndicationCreation, instance("Vx_SsdDisk", "s2")));
    for (auto& s : subscribers)
        EXPECT_EQ(Got(), drained(s));
}

TEST(LegacyClassTree, OnlyTheCatchAllClassLooksUpBothEndsOfAnAssociation)
{
    WXNSmrPtr<CSubscriber> s = subscriber("assoc-ends");
    tree().lockForWrite();
    // Instance subscriptions on both ends, kept in the catch-all class's
    // table, and one on the disk in its own class's table.
    node("WexaCimom_CatchAll")->subscribe(creation(), s, ref(path("Vx_Disk", "d1")));
    node("WexaCimom_CatchAll")->subscribe(creation(), s, ref(path("Vx_Port", "p1")));
    node("Vx_Disk")->subscribe(creation(), s, ref(path("Vx_Disk", "d1")));
    tree().unLockForWrite();

    route("Vx_Link",
          indication(IWexaIndication::IndicationCreation,
                     association("Vx_Link", path("Vx_Disk", "d1"), path("Vx_Port", "p1"))));
    EXPECT_EQ(Got({"8:Vx_Link", "8:Vx_Link"}), drained(s));

    WXNSmrPtr<CCIMOMDeletedFilterRecord::List> deleted = removeEverywhere(s);
    ASSERT_EQ(3u, deleted->entries());
    for (size_t i = 0; i < deleted->entries(); ++i)
        EXPECT_FALSE(deleted->at(i)->getInstanceName().IsNull());
}

TEST(LegacyClassTree, DumpWritesEveryClassAndEscapesEveryValue)
{
    const std::string empty = dumped();
    EXPECT_EQ(0u, empty.find("<TABLE BORDER><TR><TH>Relationship Subscriptions</TH></TR>"));
    EXPECT_EQ(empty.size() - 8, empty.rfind("</TABLE>"));
    for (const char* name : {"WexaCimom_CatchAll", "Vx_Element", "Vx_Disk", "Vx_SsdDisk",
                             "Vx_Volume", "Vx_Port", "Vx_Link"})
        EXPECT_NE(std::string::npos, empty.find(std::string("<TR><TD>Class ") + name + "</TD>"))
            << name;
    EXPECT_EQ(std::string::npos, empty.find("Subscription Type"));

    WXNSmrPtr<CSubscriber> odd = subscriber("h<&\">", 42);
    // Long enough for three blanks: at 0, 50 and 100.
    const std::string longName(110, 'x');
    WXNSmrPtr<IWexaInstanceName> longPath = path("Vx_Port", longName.c_str());
    const WXNString portKey = path("Vx_Port", "p1")->toKeyString();
    tree().lockForWrite();
    node("Vx_Port")->subscribe(creation(), odd, CLASS_LEVEL);
    node("Vx_Port")->subscribe(creation(), odd, CLASS_LEVEL);
    node("Vx_Port")->subscribe(creation(), odd, ref(longPath));
    node("Vx_Link")->subscribe(Filter(new CCIMOMEnterAssociationIndicationFilter(
                                   node("Vx_Element"), "", node("Vx_Port"), portKey)),
                               odd, CLASS_LEVEL);
    tree().unLockForWrite();
    const std::string page = dumped();
    removeEverywhere(odd);

    const std::string subscriberRows =
        "<TR></TR><TR><TH>Subscriber</TH><TH>Reference Count</TH></TR>"
        "<TR><TD>h&lt;&amp;&quot;&gt;:5990 (42) </TD><TD>Ref Count: 2<BR></TD></TR>"
        "</TR><TR></TR><TR></TR><TR></TR>";
    EXPECT_NE(std::string::npos,
              page.find("<TR><TD>Class Vx_Port</TD>"
                        "<TR><TH>Subscription Type</TH></TR><TD>Create </TD><TR></TR>" +
                        subscriberRows +
                        "<TR><TD><B>InstanceName : </B></TD></TR><TR></TR><TR></TR>"))
        << page;

    std::string wrapped;
    const std::string raw = longPath->toString().data();
    ASSERT_GT(raw.size(), 100u);
    for (size_t i = 0; i < raw.size(); ++i) {
        if (i % 50 == 0)
            wrapped += ' ';
        wrapped += raw[i] == '"' ? std::string("&quot;") : std::string(1, raw[i]);
    }
    EXPECT_NE(std::string::npos,
              page.find("<TR><TD><B>InstanceName : </B>" + wrapped + "</TD></TR>"));

    const std::string key = CIMUtil::xmlEncode(portKey).data();
    EXPECT_NE(std::string::npos, page.find("<TD>Enter Assoc </TD>"));
    EXPECT_NE(std::string::npos, page.find("<TR><TD><B>InstanceName Left : </B>Vx_Element</TD></TR>"
                                           "<TR><TD><B>InstanceName Right : </B>Vx_Port " +
                                           key +
                                           "</TD></TR>"
                                           "<TR></TR><TR></TR>"))
        << page;
    EXPECT_EQ(std::string::npos, page.find("h<&"));
    EXPECT_EQ(empty, dumped());
}
