#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CH.h"
#include "CIMApi.h"
#include "CIMOMException.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaValue.h"
#include "FakeCimPeer.h"
#include "RepositoryTestSupport.h"
#include "WQumo_Repository.h"
#include "wxn_fresh_process.h"

using repotest::item;
using repotest::nameOf;
using serialtest::str;

namespace {

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

WXNSmrPtr<IWexaObject> repositoryObject(const char* serviceID)
{
    WXNSmrPtr<WXNValSlist<WXNProperty> > props(new WXNValSlist<WXNProperty>());
    props->append(WXNProperty(
        new CWexaProperty("serviceID", WXNValue(new CWexaValue(WXNString(serviceID))), true)));
    return WXNSmrPtr<IWexaObject>(new CWexaObject("root/vantor/qumo", "QUMO_Repository", "", props));
}

class DigestTransaction : public IWexaTransaction {
public:
    WXNString getDigest() override { return "transaction-digest"; }
};

// Makes the client of this process talk to the peer with the stored digest.
// The first client of a process wins; the wrapper's own defaults (loop-back,
// secure port) change nothing afterwards.
void useClientOf(const cimtest::FakeCimPeer& peer)
{
    CIMApi::setPortInfo(WXNSmrPtr<qumo::PortInfo>(new cimtest::PeerPortInfo(peer.port())));
    CH::initialize("127.0.0.1", "", "stored-digest");
}

}  // namespace

TEST(WQumo_Repository, WrapAndAccessWithoutClient)
{
    // Needs a process without a client yet.
    wxn_test::inFreshProcess([] {
        // The value form does not make the client; a call then fails.
        WXNSmrPtr<IWexaValue> value(new CWexaValue(repositoryObject("svc-1")));
        WQumo_Repository fromValue(value);
        EXPECT_EQ(value->getObject().Get(), fromValue.getWXNObject().Get());
        EXPECT_EQ("svc-1", str(fromValue.serviceID()));
        EXPECT_THROW(fromValue.dontUseThisRevert(WXNSmrPtr<IWexaTransaction>()), CIMOMException);

        EXPECT_EQ(0u, WQumo_Repository::Wrap(WQumo_Repository::ObjectList())->entries());
        WQumo_Repository::ObjectList three(new WXNValSlist<WXNSmrPtr<IWexaObject> >());
        for (const char* id : {"a", "b", "c"})
            three->append(repositoryObject(id));
        WQumo_Repository::RepositoryList wrapped = WQumo_Repository::Wrap(three);
        ASSERT_EQ(3u, wrapped->entries());
        for (uint64_t i = 0; i < 3; ++i)
            EXPECT_EQ(three->at(i).Get(), wrapped->at(i)->getWXNObject().Get()) << i;
        EXPECT_EQ("c", str(wrapped->at(2)->serviceID()));

        WQumo_Repository noServiceID(item("CIM_Base", "a"));
        EXPECT_THROW(noServiceID.serviceID(), WexaBaseException);
    });
}

