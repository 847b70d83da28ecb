// QumoClientInfo, WexaURL and AdapterUtils: the adapters' small value
// classes and helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdapterException.h"
#include "AdapterUtils.h"
#include "CWexaValue.h"
#include "OperationTestSupport.h"
#include "QumoClientInfo.h"
#include "WexaURL.h"

namespace {

std::string text(const WXNString& s)
{
    return s.data() != nullptr ? s.data() : "";
}

std::vector<std::string> texts(const WXNSmrPtr<WXNValSlist<WXNString> >& list)
{
    std::vector<std::string> out;
    WXNValSlistIterator<WXNString> it(*list);
    while (it())
        out.push_back(text(it.key()));
    return out;
}

TEST(ClientInfoAndUtilsTest, ClientInfoAnswersEachEndFromItsOwnGetter)
{
    WXNSmrPtr<WXNValSlist<WXNString> > roles(new WXNValSlist<WXNString>());
    roles->append("admin");
    optest::MemoryOStream out;
    bool imported = false;
    QumoClientInfo info("10.0.0.1", "5988", "192.168.1.9", "40001", true, false, "alice", roles,
                        &out, &imported);
    EXPECT_EQ("10.0.0.1", text(info.getLocalIPAddress()));
    EXPECT_EQ("5988", text(info.getLocalPort()));
    EXPECT_EQ("192.168.1.9", text(info.getPeerIPAddress()));
    EXPECT_EQ("40001", text(info.getPeerPort()));
    EXPECT_TRUE(info.isPPP());
    EXPECT_FALSE(info.isLoopback());
    EXPECT_EQ("alice", text(info.getUserName()));
    EXPECT_TRUE(info.getUserRoles() == roles) << "the role list is shared";
    EXPECT_EQ(&out, info.getOstr());

    info.setPersistentConnection();
    EXPECT_TRUE(imported);
    info.setPersistentConnection();
    EXPECT_TRUE(imported);
}

TEST(ClientInfoAndUtilsTest, ClientInfoWithoutRolesOrConnectionFlag)
{
    QumoClientInfo info("::1", "5989", "::1", "1", false, true, "", nullptr, nullptr, nullptr);
    EXPECT_TRUE(info.getUserRoles().IsNull());
    EXPECT_THROW(info.setPersistentConnection(), WexaBaseException);
}

TEST(ClientInfoAndUtilsTest, UrlKeepsItsParts)
{
    WexaURL url("https", "host.example", "root/cimv2", 5989);
    WexaURL copy = url;
    EXPECT_EQ("https", text(copy.getNamespaceType()));
    EXPECT_EQ("host.example", text(copy.getHostName()));
    EXPECT_EQ("root/cimv2", text(copy.getNamespace()));
    EXPECT_EQ(5989, copy.getHostPort());
}

TEST(ClientInfoAndUtilsTest, ListConversions)
{
    EXPECT_TRUE(AdapterUtils::convert(WXNSmrPtr<WXNValSlist<WXNString> >()).IsNull());
    EXPECT_TRUE(
        AdapterUtils::convert(WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > >(), true).IsNull());

    WXNSmrPtr<WXNValSlist<WXNString> > strings(new WXNValSlist<WXNString>());
    for (const char* s : {"A", "a", "b"})
        strings->append(s);
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > values = AdapterUtils::convert(strings);
    ASSERT_FALSE(values.IsNull());
    ASSERT_EQ(3u, values->entries());

    struct Case {
        const char* name;
        bool removeDuplicates;
        std::vector<std::string> expected;
    } const cases[] = {
        {"kept as they are", false, {"A", "a", "b"}},
        {"lower-cased once each", true, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WXNSmrPtr<WXNValSlist<WXNString> > back = AdapterUtils::convert(values, c.removeDuplicates);
        ASSERT_FALSE(back.IsNull());
        EXPECT_EQ(c.expected, texts(back));
    }
}

TEST(ClientInfoAndUtilsTest, LogLineAndAdapterException)
{
    optest::RecordingLog* log = optest::recordServerLog();
    log->take();
    AdapterUtils::log("Source", "text", WexaTraceLog::WEXA_WARNING);
    EXPECT_EQ(std::vector<std::string>{"Source|2|text"}, log->take());

    try {
        throw AdapterException("Type", "Where", "Who", "Message", 4);
    } catch (const WexaBaseException& e) {
        EXPECT_EQ("Where", text(e.getWhere()));
        EXPECT_EQ(4, e.getCode());
    }
}

}  // namespace
