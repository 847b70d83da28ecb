#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CWexaBaseObject.h"
#include "CWexaClientIndicationManager.h"
#include "CWexaClientObject.h"
#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaProviderException.h"
#include "IWexaSubscriber.h"
#include "WxnObjectTestSupport.h"

namespace {

WXNSmrPtr<TestPropertyList> listOf(std::initializer_list<WXNSmrPtr<IWexaProperty> > items)
{
    WXNSmrPtr<TestPropertyList> list(new TestPropertyList);
    for (const WXNSmrPtr<IWexaProperty>& p : items)
        list->append(p);
    return list;
}

std::string namesAt(IWexaObject& object)
{
    std::string names;
    for (size_t i = 0; i < object.getNumberOfProperties(); ++i) {
        if (i > 0)
            names += ",";
        names += str(object.getPropertyAt(i)->getName());
    }
    return names;
}

// A disk with keys B and a and the non-key c.
WXNSmrPtr<CWexaBaseObject> disk()
{
    return WXNSmrPtr<CWexaBaseObject>(new CWexaBaseObject(
        WXNString("root/cimv2"), WXNString("CIM_Disk"), WXNString(),
        listOf({textProperty("B", "2", true), textProperty("a", "1", true),
                textProperty("c", "3", false)})));
}

// Refuses to hand out the property at one position.
class FaultyObject : public CWexaBaseObject {
public:
    FaultyObject(WXNSmrPtr<TestPropertyList> list, size_t bad)
        : CWexaBaseObject(WXNString("root/x"), WXNString("Faulty"), WXNString(), list), _bad(bad)
    {
    }
    WXNSmrPtr<IWexaProperty> getPropertyAt(size_t position, bool includeBaseclass) override
    {
        if (position == _bad)
            throw CWexaProviderException("test", "refused", 0);
        return CWexaBaseObject::getPropertyAt(position, includeBaseclass);
    }
    WXNSmrPtr<IWexaProperty> getPropertyByName(const WXNString& name, bool includeBaseclass) override
    {
        if (name == "Bad")
            throw CWexaProviderException("test", "refused", 0);
        return CWexaBaseObject::getPropertyByName(name, includeBaseclass);
    }

private:
    size_t _bad;
};

class NullSubscriber : public IWexaSubscriber {
public:
    bool notify(WXNSmrPtr<IWexaIndication>) override { return true; }
};

}  // namespace

TEST(WxnPropertyStore, FirstNameWinsWithoutCase)
{
    WXNSmrPtr<IWexaProperty> first = textProperty("Name", "first", false);
    CWexaBaseObject object(WXNString("root/x"), WXNString("C"), WXNString(),
                           listOf({first, textProperty("NAME", "second", false),
                                   textProperty("", "nameless", false)}));
    EXPECT_EQ(1u, object.getNumberOfProperties());
    EXPECT_TRUE(object.getPropertyByName("name") == first);
    EXPECT_TRUE(object.getPropertyByName(WXNString()).IsNull());
    EXPECT_TRUE(object.getPropertyByName("missing").IsNull());
    EXPECT_TRUE(object.getPropertyAt(1).IsNull());
}

TEST(WxnPropertyStore, KeyAndNonKeyOfOneName)
{
    WXNSmrPtr<IWexaProperty> key = textProperty("Id", "k", true);
    WXNSmrPtr<IWexaProperty> nonKey = textProperty("id", "n", false);
    CWexaBaseObject object(WXNString("root/x"), WXNString("C"), WXNString(), listOf({nonKey, key}));
    EXPECT_EQ(2u, object.getNumberOfProperties());
    EXPECT_TRUE(object.getPropertyByName("ID") == key);
    EXPECT_TRUE(object.getPropertyAt(0) == nonKey);
    EXPECT_TRUE(object.getPropertyAt(1) == key);
}

