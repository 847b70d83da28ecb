#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "HTTPTestStreams.h"
#include "WXNHTTPFormParameters.h"
#include "WXNHTTPRequest.h"
#include "socket_test_support.h"

namespace {

typedef std::vector<std::pair<std::string, std::string> > Pairs;

std::string str(const WXNString& s)
{
    return std::string(s.data() ? s.data() : "", s.length());
}

Pairs pairs(const WXNHTTPFormParameters& form)
{
    Pairs out;
    WXNValSlistIterator<WXNHTTPFormParameters::ParameterPtr> it(form.getParameters());
    while (it())
        out.push_back({str(it.key()->getName()), str(it.key()->getValue())});
    return out;
}

Pairs fromBody(const std::string& body, const char* contentLength)
{
    WXNHTTPRequest request;
    if (contentLength != nullptr)
        request.setHeaderField("Content-Length", contentLength);
    wxnhttptest::MemoryIStream in(body);
    WXNHTTPFormParameters form(&in, request);
    return pairs(form);
}

}  // namespace

TEST(WXNHTTPFormParameters, SplitsAndDecodesUrlEncodedPairs)
{
    sockettest::Recorder& log = *sockettest::logs().server;
    struct Case {
        std::string input;
        Pairs expected;
    };
    const Case cases[] = {
        {"a=1&b=x+y&c=%41", {{"a", "1"}, {"b", "x y"}, {"c", "A"}}},
        {"a=1&A=2", {{"a", "1"}, {"A", "2"}}},
        {"a=1&&b=2", {{"a", "1"}}},
        {"a=hello world&b=2", {{"a", "hello"}, {"b", "2"}}},
        {"a=tab\tx&b=line\nx", {{"a", "tab"}, {"b", "line"}}},
        {"flag&k=v=w", {{"flag", ""}, {"k", "v=w"}}},
        {"%41%62=%7e%7E&empty=", {{"Ab", "~~"}, {"empty", ""}}},
        {"a=1&", {{"a", "1"}}},
        {"", {}},
        {"x=%zz&y=1", {}},
        {"y=1&x=%4", {}},
        {"y=1&x=%", {}},
        {"%G1=1", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, fromBody(c.input, std::to_string(c.input.size()).c_str()))
            << "body " << c.input;
        EXPECT_EQ(c.expected, pairs(WXNHTTPFormParameters(("/page?" + c.input).c_str())))
            << "query " << c.input;
    }

    EXPECT_TRUE(log.contains("Form data with a bad percent escape was refused."));

    // A query is the text after the first "?".
    EXPECT_EQ(Pairs(), pairs(WXNHTTPFormParameters("/page")));
    EXPECT_EQ((Pairs{{"q", "a?b"}}), pairs(WXNHTTPFormParameters("/p?q=a?b")));
}

TEST(WXNHTTPFormParameters, ReadsBodiesWithLengthOrChunked)
{
    sockettest::logs();
    // The announced length counts; the data ends at a NUL byte.
    EXPECT_EQ((Pairs{{"a", "1"}}), fromBody("a=1&b=2", "3"));
    EXPECT_EQ((Pairs{{"a", "1"}}), fromBody(std::string("a=1\0&b=2", 8), "8"));
    // A body shorter than announced, a negative or missing length: nothing.
    EXPECT_EQ(Pairs(), fromBody("a=1", "10"));
    EXPECT_EQ(Pairs(), fromBody("a=1", "-1"));
    EXPECT_EQ(Pairs(), fromBody("a=1", nullptr));
    EXPECT_EQ(Pairs(), fromBody("a=1", "0"));

    struct Case {
        const char* what;
        std::string body;
        Pairs expected;
    };
    const Case cases[] = {
        {"two chunks", "5\r\na=1&b\r\n3\r\n=22\r\n0\r\n\r\n", {{"a", "1"}, {"b", "22"}}},
        {"extension and trailer", "3;x=y\r\nk=v\r\n0\r\nX-T: 1\r\n\r\n", {{"k", "v"}}},
        {"no data", "0\r\n\r\n", {}},
        {"short chunk", "9\r\na=1\r\n", {}},
        {"bad size line", "zz\r\na=1\r\n0\r\n\r\n", {}},
    };
    for (const Case& c : cases) {
        WXNHTTPRequest request;
        request.setHeaderField("Transfer-Encoding", "Chunked");
        request.setHeaderField("Content-Length", "2");
        wxnhttptest::MemoryIStream in(c.body);
        WXNHTTPFormParameters form(&in, request);
        EXPECT_EQ(c.expected, pairs(form)) << c.what;
        EXPECT_EQ(WXNGenericHTTPStreamBuf::Chunked, in.getStreamType()) << c.what;
    }

    WXNHTTPRequest request;
    EXPECT_TRUE(WXNHTTPFormParameters(nullptr, request).getParameters().isEmpty());
}

TEST(WXNHTTPFormParameters, LooksUpByNameWithoutRegardToCase)
{
    WXNHTTPFormParameters form("/x?Count=42abc&name=first&NAME=second&word=abc&on=ON&off=off");
    EXPECT_TRUE(form.isPresent("COUNT"));
    EXPECT_FALSE(form.isPresent("missing"));
    EXPECT_EQ("first", str(form.getParamString("name")));
    EXPECT_EQ("", str(form.getParamString("missing")));
    EXPECT_EQ(42u, form.getParamInt("count"));
    EXPECT_EQ(0u, form.getParamInt("word"));
    EXPECT_EQ(0u, form.getParamInt("missing"));
    EXPECT_TRUE(form.getParamByName("missing").IsNull());

    WXNSmrPtr<WXNHTTPFormParameters::ParameterList> names = form.getParametersByName("Name");
    ASSERT_EQ(2u, names->entries());
    EXPECT_EQ("second", str(names->at(1)->getValue()));
    EXPECT_TRUE(form.getParametersByName("missing")->isEmpty());

    EXPECT_EQ("?a=1?b=x y", str(WXNHTTPFormParameters("/p?a=1&b=x+y").getParametersAsHtmlString()));

    struct Bool {
        const char* value;
        bool expected;
    };
    const Bool bools[] = {{"true", true}, {"TRUE", true}, {"yes", true}, {"On", true},
                          {"1", true},    {"false", false}, {"0", false}, {"no", false},
                          {"off", false}, {"", false},      {"2", false}, {"truex", false}};
    for (const Bool& b : bools)
        EXPECT_EQ(b.expected, WXNHTTPFormParameter("n", b.value).getValueAsBoolean()) << b.value;

    struct Number {
        const char* value;
        int asInt;
        uint32_t asUInt;
    };
    const Number numbers[] = {{"17", 17, 17u}, {"-1", -1, 4294967295u}, {"x1", 0, 0u},
                              {" 8z", 8, 8u},  {"", 0, 0u}};
    for (const Number& n : numbers) {
        WXNHTTPFormParameter p("n", n.value);
        EXPECT_EQ(n.asInt, p.getValueAsInt()) << n.value;
        EXPECT_EQ(n.asUInt, p.getValueAsUInt()) << n.value;
    }
}
