// The keys of every instance name a request hands the handler: one bound
// twice (in any letter case) or one its class declares no property of is
// status 4 naming the key, on the request's target, a method's reference
// parameters and an association's source alike, before any provider is
// asked; names the class does not describe have only their doubles
// refused.
#include <gtest/gtest.h>

#include <functional>

#include "CWexaActualParameter.h"
#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "KeyBindingCheck.h"
#include "LocalAssociatorNamesOperation.h"
#include "OhSingleResultSupport.h"

using namespace ohtest;

namespace {

typedef WXNSmrPtr<IWexaInstanceName> Path;
typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > Keys;

// A name of the class with the keys given, in order, as string values
// (or the references given).
Path named(const char* className, const std::vector<std::pair<const char*, WXNSmrPtr<IWexaValue> > >& keys)
{
    WXNSmrPtr<Keys> list(new Keys());
    for (const auto& key : keys)
        list->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(key.first, key.second, true)));
    return Path(new CWexaInstanceName(WXNString(className), list,
                                      WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", NS))));
}

WXNSmrPtr<IWexaValue> ref(const Path& name)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(name));
}

class KeyBindings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ("", w.failure);
        w.reset();
    }
    void TearDown() override { EXPECT_TRUE(settled(w)); }

    World& w = world();
    ServerLog log;
};