TEST(WxnPropertyStore, ListingAndComparator)
{
    CWexaPropertyManager store;
    store.add(textProperty("b", "1", false), CWexaPropertyManager::AttributesIsAny, false);
    store.add(textProperty("K", "1", true), CWexaPropertyManager::AttributesIsNonKey, false);
    store.add(textProperty("A", "1", false), CWexaPropertyManager::AttributesIsAny, true);
    store.add(textProperty("j", "1", true), CWexaPropertyManager::AttributesIsAny, false);
    EXPECT_EQ(3u, store.size());
    WXNSmrPtr<TestPropertyList> all = store.get(CWexaPropertyManager::AttributesIsAny);
    ASSERT_EQ(3u, all->entries());
    EXPECT_EQ("j", str(all->at(0)->getName()));
    EXPECT_EQ("A", str(all->at(1)->getName()));
    EXPECT_EQ("b", str(all->at(2)->getName()));
    EXPECT_EQ(1u, store.get(CWexaPropertyManager::AttributesIsKey)->entries());

    WXNString empty;
    WXNString some = "x";
    CWexaPropertyManager::Less less;
    EXPECT_THROW(less(&empty, &some), CWexaProviderException);
    EXPECT_THROW(less(nullptr, &some), CWexaProviderException);
    WXNString lowerA = "a";
    WXNString upperB = "B";
    EXPECT_TRUE(less(&lowerA, &upperB));
    EXPECT_FALSE(less(&upperB, &lowerA));
}

// Many properties, some from a list and some one at a time: the order of
// addition, the listing by name and every look-up hold past any growth of
// the store, and a later name that differs only in case is refused.
TEST(WxnPropertyStore, ManyPropertiesKeepTheirOrders)
{
    const int count = 40;
    std::vector<WXNSmrPtr<IWexaProperty> > made;
    WXNSmrPtr<TestPropertyList> first(new TestPropertyList);
    for (int i = 0; i < count; ++i) {
        // Names out of order: P17, P34, P11, ...; every fifth one a key.
        const std::string name = "P" + std::to_string((i * 17) % count + 10);
        made.push_back(textProperty(name.c_str(), std::to_string(i).c_str(), i % 5 == 0));
        if (i < count / 2)
            first->append(made.back());
    }
    CWexaBaseObject object(WXNString("root/x"), WXNString("C"), WXNString(), first);
    for (int i = count / 2; i < count; ++i)
        object.addProperty(made[i]);
    object.addProperty(textProperty("p27", "late", false));
    object.addProperty(textProperty("P10", "late key", true));

    ASSERT_EQ(static_cast<size_t>(count), object.getNumberOfProperties());
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(object.getPropertyAt(static_cast<size_t>(i)) == made[i]) << i;
        const std::string lower = "p" + str(made[i]->getName()).substr(1);
        EXPECT_TRUE(object.getPropertyByName(WXNString(lower.c_str())) == made[i]) << lower;
        size_t position = 0;
        EXPECT_TRUE(object.storedPropertyNamed(made[i]->getName(), position) == made[i]) << i;
        EXPECT_EQ(made[i]->isKey() ? 0u : static_cast<size_t>(i), position) << i;
    }
    EXPECT_TRUE(object.getPropertyByName("P50").IsNull());
    EXPECT_TRUE(object.getPropertyByName("P").IsNull());

    // Keys by name, then the others by name.
    std::vector<std::string> keys;
    std::vector<std::string> others;
    for (const auto& p : made)
        (p->isKey() ? keys : others).push_back(str(p->getName()));
    std::sort(keys.begin(), keys.end());
    std::sort(others.begin(), others.end());
    const WXNSmrPtr<IWexaInstanceName> name = object.getInstanceName();
    ASSERT_EQ(keys.size(), name->getNumberOfKeyProperties());
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(keys[i], str(name->getKeyPropertyAt(i)->getName())) << i;
    CWexaPropertyManager store;
    for (const auto& p : made)
        store.add(p, CWexaPropertyManager::AttributesIsNonKey, false);
    const WXNSmrPtr<TestPropertyList> listed = store.get(CWexaPropertyManager::AttributesIsAny);
    ASSERT_EQ(others.size(), listed->entries());
    for (size_t i = 0; i < others.size(); ++i)
        EXPECT_EQ(others[i], str(listed->at(i)->getName())) << i;
}

