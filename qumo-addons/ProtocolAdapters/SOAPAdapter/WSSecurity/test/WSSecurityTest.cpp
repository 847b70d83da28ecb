// The WS-Security header plug-in over parsed requests: which Timestamp is
// read, what passes unchecked, and the faults with the request's own prefix
// and namespace.
#include <gtest/gtest.h>

#include <ctime>

#include "SOAPException.h"
#include "WSSecTestSupport.h"
#include "WSSecurityConstants.h"
#include "WSSecurityErrorCodes.h"
#include "WSSecurityHelper.h"

using namespace wssectest;
using qumo::ws::security::WSSecurity;
using qumo::ws::security::WSSecurityHelper;
using qumo::ws::security::WSSecurityInfo;

namespace {

std::string utc(long offsetSeconds)
{
    const time_t at = time(nullptr) + offsetSeconds;
    struct tm fields;
    gmtime_r(&at, &fields);
    char out[40];
    strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%SZ", &fields);
    return out;
}

std::string envelope(const std::string& header, const std::string& body = "<b:Op xmlns:b=\"urn:b\"/>")
{
    return std::string("<s:Envelope xmlns:s=\"") + SOAP12 + "\" xmlns:u=\"" + WSU + "\"><s:Header>" + header +
           "</s:Header><s:Body>" + body + "</s:Body></s:Envelope>";
}

std::string security(const std::string& inner, const char* prefix = "wsse", const char* ns = WSSE10)
{
    return std::string("<") + prefix + ":Security xmlns:" + prefix + "=\"" + ns + "\">" + inner + "</" + prefix +
           ":Security>";
}

std::string stamp(const std::string& created, const std::string& expires)
{
    std::string s = "<u:Timestamp u:Id=\"TS-1\">";
    if (!created.empty())
        s += "<u:Created>" + created + "</u:Created>";
    if (!expires.empty())
        s += "<u:Expires>" + expires + "</u:Expires>";
    return s + "</u:Timestamp>";
}

// "" when the request passes, else the printed fault.
std::string run(const std::string& body)
{
    Parsed p = parseWithSecurity(body);
    WSSecurity plugin(unusedContext(), p.contexts);
    try {
        plugin.validateWSSecurityRequest(p.message, WSSecurityHelper(p.contexts).getWSSecurityInfo());
    } catch (const SOAPException& e) {
        return e.getFaultMessage().IsNull() ? "no fault message" : print(e.getFaultMessage());
    }
    return "";
}

}  // namespace

TEST(WSSecurity, FaultTableAndConstants)
{
    using Codes = qumo::ws::security::WSSecurityErrorCodes;
    EXPECT_EQ(8, Codes::getErrorCount());
    EXPECT_EQ(nullptr, Codes::getErrorCode(-1));
    EXPECT_EQ(nullptr, Codes::getErrorCode(8));
    EXPECT_STREQ("The message has expired", Codes::getErrorCode(7)[0]);
    EXPECT_STREQ("MessageExpired", Codes::getErrorCode(7)[1]);
    EXPECT_STREQ("An unsupported signature or encryption algorithmwas used", Codes::getErrorCode(1)[0]);
    EXPECT_EQ(5, qumo::ws::security::WSSecurityConstants::getUriCount());
}

TEST(WSSecurity, WhatPassesUnchecked)
{
    const std::string cases[] = {
        envelope(""),
        envelope(security("<wsse:UsernameToken><wsse:Username>u</wsse:Username></wsse:UsernameToken>")),
        // A Timestamp of a namespace outside the table is not read.
        envelope(security("<x:Timestamp xmlns:x=\"urn:x\"><x:Created>nonsense</x:Created></x:Timestamp>")),
        envelope(security(stamp(utc(-60), utc(300)))),
        envelope(security(stamp(utc(-60), utc(300)), "sec", WSSE11)),
    };
    for (const std::string& c : cases)
        EXPECT_EQ("", run(c)) << c;
    Parsed p = parseWithSecurity(cases[1]);
    WXNSmrPtr<WSSecurityInfo> info = WSSecurityHelper(p.contexts).getWSSecurityInfo();
    ASSERT_FALSE(info.IsNull());
    EXPECT_FALSE(info->hasUsernameToken());
    EXPECT_TRUE(info->getTimeStamp().IsNull());
    EXPECT_EQ("wsse", *info->getRequestPrefix());
}

