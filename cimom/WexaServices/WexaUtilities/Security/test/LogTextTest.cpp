// A security log line keeps its text but for the characters a reader does
// not see or that reorder what is shown around them, which are escaped
// byte by byte as control bytes are.
#include <gtest/gtest.h>

#include <string>

#include "LogText.h"
#include "../../test/wxn_test_util.h"

namespace {

TEST(WxnLogText, FormatCharactersAndSeparatorsAreEscapedAsControlBytesAre)
{
    const struct {
        const char* line;
        const char* written;
    } cases[] = {
        {"User \"admin\" from client 127.0.0.1", "User \"admin\" from client 127.0.0.1"},
        {"", ""},
        // Letters of any script and marks stay.
        {"User \"\xc3\xa9mile\" \xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd \xe7\x94\xb0", "User \"\xc3\xa9mile\" \xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd \xe7\x94\xb0"},
        {"n\xcc\x81", "n\xcc\x81"},
        // Right-to-left override and isolate, zero-width ones, a byte order mark.
        {"User \"ad\xe2\x80\xaemin\"", "User \"ad\\xe2\\x80\\xaemin\""},
        {"\xe2\x81\xa6x\xe2\x81\xa9", "\\xe2\\x81\\xa6x\\xe2\\x81\\xa9"},
        {"a\xe2\x80\x8b" "b\xe2\x80\x8d" "c", "a\\xe2\\x80\\x8b" "b\\xe2\\x80\\x8d" "c"},
        {"\xef\xbb\xbf" "x", "\\xef\\xbb\\xbf" "x"},
        {"soft\xc2\xad" "hyphen", "soft\\xc2\\xad" "hyphen"},
        // C1 controls, line and paragraph separators.
        {"a\xc2\x85" "b\xc2\x9b" "c", "a\\xc2\\x85" "b\\xc2\\x9b" "c"},
        {"a\xe2\x80\xa8" "b\xe2\x80\xa9" "c", "a\\xe2\\x80\\xa8" "b\\xe2\\x80\\xa9" "c"},
        // What is no UTF-8 stays as it is; ASCII is escaped before.
        {"a\xff\xe2\x80" "b", "a\xff\xe2\x80" "b"},
        {"two\nlines", "two\nlines"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(c.written), wxntest::str(LogText::withInvisibleEscaped(c.line))) << c.line;
}

}  // namespace