// A remembered position only saves the search: every answer is the
// look-up by name's, whatever position is given.
TEST(WxnPropertyStore, LookUpFromAPositionAnswersAsByName)
{
    WXNSmrPtr<IWexaProperty> key = textProperty("Id", "k", true);
    WXNSmrPtr<IWexaProperty> shadowed = textProperty("ID", "n", false);
    WXNSmrPtr<IWexaProperty> size = textProperty("Size", "1", false);
    WXNSmrPtr<IWexaProperty> name = textProperty("Name", "x", false);
    CWexaBaseObject object(WXNString("root/x"), WXNString("C"), WXNString(),
                           listOf({shadowed, key, size, name}));
    const struct {
        const char* name;
        size_t position;
        const WXNSmrPtr<IWexaProperty>* expected;  // null: none
        size_t positionAfter;
    } cases[] = {
        {"Size", 2, &size, 2},   // the remembered position
        {"size", 0, &size, 2},   // elsewhere: found and remembered
        {"NAME", 99, &name, 3},  // past the end
        {"id", 0, &key, 0},      // a key shadows the non-key at the position
        {"Missing", 1, nullptr, 1},
        {"", 2, nullptr, 2},
    };
    for (const auto& c : cases) {
        size_t position = c.position;
        const WXNSmrPtr<IWexaProperty>& found =
            object.storedPropertyNamed(c.name[0] == 0 ? WXNString() : WXNString(c.name), position);
        if (c.expected == nullptr)
            EXPECT_TRUE(found.IsNull()) << c.name;
        else
            EXPECT_TRUE(found == *c.expected) << c.name;
        EXPECT_TRUE(found == object.getPropertyByName(c.name[0] == 0 ? WXNString() : WXNString(c.name)))
            << c.name;
        EXPECT_EQ(c.positionAfter, position) << c.name;
    }
}

TEST(WxnBaseObject, BuiltFromNamespaceText)
{
    WXNSmrPtr<CWexaBaseObject> object = disk();
    EXPECT_EQ("B,a,c", namesAt(*object));
    EXPECT_EQ("", str(object->getKey()));
    EXPECT_EQ("CIM_Disk", str(object->getClassName()));
    WXNSmrPtr<IWexaInstanceName> name = object->getInstanceName();
    EXPECT_EQ("cim_disk.a=\"1\",B=\"2\"", str(name->toString()));
    EXPECT_EQ("a", str(name->getKeyPropertyAt(0)->getName()));
    EXPECT_EQ("", str(name->getNameSpacePath()->getHost()));
    EXPECT_EQ("root/cimv2", str(object->getNameSpace()));
    // The instance name holds the stored key objects.
    EXPECT_TRUE(name->getKeyPropertyAt(1) == object->getPropertyByName("b"));
}

TEST(WxnBaseObject, BuiltFromInstanceName)
{
    WXNSmrPtr<IWexaInstanceName> name =
        qumo::CWexaInstanceNameHelper::convert("//h/root/cimv2:CIM_Disk.Id=\"1\"", true);
    name->getKeyPropertyAt(0)->setKey(true);
    WXNSmrPtr<IWexaProperty> listedKey = textProperty("Other", "9", true);
    CWexaBaseObject object(*name, listOf({listedKey, textProperty("Size", "5", false)}));
    EXPECT_EQ("Id,Size", namesAt(object));
    EXPECT_TRUE(object.getPropertyByName("Other").IsNull());
    EXPECT_EQ(str(name->toString()), str(object.getKey()));
    EXPECT_EQ("h", str(object.getInstanceName()->getNameSpacePath()->getHost()));
    EXPECT_TRUE(*object.getInstanceName() == *name);
}

