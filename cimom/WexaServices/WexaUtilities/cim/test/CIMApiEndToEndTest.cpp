// The client against the real program qumo with the CIM-XML adapter and its
// test provider: every intrinsic operation and a method call over the
// network road, a provider failure arriving as CWXNCIMException with the
// provider's status; then the same calls on the in-process road, once this
// process has its own provider manager over the same provider, give the
// same answers (the provider's own exception arriving unchanged); and the
// writing operations work in process.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "CIMApiServerSupport.h"
#include "CIMApiTestSupport.h"
#include "CWXNCIMException.h"
#include "CWexaActualParameter.h"
#include "CWexaInstanceName.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaProviderException.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaType.h"

namespace {

using cimapitest::RecordingApi;
using cimapitest::str;

typedef WXNSmrPtr<WXNValSlist<WXNString> > Names;
typedef CIMApi::ParameterList Parameters;

const char* const NS = "root/cxtest";

WXNSmrPtr<IWexaInstanceName> nameOf(const char* className, const char* id)
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > keys(
        new WXNValSlist<WXNSmrPtr<IWexaProperty> >);
    keys->append(WXNSmrPtr<IWexaProperty>(
        new CWexaProperty("Id", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(id))), true)));
    return WXNSmrPtr<IWexaInstanceName>(
        new CWexaInstanceName(className, keys, WXNSmrPtr<IWexaNameSpacePath>()));
}

WXNSmrPtr<IWexaObject> gadget(const char* id, const char* kind)
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > properties(
        new WXNValSlist<WXNSmrPtr<IWexaProperty> >);
    properties->append(WXNSmrPtr<IWexaProperty>(
        new CWexaProperty("Id", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(id))), true)));
    properties->append(WXNSmrPtr<IWexaProperty>(
        new CWexaProperty("Kind", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(kind))), false)));
    return WXNSmrPtr<IWexaObject>(new CWexaObject(NS, "CX_Gadget", "", properties));
}

Names names(std::initializer_list<const char*> list)
{
    Names n(new WXNValSlist<WXNString>);
    for (const char* s : list)
        n->append(WXNString(s));
    return n;
}

// A reference is compared by its class and keys: the roads may differ in
// the host and namespace they give it.
std::string render(const WXNSmrPtr<IWexaValue>& value)
{
    if (value.IsNull())
        return "null";
    WXNSmrPtr<IWexaType> type = value->getType();
    if (!type.IsNull() && type->isReference() && !value->getReference().IsNull()) {
        WXNSmrPtr<IWexaInstanceName> name = value->getReference();
        std::string text = str(name->getClassname());
        for (size_t i = 0; i < name->getNumberOfKeyProperties(); ++i)
            text += "." + str(name->getKeyPropertyAt(i)->getName()) + "=" +
                    render(name->getKeyPropertyAt(i)->getValue());
        return text;
    }
    return str(value->getAsString());
}

// Class and properties in name order.
std::string render(const WXNSmrPtr<IWexaObject>& object)
{
    if (object.IsNull())
        return "null";
    std::vector<std::string> properties;
    for (size_t i = 0; i < object->getNumberOfProperties(true); ++i) {
        WXNSmrPtr<IWexaProperty> p = object->getPropertyAt(i, true);
        if (!p.IsNull())
            properties.push_back(str(p->getName()) + "=" + render(p->getValue()));
    }
    std::sort(properties.begin(), properties.end());
    std::string text = str(object->getClassName()) + "{";
    for (const std::string& p : properties)
        text += p + ";";
    return text + "}";
}

// The roads list in different orders.
std::string render(const CIMApi::ObjectList& list)
{
    if (list.IsNull())
        return "null list";
    std::vector<std::string> items;
    WXNValSlistIterator<WXNSmrPtr<IWexaObject> > it(*list);
    while (it())
        items.push_back(render(it.key()));
    std::sort(items.begin(), items.end());
    std::string text = std::to_string(items.size()) + " objects\n";
    for (const std::string& item : items)
        text += item + "\n";
    return text;
}

Parameters oneParameter(const char* name, unsigned int value)
{
    Parameters in(new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >);
    in->append(WXNSmrPtr<IWexaActualParameter>(new CWexaActualParameter(
        name, WXNSmrPtr<IWexaValue>(new CWexaValue(value, CWexaType::uint32)))));
    return in;
}