TEST(WSSecurity, ExpiredTimestampGetsMessageExpiredInTheRequestsPrefix)
{
    const std::string fault = run(envelope(security(stamp(utc(-600), utc(-300)), "sec", WSSE11)));
    EXPECT_NE(std::string::npos, fault.find(std::string("xmlns:sec=\"") + WSSE11 + "\"")) << fault;
    EXPECT_NE(std::string::npos, fault.find(">sec:MessageExpired<")) << fault;
    EXPECT_NE(std::string::npos, fault.find("The message has expired")) << fault;
    EXPECT_NE(std::string::npos, fault.find("Expiration time reached")) << fault;
    EXPECT_NE(std::string::npos, fault.find("Sender")) << fault;
}

TEST(WSSecurity, TimestampReadsOnlyItsOwnCreatedAndExpires)
{
    // A UsernameToken's Created before the Timestamp does not stand in for
    // the Timestamp's own.
    const std::string token = "<wsse:UsernameToken><u:Created>" + utc(-60) + "</u:Created></wsse:UsernameToken>";
    std::string fault = run(envelope(security(token + stamp("", utc(300)))));
    EXPECT_NE(std::string::npos, fault.find("Timestamp format error")) << fault;
    // Without Expires of its own.
    fault = run(envelope(security(stamp(utc(-60), ""))));
    EXPECT_NE(std::string::npos, fault.find("Timestamp format error")) << fault;
    // A Created nested deeper than the Timestamp's own children is not its own.
    fault = run(envelope(security("<u:Timestamp><u:Other><u:Created>" + utc(-60) + "</u:Created></u:Other><u:Expires>" +
                                  utc(300) + "</u:Expires></u:Timestamp>")));
    EXPECT_NE(std::string::npos, fault.find("Timestamp format error")) << fault;
}

TEST(WSSecurity, TimestampOutsideSecurityIsInvalidSecurity)
{
    const std::string cases[] = {
        envelope(stamp(utc(-60), utc(300))),
        envelope(security("") + stamp(utc(-60), utc(300))),
        envelope(stamp(utc(-60), utc(300)) + security(stamp(utc(-60), utc(300)))),
        envelope("", stamp(utc(-60), utc(300))),
    };
    for (const std::string& c : cases) {
        const std::string fault = run(c);
        EXPECT_NE(std::string::npos, fault.find("InvalidSecurity<")) << c << "\n" << fault;
        EXPECT_NE(std::string::npos, fault.find("An error was discovered processing the &lt;wsse:Security&gt; header"))
            << fault;
    }
}

TEST(WSSecurity, HelperFindsTheInfoOnlyInItsOwnContext)
{
    Parsed p = parseWithSecurity(envelope(security(stamp(utc(-60), utc(300)))));
    qumo::ws::Contexts::ContextsMap& map = p.contexts->getContextsMap();
    ASSERT_EQ(1u, map.count("WSSecCtx"));
    WXNSmrPtr<WSSecurityInfo> info = WSSecurityHelper(p.contexts).getWSSecurityInfo();
    ASSERT_FALSE(info.IsNull());
    ASSERT_FALSE(info->getTimeStamp().IsNull());
    EXPECT_EQ("TS-1", *info->getTimeStamp()->getId());
    // Another context type under the name reads as none.
    map["WSSecCtx"] = WXNSmrPtr<MessageContextBase>(new qumo::ws::Contexts());
    EXPECT_TRUE(WSSecurityHelper(p.contexts).getWSSecurityInfo().IsNull());
    WXNSmrPtr<qumo::ws::Contexts> empty(new qumo::ws::Contexts());
    EXPECT_TRUE(WSSecurityHelper(empty).getWSSecurityContext().IsNull());
}