TEST(WQumo_Repository, MethodsRunOnTheRepositoryInstance)
{
    // The client and its port are set once per process, by the first wrapper
    // or initialisation; each case that checks them runs in a process of its own.
    wxn_test::inFreshProcess([] {
        cimtest::FakeCimPeer peer;
        ASSERT_NE(0, peer.port());
        useClientOf(peer);
        WQumo_Repository repository(repositoryObject("svc-1"));
        WXNSmrPtr<IWexaTransaction> none;
        WXNSmrPtr<IWexaTransaction> txn(new DigestTransaction());
        WXNSmrPtr<IWexaObject> inst = item("CIM_Base", "a", "payload-a");
        WXNSmrPtr<IWexaInstanceName> name = nameOf("CIM_Base", "a");

        struct Case {
            const char* method;
            std::function<WXNuint32()> call;
            const char* digest;
            std::vector<std::string> sent;
        } cases[] = {
            {"addInstance", [&] { return repository.addInstance(none, inst); }, "stored-digest",
             {"<PARAMVALUE NAME=\"inst\"", "payload-a"}},
            {"addInstance", [&] { return repository.addInstance(inst, "given", none); }, "given",
             {"<PARAMVALUE NAME=\"inst\""}},
            {"replaceInstance", [&] { return repository.replaceInstance(inst, "given", txn); },
             "transaction-digest", {"<PARAMVALUE NAME=\"inst\""}},
            {"replaceInstance", [&] { return repository.replaceInstance(none, inst); },
             "stored-digest", {"<PARAMVALUE NAME=\"inst\""}},
            {"removeInstance", [&] { return repository.removeInstance(none, name); },
             "stored-digest", {}},
            {"removeInstance", [&] { return repository.removeInstance(name, "given", none); },
             "given", {}},
            {"dontUseThisPurge", [&] { return repository.dontUseThisPurge(none); }, "stored-digest",
             {}},
            {"dontUseThisDelete", [&] { return repository.dontUseThisDelete("given", none); },
             "given", {}},
            {"dontUseThisRevert", [&] { return repository.dontUseThisRevert("given", txn); },
             "transaction-digest", {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.method);
            const size_t before = peer.requests().size();
            // The peer answers every extrinsic call with 7.
            EXPECT_EQ(7u, c.call());
            ASSERT_EQ(before + 1, peer.requests().size());
            const std::string sent = peer.requests().back();
            EXPECT_TRUE(has(sent, std::string("<METHODCALL NAME=\"") + c.method + "\"")) << sent;
            EXPECT_TRUE(has(sent, "QUMO_Repository")) << sent;
            EXPECT_TRUE(has(sent, "svc-1")) << sent;
            EXPECT_TRUE(has(sent, "<NAMESPACE NAME=\"qumo\"")) << sent;
            EXPECT_TRUE(has(sent, std::string("response=\"") + c.digest + "\"")) << sent;
            for (const std::string& part : c.sent)
                EXPECT_TRUE(has(sent, part)) << part << "\n" << sent;
        }

        // The peer's answer lacks the expected out parameter: the call ends with
        // the null-reference error and the caller's results stay as they were.
        bool found = true;
        EXPECT_THROW(repository.hasInstance(none, name, found), WexaBaseException);
        EXPECT_TRUE(found);
        WXNSmrPtr<IWexaObject> got;
        EXPECT_THROW(repository.getInstance(name, got, "given", none), WexaBaseException);
        EXPECT_TRUE(got.IsNull());
        WQumo_Repository::ObjectList results;
        const size_t before = peer.requests().size();
        EXPECT_THROW(repository.getInstances("root/test", "CIM_Base", results, "given", none),
                     WexaBaseException);
        EXPECT_TRUE(results.IsNull());
        ASSERT_EQ(before + 1, peer.requests().size());
        const std::string sent = peer.requests().back();
        EXPECT_TRUE(has(sent, "<PARAMVALUE NAME=\"namespaceName\"")) << sent;
        EXPECT_TRUE(has(sent, "root/test")) << sent;
        EXPECT_TRUE(has(sent, "<PARAMVALUE NAME=\"className\"")) << sent;
        EXPECT_TRUE(has(sent, "<PARAMVALUE NAME=\"results\"")) << sent;
    });
}

TEST(WQumo_Repository, EmbeddedAnswersAreReadMarkedOrAsText)
{
    // A fresh process for the client, as above.
    wxn_test::inFreshProcess([] {
        cimtest::FakeCimPeer peer;
        ASSERT_NE(0, peer.port());
        useClientOf(peer);
        WQumo_Repository repository(repositoryObject("svc-1"));
        WXNSmrPtr<IWexaTransaction> none;

        // The peer answers with instances of the asked class whose Id is a&1
        // (and b<2 for the second of a list).
        for (const char* className : {"CIM_MarkedAnswer", "CIM_TextAnswer"}) {
            SCOPED_TRACE(className);
            WXNSmrPtr<IWexaObject> got;
            EXPECT_EQ(7u, repository.getInstance(none, nameOf(className, "a"), got));
            ASSERT_FALSE(got.IsNull());
            EXPECT_EQ(className, str(got->getClassName()));
            EXPECT_EQ("a&1", str(got->getPropertyByName("Id", true)->getValue()->getAsString()));

            WQumo_Repository::ObjectList all;
            EXPECT_EQ(7u, repository.getInstances(none, "root/test", className, all));
            ASSERT_FALSE(all.IsNull());
            ASSERT_EQ(2u, all->entries());
            const char* const ids[] = {"a&1", "b<2"};
            for (uint64_t i = 0; i < 2; ++i) {
                ASSERT_FALSE(all->at(i).IsNull()) << i;
                EXPECT_EQ(className, str(all->at(i)->getClassName())) << i;
                EXPECT_EQ(ids[i],
                          str(all->at(i)->getPropertyByName("Id", true)->getValue()->getAsString()))
                    << i;
            }
        }
    });
}