std::string callMethod(CIMApi& api, const char* id, const char* method, const Parameters& in)
{
    Parameters out(new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >);
    WXNSmrPtr<IWexaValue> result =
        api.executeMethod(NS, nameOf("CX_Widget", id), method, in, out, 30000, nullptr, nullptr,
                          nullptr, true, WXNSmrPtr<IWexaTransaction>(), false, false, false, false);
    std::string text = "returned " + render(result);
    WXNValSlistIterator<WXNSmrPtr<IWexaActualParameter> > it(*out);
    while (it())
        text += "; " + str(it.key()->getName()) + "=" + render(it.key()->getValue());
    return text;
}

struct Call {
    const char* name;
    std::function<std::string(CIMApi&)> run;
};

// The calls both roads make, in this order (the method call changes a
// size, so it comes after the reads of it). Property lists name the key:
// the server leaves out keys a list does not name, the in-process road
// keeps them. The in-process road finds associators only through the
// association class.
const std::vector<Call>& calls()
{
    static const std::vector<Call> list = {
        {"enumerate widgets",
         [](CIMApi& api) {
             return render(api.enumerateInstances(NS, "CX_Widget", Names(), 30000, nullptr, nullptr,
                                                  nullptr, WXNSmrPtr<WexaTransactionInfo>()));
         }},
        {"enumerate gadgets, two properties",
         [](CIMApi& api) {
             return render(api.enumerateInstances(NS, "CX_Gadget", names({"Id", "Kind"}), 30000,
                                                  nullptr, nullptr, nullptr,
                                                  WXNSmrPtr<WexaTransactionInfo>()));
         }},
        {"get w1",
         [](CIMApi& api) {
             return render(api.getInstance(NS, nameOf("CX_Widget", "w1"), Names(), 30000, nullptr,
                                           nullptr, nullptr));
         }},
        {"get w2 (escaped name), one property",
         [](CIMApi& api) {
             return render(api.getInstance(NS, nameOf("CX_Widget", "w2"), names({"Id", "Name"}),
                                           30000, nullptr, nullptr, nullptr));
         }},
        {"get the subclass instance",
         [](CIMApi& api) {
             return render(api.getInstance(NS, nameOf("CX_SpecialWidget", "s1"), Names(), 30000,
                                           nullptr, nullptr, nullptr));
         }},
        {"references of w1",
         [](CIMApi& api) {
             return render(api.references(NS, nameOf("CX_Widget", "w1"), "", 30000, nullptr,
                                          nullptr, nullptr));
         }},
        {"references of g2 by result class",
         [](CIMApi& api) {
             return render(api.references(NS, nameOf("CX_Gadget", "g2"), "CX_WidgetGadget", 30000,
                                          nullptr, nullptr, nullptr));
         }},
        {"associators of w1",
         [](CIMApi& api) {
             return render(api.associators(NS, nameOf("CX_Widget", "w1"), "CX_WidgetGadget", "",
                                           Names(), 30000, "", "", ""));
         }},
        {"associators of g1, every filter",
         [](CIMApi& api) {
             return render(api.associators(NS, nameOf("CX_Gadget", "g1"), "CX_WidgetGadget",
                                           "CX_Widget", "Gadget", "Widget", false,
                                           names({"Id", "Name"}), 30000, "", "", ""));
         }},
        {"associators of g1, a role nobody plays",
         [](CIMApi& api) {
             return render(api.associators(NS, nameOf("CX_Gadget", "g1"), "CX_WidgetGadget", "",
                                           "Widget", "", false, Names(), 30000, "", "", ""));
         }},
        {"Resize w3",
         [](CIMApi& api) { return callMethod(api, "w3", "Resize", oneParameter("NewSize", 41)); }},
        {"Resize w3 again",
         [](CIMApi& api) { return callMethod(api, "w3", "Resize", oneParameter("NewSize", 5)); }},
    };
    return list;
}

// A provider's failure, on either road, with its status and message.
struct Failure {
    const char* name;
    std::function<void(CIMApi&)> run;
    int code;
    const char* message;
};

const std::vector<Failure>& failures()
{
    static const std::vector<Failure> list = {
        {"Fail with status 6",
         [](CIMApi& api) { callMethod(api, "w1", "Fail", oneParameter("Code", 6)); }, 6,
         "Fail was called with status 6"},
        {"access denied",
         [](CIMApi& api) {
             api.getInstance(NS, nameOf("CX_Widget", "denied"), Names(), 30000, nullptr, nullptr,
                             nullptr);
         },
         2, "denies access"},
    };
    return list;
}

