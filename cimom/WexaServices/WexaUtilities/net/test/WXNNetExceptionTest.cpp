// The network exception: its type, the fixed texts of getMessage and the
// constructor's message and code behind them.
#include <gtest/gtest.h>

#include <string>

#include "WXNNetException.h"

namespace {

std::string s(const WXNString& text) { return std::string(text.data(), text.length()); }

}  // namespace

TEST(WXNNetException, FixedTextsByCode)
{
    struct Case {
        int code;
        const char* expected;  // null: the constructor's message
    } const cases[] = {
        {0, nullptr},
        {1, "Error occurred because unknown network error"},
        {3, nullptr},
        {4, nullptr},
        {5, "Error occurred because of time out"},
        {7, "Error occurred because connection refused. Management Server is not running."},
        {8, "Error occurred because connection unreachable"},
        {9, "Error occurred because connection reset"},
        {10, "Error occurred because of wrong socket"},
        {11, nullptr},
        {12, "Error occurred because SSL returned zero"},
        {16, "The extension received from the client side requires additional processing from "
             "the application"},
        {19, "Error occurred because of a failure in the SSL library"},
        {20, nullptr},
        {32, nullptr},
        {-1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        WXNNetException e("the message", c.code);
        EXPECT_EQ(c.expected ? c.expected : "the message", s(e.getMessage()));
        EXPECT_EQ("the message", s(e.GetMessageText()));
        EXPECT_EQ(c.code, e.GetErrorCode());
        EXPECT_EQ(c.code, e.getCode());
        EXPECT_EQ("Network", s(e.getType()));
        WXNNetException copy(e);
        EXPECT_EQ(s(e.getMessage()), s(copy.getMessage()));
        // Caught through the base, the message is still the derived one.
        const WexaBaseException& base = copy;
        EXPECT_EQ(s(e.getMessage()), s(base.getMessage()));
    }
}