TEST(WxnBaseObject, CopiesOfAnObject)
{
    WXNSmrPtr<CWexaBaseObject> source = disk();

    CWexaBaseObject bare(*source, false);
    EXPECT_EQ(0u, bare.getNumberOfProperties());
    EXPECT_EQ("CIM_Disk", str(bare.getClassName()));
    EXPECT_EQ("root/cimv2", str(bare.getNameSpace()));
    EXPECT_EQ(0u, bare.getInstanceName()->getNumberOfKeyProperties());
    EXPECT_EQ(str(source->getInstanceName()->toString()), str(bare.getKey()));

    CWexaBaseObject full(*source, true);
    EXPECT_EQ("a,B,c", namesAt(full));
    EXPECT_TRUE(full == *source);
    full.getPropertyByName("c")->setValue(textValue("changed"));
    EXPECT_EQ("3", str(source->getPropertyByName("c")->getValue()->getAsString()));
    EXPECT_FALSE(full.getPropertyByName("a") == source->getPropertyByName("a"));
}

TEST(WxnBaseObject, FilteredCopy)
{
    WXNSmrPtr<CWexaBaseObject> source = disk();
    WXNSmrPtr<WXNValSlist<WXNString> > filter(new WXNValSlist<WXNString>);
    filter->append("C");
    filter->append("Unknown");

    ServerLogCapture log;
    CWexaBaseObject onlyC(*source, filter, true);
    EXPECT_EQ("c", namesAt(onlyC));
    EXPECT_EQ(2u, onlyC.getInstanceName()->getNumberOfKeyProperties());
    EXPECT_EQ(str(source->getInstanceName()->toString()),
              str(onlyC.getInstanceName()->toString()));

    CWexaBaseObject withKeys(*source, filter, false);
    EXPECT_EQ("a,B,c", namesAt(withKeys));

    CWexaBaseObject all(*source, WXNSmrPtr<WXNValSlist<WXNString> >(), true);
    EXPECT_EQ("a,B,c", namesAt(all));
    EXPECT_EQ(0u, log.lines.size());
}

TEST(WxnBaseObject, RefusedPropertyIsLoggedAndSkipped)
{
    FaultyObject source(listOf({textProperty("A", "1", false), textProperty("B", "2", false),
                                textProperty("C", "3", false)}),
                        1);
    ServerLogCapture log;
    CWexaBaseObject copy(source, true);
    EXPECT_EQ("A,C", namesAt(copy));
    ASSERT_EQ(1u, log.count("CWexaBaseObject", 1));
    EXPECT_EQ("Unable to get a property for classname Faulty", log.lines[0].text);

    WXNSmrPtr<WXNValSlist<WXNString> > filter(new WXNValSlist<WXNString>);
    filter->append("Bad");
    filter->append("C");
    CWexaBaseObject filtered(source, filter, false);
    EXPECT_EQ("C", namesAt(filtered));
    EXPECT_EQ(2u, log.count("CWexaBaseObject", 1));
}

TEST(WxnBaseObject, AddPropertyAndNamespace)
{
    WXNSmrPtr<CWexaBaseObject> object = disk();
    WXNSmrPtr<IWexaInstanceName> before = object->getInstanceName();
    object->addProperty(textProperty("Z", "26", true));
    object->addProperty(WXNSmrPtr<IWexaProperty>());
    WXNSmrPtr<IWexaInstanceName> after = object->getInstanceName();
    EXPECT_FALSE(before == after);
    EXPECT_EQ(2u, before->getNumberOfKeyProperties());
    EXPECT_EQ(3u, after->getNumberOfKeyProperties());
    EXPECT_EQ("cim_disk.a=\"1\",B=\"2\",Z=\"26\"", str(after->toString()));

    object->addProperty(textProperty("d", "4", false));
    EXPECT_TRUE(object->getInstanceName() == after);
    EXPECT_EQ(5u, object->getNumberOfProperties());

    object->setNameSpace(WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("host9", "a/b")));
    object->setNameSpace(WXNString("root/other"));
    EXPECT_EQ("root/other", str(object->getNameSpace()));
    EXPECT_EQ("host9", str(object->getInstanceName()->getNameSpacePath()->getHost()));
}

