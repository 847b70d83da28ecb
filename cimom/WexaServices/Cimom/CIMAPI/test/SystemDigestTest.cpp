// The system digest: empty until set, then the value given, also while
// other threads read it.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "CIMApiGlue.h"

TEST(SystemDigest, EmptyUntilSetThenWhatWasSet)
{
    EXPECT_TRUE(getSystemDigest().isNull());
    EXPECT_EQ(0u, getSystemDigest().length());

    std::atomic<bool> torn{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&torn] {
            for (int n = 0; n < 2000; ++n) {
                const WXNString digest = getSystemDigest();
                const std::string text(digest.isNull() ? "" : digest.data(), digest.length());
                if (!text.empty() && text != "first-secret" && text != "second-secret-text")
                    torn = true;
            }
        });
    for (int n = 0; n < 500; ++n)
        setSystemDigest(n % 2 == 0 ? "first-secret" : "second-secret-text");
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_FALSE(torn.load());

    setSystemDigest("abc");
    EXPECT_EQ(std::string("abc"), std::string(getSystemDigest().data()));
}