TEST_F(KeyBindings, TheNamesOfEveryRequestAreCheckedBeforeAnyProviderIsAsked)
{
    const WXNSmrPtr<IWexaValue> t1 = textValue("t1");
    const WXNSmrPtr<IWexaValue> t2 = textValue("t2");
    const Path good = path("Oh_Thing", "t1");
    const Path doubled = named("Oh_Thing", {{"Id", t1}, {"Id", t2}});
    const Path doubledInCase = named("Oh_Thing", {{"Id", t1}, {"ID", t2}});
    const Path bogus = named("Oh_Thing", {{"Id", t1}, {"Bogus", t2}});
    const Path bogusLink = named("Oh_Link", {{"Left", ref(good)}, {"Size", t1}});
    const Path innerDouble = named("Oh_Link", {{"Left", ref(doubledInCase)}});
    const Path innerBogus = named("Oh_Link", {{"Right", ref(named("Oh_Other", {{"Id", t1}, {"Nope", t2}}))}});
    // A class registered without its properties: only doubles are known.
    const Path bridged = named("Oh_Bridged", {{"Id", t1}, {"Whatever", t2}});
    const Path bridgedDouble = named("Oh_Bridged", {{"Whatever", t1}, {"WHATEVER", t2}});

    const auto getInstance = [&](const Path& name) {
        WXNSmrPtr<GetInstanceOp> op = makeOp<GetInstanceOp>(text(name->getClassname()).c_str(), "GetInstance");
        op->setName(name);
        bounded([&] { w.handler->handleGetInstance(as<IWexaGetInstanceOperation>(op)); });
        return errorOf(*op);
    };
    const auto deleteInstance = [&](const Path& name) {
        WXNSmrPtr<DeleteInstanceOp> op = makeOp<DeleteInstanceOp>("Oh_Thing", "DeleteInstance");
        op->setInstanceName(name);
        bounded([&] { w.handler->handleDeleteInstance(as<IWexaDeleteInstanceOperation>(op)); });
        return errorOf(*op);
    };
    const auto invoke = [&](const Path& target, const std::vector<WXNSmrPtr<IWexaValue> >& elements) {
        WXNSmrPtr<InvokeMethodOp> op = makeOp<InvokeMethodOp>("Oh_Thing", "Reset");
        op->setInstanceName(target);
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > in(
            new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >());
        in->append(WXNSmrPtr<IWexaActualParameter>(new CWexaActualParameter("Force", textValue("1"))));
        if (elements.size() == 1) {
            in->append(WXNSmrPtr<IWexaActualParameter>(new CWexaActualParameter("TheElement", elements[0])));
        } else if (!elements.empty()) {
            WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > list(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
            for (const WXNSmrPtr<IWexaValue>& e : elements)
                list->append(e);
            in->append(WXNSmrPtr<IWexaActualParameter>(new CWexaActualParameter(
                "Elements",
                WXNSmrPtr<IWexaValue>(new CWexaValue(
                    list, WXNSmrPtr<IWexaType>(new CWexaType("reference", false, true, true, false, false)))))));
        }
        op->setInputParameters(in);
        bounded([&] { w.handler->handleInvokeMethod(as<IWexaInvokeMethodOperation>(op)); });
        return errorOf(*op);
    };
    const auto associatorNames = [&](const Path& source) {
        WXNSmrPtr<qumo::LocalAssociatorNamesOperation> op(new qumo::LocalAssociatorNamesOperation(
            NS, source, token(), 0, "", "", "", ""));
        WXNSmrPtr<IWexaAssociatorNamesOperation> typed;
        ForceCopySmrPtr(typed, op);
        bounded([&] { w.handler->handleAssociatorNames(typed); });
        WXNSmrPtr<IWexaMultiResponseOperation<Path> > stream;
        ForceCopySmrPtr(stream, op);
        drain(stream);
        return errorOf(*op);
    };

    const std::string twice = "4|handleGetInstance|The key 'Id' is given more than once";
    const struct {
        const char* what;
        std::function<std::string()> run;
        std::string error;  // "0": served
    } cases[] = {
        {"a good name", [&] { return getInstance(good); }, "0"},
        {"a key twice", [&] { return getInstance(doubled); }, twice},
        {"a key twice in another case", [&] { return getInstance(doubledInCase); },
         "4|handleGetInstance|The key 'ID' is given more than once"},
        {"a key of no property", [&] { return getInstance(bogus); },
         "4|handleGetInstance|The key 'Bogus' names no property of the class Oh_Thing"},
        {"a property that is no key", [&] { return getInstance(bogusLink); },
         "4|handleGetInstance|The key 'Size' names no property of the class Oh_Link"},
        {"a reference key's own key twice", [&] { return getInstance(innerDouble); },
         "4|handleGetInstance|The key 'ID' is given more than once"},
        {"a reference key's own key of no property", [&] { return getInstance(innerBogus); },
         "4|handleGetInstance|The key 'Nope' names no property of the class Oh_Other"},
        {"a class without its properties", [&] { return getInstance(bridged); },
         "6|OperationHandler|Specified instance not found"},
        {"a class without its properties, a key twice", [&] { return getInstance(bridgedDouble); },
         "4|handleGetInstance|The key 'WHATEVER' is given more than once"},
        {"delete", [&] { return deleteInstance(doubledInCase); },
         "4|handleDeleteInstance|The key 'ID' is given more than once"},
        {"a method's target", [&] { return invoke(bogus, {}); },
         "4|handleInvokeMethod|The key 'Bogus' names no property of the class Oh_Thing"},
        {"a method's reference parameter", [&] { return invoke(good, {ref(doubledInCase)}); },
         "4|handleInvokeMethod|The key 'ID' is given more than once in the parameter TheElement"},
        {"a method's array of references", [&] { return invoke(good, {ref(good), ref(bogus)}); },
         "4|handleInvokeMethod|The key 'Bogus' names no property of the class Oh_Thing in the parameter "
         "Elements"},
        {"an association's source", [&] { return associatorNames(doubled); },
         "4|handleAssociatorNames|The key 'Id' is given more than once"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w.reset();
        w.alpha.instances.push_back(instance("Oh_Thing", "t1"));
        EXPECT_EQ(c.error, c.run());
        // Refused before any provider saw the name.
        if (c.error.compare(0, 2, "4|") == 0) {
            EXPECT_EQ(std::vector<std::string>(), allCalls(w));
        }
    }
}

// The check on its own: class look-ups by namespace, a name's own
// namespace first; a nameless key (a bare KEYVALUE) is not looked up.
TEST(KeyBindingCheck, LooksClassesUpWhereTheNameSays)
{
    std::vector<std::string> asked;
    const KeyBindingCheck::ClassLookup none = [&](const WXNString& ns, const WXNString& cls) {
        asked.push_back(text(ns) + ":" + text(cls));
        return WXNSmrPtr<IWexaClass>();
    };
    WXNSmrPtr<Keys> keys(new Keys());
    keys->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty("", textValue("7"), true)));
    keys->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty("", textValue("8"), true)));
    const CWexaInstanceName bare("X_Thing", keys, WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", "root/own")));
    EXPECT_EQ("", text(KeyBindingCheck::fault(bare, "root/request", none)));
    const CWexaInstanceName local("X_Thing", keys, WXNSmrPtr<IWexaNameSpacePath>());
    EXPECT_EQ("", text(KeyBindingCheck::fault(local, "root/request", none)));
    EXPECT_EQ((std::vector<std::string>{"root/own:X_Thing", "root/request:X_Thing"}), asked);
}

}  // namespace