// Texts are kept only for a shared object, the first of each form, and
// every change the object sees ends the sharing.
TEST(WxnBaseObject, ASharedObjectKeepsTheFirstTextOfEachFormUntilItChanges)
{
    static const char formA = 0;
    static const char formB = 0;
    const std::function<void(CWexaBaseObject&)> changes[] = {
        [](CWexaBaseObject& o) { o.addProperty(textProperty("d", "4", false)); },
        [](CWexaBaseObject& o) { o.setNameSpace(WXNString("root/other")); },
        [](CWexaBaseObject& o) {
            o.setNameSpace(WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("h", "a/b")));
        },
        [](CWexaBaseObject& o) { o.reserveProperties(8); },
    };
    for (const auto& change : changes) {
        WXNSmrPtr<CWexaBaseObject> object = disk();
        object->keepText(&formA, "before");
        EXPECT_EQ(nullptr, object->keptText(&formA)) << "not shared yet";
        object->markShared();
        EXPECT_EQ(nullptr, object->keptText(&formA));
        object->keepText(&formA, "a1");
        object->keepText(&formA, "a2");
        object->keepText(&formB, "b");
        ASSERT_NE(nullptr, object->keptText(&formA));
        EXPECT_EQ("a1", *object->keptText(&formA));
        ASSERT_NE(nullptr, object->keptText(&formB));
        EXPECT_EQ("b", *object->keptText(&formB));
        change(*object);
        EXPECT_FALSE(object->isShared());
        EXPECT_EQ(nullptr, object->keptText(&formA));
        EXPECT_EQ(nullptr, object->keptText(&formB));
    }
}

TEST(WxnBaseObject, ConcurrentKeepsOfOneFormKeepOneText)
{
    static const char form = 0;
    for (int round = 0; round < 50; ++round) {
        WXNSmrPtr<CWexaBaseObject> object = disk();
        object->markShared();
        std::vector<std::thread> writers;
        for (int t = 0; t < 4; ++t)
            writers.emplace_back([&object, t] { object->keepText(&form, std::string(100, 'a' + t)); });
        for (std::thread& w : writers)
            w.join();
        const std::string* kept = object->keptText(&form);
        ASSERT_NE(nullptr, kept);
        ASSERT_EQ(100u, kept->size());
        EXPECT_EQ(std::string(100, (*kept)[0]), *kept);
    }
}

TEST(WxnClientObject, CopiesAndRegistersWithTheManager)
{
    WXNSmrPtr<CWexaBaseObject> source = disk();
    WXNSmrPtr<CWexaClientObject> copy(new CWexaClientObject(*source, true));
    EXPECT_TRUE(*copy == *source);
    EXPECT_EQ(3u, copy->getNumberOfProperties());
    copy->getPropertyByName("a")->setValue(textValue("other"));
    EXPECT_EQ("1", str(source->getPropertyByName("a")->getValue()->getAsString()));
    EXPECT_TRUE(copy->executeMethod("m", WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > >(),
                                    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > >())
                    .IsNull());

    CWexaClientIndicationManager* manager =
        dynamic_cast<CWexaClientIndicationManager*>(getClientIndicationManager());
    ASSERT_NE(nullptr, manager);
    ASSERT_EQ(manager, getClientIndicationManager());
    WXNSmrPtr<IWexaSubscriber> subscriber(new NullSubscriber);
    WXNSmrPtr<IWexaSubscriptionFilter> noFilter;
    WXNSmrPtr<IWexaInstanceName> name = copy->getInstanceName();

    EXPECT_TRUE(copy->registerObserver(subscriber, IWexaIndication::IndicationChange, noFilter));
    EXPECT_EQ(1u, manager->countSubscriptions(name, subscriber, false));
    EXPECT_EQ(0u, manager->countSubscriptions(name, subscriber, true));
    EXPECT_TRUE(copy->getInstanceName() == name);

    EXPECT_TRUE(copy->deregisterObserver(subscriber, IWexaIndication::IndicationChange, noFilter));
    EXPECT_EQ(0u, manager->countSubscriptions(name, subscriber, false));
    EXPECT_FALSE(copy->deregisterObserver(subscriber, IWexaIndication::IndicationChange, noFilter));

    ServerLogCapture log;
    EXPECT_FALSE(copy->registerObserver(WXNSmrPtr<IWexaSubscriber>(), IWexaIndication::IndicationChange,
                                        noFilter));
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ("NULL Callback interface.", log.lines[0].text);
}