TEST(CIMApiEndToEnd, NetworkAndInProcessRoadsGiveTheSameAnswers)
{
    cimapitest::TestServer server;
    ASSERT_TRUE(server.started) << server.diagnostics();
    ASSERT_FALSE(ProviderRequest::isInitialized());

    std::vector<std::string> network;
    {
        RecordingApi api("127.0.0.1", server.portText().c_str());
        api.passOn = true;
        for (const Call& c : calls()) {
            SCOPED_TRACE(c.name);
            try {
                network.push_back(c.run(api));
            } catch (const WexaBaseException& e) {
                ADD_FAILURE() << str(e.getMessage()) << " (" << e.getCode() << ")\n"
                              << server.diagnostics();
                network.push_back("failed");
            }
        }
        EXPECT_EQ(calls().size(), api.exchanges.size()) << "every call went over the network";
        for (const Failure& f : failures()) {
            SCOPED_TRACE(f.name);
            try {
                f.run(api);
                ADD_FAILURE() << "the provider's failure must be reported";
            } catch (const CWXNCIMException& e) {
                EXPECT_EQ(f.code, e.getCode());
                EXPECT_NE(std::string::npos, str(e.getMessage()).find(f.message))
                    << str(e.getMessage());
            }
        }
    }
    // What the provider starts from, as the network road saw it.
    EXPECT_NE(std::string::npos, network[0].find("4 objects")) << network[0];
    EXPECT_NE(std::string::npos, network[2].find("CX_Widget{")) << network[2];
    EXPECT_NE(std::string::npos, network[5].find("2 objects")) << network[5];
    EXPECT_EQ("returned 41", network[11].substr(0, 11)) << network[11];

    const std::string failure = cimapitest::startInProcessProviders(
        {{"CxTestProvider_prg.xml", cimapitest::cxTestRegistration()}});
    ASSERT_EQ("", failure);

    RecordingApi api("127.0.0.1", server.portText().c_str());
    for (size_t i = 0; i < calls().size(); ++i) {
        SCOPED_TRACE(calls()[i].name);
        std::string answer;
        try {
            answer = calls()[i].run(api);
        } catch (const WexaBaseException& e) {
            answer = "failed: " + str(e.getMessage());
        }
        EXPECT_EQ(network[i], answer);
    }
    for (const Failure& f : failures()) {
        SCOPED_TRACE(f.name);
        try {
            f.run(api);
            ADD_FAILURE() << "the provider's failure must reach the caller";
        } catch (const CWexaProviderException& e) {
            EXPECT_EQ(f.code, e.getCode());
            EXPECT_NE(std::string::npos, str(e.getMessage()).find(f.message))
                << str(e.getMessage());
        }
    }
    EXPECT_TRUE(api.exchanges.empty()) << "nothing went over the network";

    // The writing operations, which have only this road.
    WXNSmrPtr<IWexaInstanceName> name =
        api.createInstance(NS, gadget("g9", "new"), nullptr, nullptr, nullptr);
    ASSERT_FALSE(name.IsNull());
    EXPECT_EQ("CX_Gadget", str(name->getClassname()));
    EXPECT_NE(std::string::npos, render(api.getInstance(NS, nameOf("CX_Gadget", "g9"), Names(),
                                                        30000, nullptr, nullptr, nullptr))
                                     .find("Kind=new"));
    api.modifyInstance(NS, gadget("g9", "changed"), names({"Kind"}), 30000, nullptr, nullptr,
                       nullptr);
    EXPECT_NE(std::string::npos, render(api.getInstance(NS, nameOf("CX_Gadget", "g9"), Names(),
                                                        30000, nullptr, nullptr, nullptr))
                                     .find("Kind=changed"));
    api.deleteInstance(NS, nameOf("CX_Gadget", "g9"), 30000, nullptr, nullptr, nullptr);
    EXPECT_EQ("null", render(api.getInstance(NS, nameOf("CX_Gadget", "g9"), Names(), 30000, nullptr,
                                             nullptr, nullptr)));
    EXPECT_TRUE(api.exchanges.empty());
}

}  // namespace
