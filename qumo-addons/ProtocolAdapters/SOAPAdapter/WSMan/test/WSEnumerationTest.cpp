#include <gtest/gtest.h>

#include <time.h>

#include <limits>
#include <stdexcept>
#include <string>

#include "WSEnumerationInfo.h"
#include "WSManTestSupport.h"

using namespace wsmantest;

namespace {

const char* const GRAMMAR = "Could not recognize it as a valid request. Verify if you have missing mandatory "
                            "elements, incorrect order or misplaced elements. QName=";

WXNSmrPtr<WSEnumerationInfo> infoOf(const std::string& body)
{
    return parse(envelope("", body)).context->getWsEnumerationInfo();
}

// The Expires answer: seconds, or the exception's text.
std::string expires(const std::string& value)
{
    WXNSmrPtr<WSEnumerationInfo> info =
        infoOf("<wsen:Enumerate><wsen:Expires>" + value + "</wsen:Expires></wsen:Enumerate>");
    uint32_t seconds = 0;
    try {
        EXPECT_TRUE(info->getExpiresInSeconds(seconds));
        return std::to_string(seconds);
    } catch (const std::invalid_argument& e) {
        return std::string("invalid: ") + e.what();
    }
}

std::string dateTime(long offset, bool local)
{
    const time_t at = ::time(nullptr) + offset;
    struct tm fields;
    if (local)
        localtime_r(&at, &fields);
    else
        gmtime_r(&at, &fields);
    char text[32];
    strftime(text, sizeof text, local ? "%Y-%m-%dT%H:%M:%S" : "%Y-%m-%dT%H:%M:%SZ", &fields);
    return text;
}

}  // namespace

TEST(WSEnumerationBody, Expires)
{
    const std::string refused =
        "\": it takes a duration of at least a second, such as PT10M, or a time to come, such as "
        "2030-01-31T12:00:00Z, at most 4294967295 seconds ahead.";
    const auto refusal = [&](const std::string& given) {
        return "invalid: Element 'Expires' cannot take \"" + given + refused;
    };
    struct Case {
        std::string value;
        std::string answer;
    } cases[] = {
        {"PT60S", "60"},
        {" PT60S\n", "60"},
        {"P0Y0M1DT0H0M0S", "86400"},
        {"PT1H30M", "5400"},
        {"PT90M", "5400"},
        {"PT3600S", "3600"},
        {"P1MT0S", "2592000"},
        {"P1Y2M3DT4H5M6S", "36993906"},
        {"P1D", "86400"},
        {"PT0.5S", "1"},
        {"PT4294967295S", "4294967295"},
        {"PT4294967296S", refusal("PT4294967296S")},
        {"P99Y9999DT99999H", refusal("P99Y9999DT99999H")},
        {"PT0S", refusal("PT0S")},
        {"P0D", refusal("P0D")},
        {"-PT60S", refusal("-PT60S")},
        {"PT", refusal("PT")},
        {"P", refusal("P")},
        {"PT60", refusal("PT60")},
        {"60", refusal("60")},
        {"PT60S junk", refusal("PT60S junk")},
        {"2020-01-01T00:00:00Z", refusal("2020-01-01T00:00:00Z")},
        {"2020-01-01T00:00:00", refusal("2020-01-01T00:00:00")},
        {"2999-01-01T00:00:00Z", refusal("2999-01-01T00:00:00Z")},
        {"2030-02-30T00:00:00Z", refusal("2030-02-30T00:00:00Z")},
        {"", refusal("")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, expires(c.value)) << c.value;

    // A dateTime to come: with a zone the instant it names, without one the
    // server's local time.
    for (bool local : {false, true}) {
        const long ahead = std::stol(expires(dateTime(3600, local)));
        EXPECT_GE(ahead, 3590) << local;
        EXPECT_LE(ahead, 3600) << local;
    }
    EXPECT_EQ(refusal(dateTime(-60, false)), expires(dateTime(-60, false)));

    uint32_t seconds = 7;
    EXPECT_FALSE(infoOf("<wsen:Enumerate/>")->getExpiresInSeconds(seconds));
    EXPECT_EQ(7u, seconds);
    // An empty Expires gives no time either.
    EXPECT_THROW(infoOf("<wsen:Enumerate><wsen:Expires/></wsen:Enumerate>")->getExpiresInSeconds(seconds),
                 std::invalid_argument);
    EXPECT_EQ(7u, seconds);
}

TEST(WSEnumerationBody, PullCounts)
{
    struct Case {
        const char* text;
        bool accepted;
        int64_t value;
    } cases[] = {
        {" 25", true, 25},
        {"+25", true, 25},
        {"1", true, 1},
        {"9223372036854775806", true, 9223372036854775806},
        {"9223372036854775807", true, 9223372036854775807},
        // Larger counts have no bound in the schema and ask for no less.
        {"9223372036854775808", true, 9223372036854775807},
        {"99999999999999999999", true, 9223372036854775807},
        {" +999999999999999999999999999999 ", true, 9223372036854775807},
        {"25abc", false, 0},
        {"0", false, 0},
        {"-0", false, 0},
        {"-3", false, 0},
        {"-99999999999999999999", false, 0},
        {"-2", false, 0},
        {"abc", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        for (const char* element : {"MaxElements", "MaxCharacters"}) {
            const std::string body = std::string("<wsen:Pull><wsen:EnumerationContext>c</wsen:EnumerationContext>") +
                                     "<wsen:" + element + ">" + c.text + "</wsen:" + element + "></wsen:Pull>";
            if (c.accepted) {
                WXNSmrPtr<WSEnumerationInfo> info = infoOf(body);
                EXPECT_EQ(c.value, std::string(element) == "MaxElements" ? info->getMaxElements()
                                                                         : info->getMaxCharacters())
                    << element << " " << c.text;
                continue;
            }
            FaultView f = faultOf(envelope("", body));
            EXPECT_EQ("wsman:InvalidOptions", f.subcode) << element << " " << c.text;
            EXPECT_EQ(std::string("Element '") + element + "' cannot take \"" + c.text +
                          "\": it takes a whole number of 1 or more.",
                      f.reason)
                << element << " " << c.text;
            EXPECT_EQ("http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/InvalidValue", f.detail);
        }
    }
    WXNSmrPtr<WSEnumerationInfo> info =
        infoOf("<wsen:Pull><wsen:EnumerationContext>a</wsen:EnumerationContext>"
               "<wsen:EnumerationContext>b</wsen:EnumerationContext><wsen:MaxTime>PT1S</wsen:MaxTime></wsen:Pull>");
    EXPECT_EQ(std::numeric_limits<int64_t>::max(), info->getMaxElements());
    EXPECT_EQ("b", text(info->getEnumerateContext()));
    EXPECT_EQ("PT1S", text(info->getMaxTime()));
    EXPECT_FALSE(info->getRelease());
}

TEST(WSEnumerationBody, ReleaseFilterAndMaxElementsInEnumerate)
{
    WXNSmrPtr<WSEnumerationInfo> info = infoOf("<wsen:Release><wsen:EnumerationContext>ctx</wsen:EnumerationContext>"
                                               "</wsen:Release>");
    EXPECT_TRUE(info->getRelease());
    EXPECT_EQ("ctx", text(info->getEnumerateContext()));

    info = infoOf("<wsen:Enumerate><wsen:MaxElements>junk</wsen:MaxElements><wsen:Filter>f</wsen:Filter>"
                  "</wsen:Enumerate>");
    EXPECT_EQ(std::numeric_limits<int64_t>::max(), info->getMaxElements());
    EXPECT_TRUE(info->hasFilter());
    EXPECT_EQ("f", text(info->getFilterText()));
    EXPECT_EQ("wsen", text(info->getWSEnQName()->getPrefix()));
    EXPECT_EQ("http://schemas.xmlsoap.org/ws/2004/09/enumeration", text(info->getWSEnQName()->getUri()));
}

TEST(WSEnumerationBody, Faults)
{
    struct Case {
        const char* header;
        const char* body;
        const char* reason;
    } cases[] = {
        {"", "<wsen:Pull/><wsen:Pull/>", "Duplicated tag:wsen:Pull"},
        {"", "<wsen:Enumerate><wsen:Expires>PT1S</wsen:Expires><wsen:Expires>PT1S</wsen:Expires></wsen:Enumerate>",
         "Duplicated tag:wsen:Expires"},
        {"", "<wsen:Enumerate/><wsen:Release/><wsen:Enumerate/>", "Duplicated tag:wsen:Enumerate"},
        {"<wsen:Enumerate/>", "", "s:Enumerate is not a child of Body"},
        {"", "<wsen:Enumerate><wsen:EnumerationContext/></wsen:Enumerate>",
         "wsen:EnumerationContext, wsen=http://schemas.xmlsoap.org/ws/2004/09/enumeration"},
        {"", "<wsen:Release><wsen:MaxTime/></wsen:Release>",
         "wsen:MaxTime, wsen=http://schemas.xmlsoap.org/ws/2004/09/enumeration"},
        {"", "<wsen:Pull><wsen:Expires/></wsen:Pull>",
         "wsen:Expires, wsen=http://schemas.xmlsoap.org/ws/2004/09/enumeration"},
        {"", "<wsen:Renew/>", "wsen:Renew, wsen=http://schemas.xmlsoap.org/ws/2004/09/enumeration"},
    };
    for (const Case& c : cases) {
        FaultView f = faultOf(envelope(c.header, c.body));
        const std::string reason = std::string(c.reason);
        EXPECT_EQ(reason.find(", wsen=") == std::string::npos ? reason : GRAMMAR + reason, f.reason) << c.body;
        EXPECT_EQ("s:Sender", f.code) << c.body;
    }

    for (const char* endTo : {"<wsen:EndTo/>", "<wsen:EndTo><wsa:Address>x</wsa:Address></wsen:EndTo>"}) {
        FaultView f = faultOf(envelope("", std::string("<wsen:Enumerate>") + endTo + "</wsen:Enumerate>"));
        EXPECT_EQ("wsman:UnsupportedFeature", f.subcode) << endTo;
        EXPECT_EQ("EndTo element rejected because EnumerateEnd message is not supported.", f.reason) << endTo;
        EXPECT_EQ("http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/AddressingMode", f.detail) << endTo;
    }

    FaultView f = faultOf("<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
                          "xmlns:wsen=\"http://schemas.xmlsoap.org/ws/2004/09/enumeration\"><s:Header/>"
                          "<s:Body><wsen:Pull/></s:Body></s:Envelope>");
    EXPECT_EQ("No WS-Addressing namespace identifier", f.reason);
}

TEST(WSEnumerationBody, ReplyCarriesTheEnumerationPrefix)
{
    Parsed parsed = parse(envelope("<wsa:Action>http://schemas.xmlsoap.org/ws/2004/09/enumeration/Pull</wsa:Action>",
                                   "<e:Pull xmlns:e=\"http://schemas.xmlsoap.org/ws/2004/09/enumeration\"/>"));
    WXNSmrPtr<SOAPMessage> reply = WSManUtil::makeResponseFromRequest(parsed.message);
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(reply);
    ASSERT_FALSE(context->getWsEnumerationInfo().IsNull());
    EXPECT_EQ("e", text(context->getWsEnumerationInfo()->getWSEnQName()->getPrefix()));
    EXPECT_EQ("http://schemas.xmlsoap.org/ws/2004/09/enumeration", reply->getEnvelope()->getNamespaceURI("e", false));
}
