// Changing the private-key pass phrase: the key file is rewritten under the
// new pass phrase, which is stored only once the new file is on disk, and
// every failure leaves a key file that opens with the stored pass phrase.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TestPassphrase.h"
#include "GeneratedKey.h"
#include "TlsTestSupport.h"
#include "TorvaneCert.h"
#include "WexaBaseException.h"
#include "wxn_test_util.h"

using tlstest::contains;
using tlstest::failure;
using tlstest::opensWith;

namespace {

// What the store was asked to keep; the store fails while refuse is set,
// and removes the file named by sabotage before it answers.
struct Store {
    static std::vector<std::string>& stored()
    {
        static std::vector<std::string> values;
        return values;
    }
    static bool& refuse()
    {
        static bool value = false;
        return value;
    }
    static std::string& sabotage()
    {
        static std::string value;
        return value;
    }
    static void keep(const WXNString& passphrase)
    {
        if (!sabotage().empty())
            std::remove(sabotage().c_str());
        if (refuse())
            throw WexaBaseException("UtilityException", "QUMO", "SetPassphrase",
                                    "Exception while saving passphrase data", 27141);
        stored().push_back(passphrase.buffer());
        tlstest::TestPassphrase::phrase() = passphrase.buffer();
    }

    Store()
    {
        stored().clear();
        refuse() = false;
        sabotage().clear();
        TorvaneCert::setPassphraseSink(keep);
    }
    ~Store() { TorvaneCert::setPassphraseSink(nullptr); }
};

bool exists(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file != nullptr)
        std::fclose(file);
    return file != nullptr;
}

}  // namespace

TEST(TorvaneCertPassphrase, ChangeRewritesTheKeyThenStoresThePhrase)
{
    Store store;
    tlstest::GeneratedKey made("old phrase", "server.key");
    TorvaneCert& tool = made.tool;
    const std::string& key = made.path;
    ASSERT_TRUE(opensWith(key, "old phrase"));

    tool.changePassphrase(key.c_str(), "new phrase");
    EXPECT_TRUE(opensWith(key, "new phrase"));
    EXPECT_FALSE(opensWith(key, "old phrase"));
    EXPECT_EQ(std::vector<std::string>{"new phrase"}, Store::stored());
    EXPECT_TRUE(contains(wxntest::readFile(key), "DEK-Info: DES-EDE3-CBC,"));
    EXPECT_FALSE(exists(key + ".new"));
    // The tool reads it with the stored pass phrase.
    EXPECT_TRUE(tool.doesPrivateKeyExist(tlstest::bytes(wxntest::readFile(key))));
}

TEST(TorvaneCertPassphrase, FailuresKeepKeyAndPhraseTogether)
{
    Store store;
    tlstest::GeneratedKey made("first", "server.key");
    wxntest::TempDir& dir = made.dir;
    TorvaneCert& tool = made.tool;
    const std::string& key = made.path;
    const std::string original = wxntest::readFile(key);

    // No key file: nothing is stored.
    EXPECT_TRUE(contains(failure([&] { tool.changePassphrase((dir / "none.key").c_str(), "x"); }),
                         "TorvaneCert|readPrivateKey|Error retrieving key from the file. Error "
                         "code: "));
    // A key the current pass phrase does not open: nothing is stored.
    tlstest::TestPassphrase::phrase() = "wrong";
    EXPECT_TRUE(contains(failure([&] { tool.changePassphrase(key.c_str(), "x"); }),
                         "TorvaneCert|readPrivateKey|Error retrieving key from the file."));
    tlstest::TestPassphrase::phrase() = "first";
    // The store refuses: its exception reaches the caller, the file stays.
    Store::refuse() = true;
    EXPECT_EQ("UtilityException|SetPassphrase|Exception while saving passphrase data",
              failure([&] { tool.changePassphrase(key.c_str(), "second"); }));
    Store::refuse() = false;
    EXPECT_TRUE(Store::stored().empty());
    EXPECT_EQ(original, wxntest::readFile(key));
    EXPECT_FALSE(exists(key + ".new"));

    // The new file vanishes before it is renamed: the old pass phrase is
    // stored again, so the old file still opens with what is stored.
    Store::sabotage() = key + ".new";
    EXPECT_TRUE(contains(failure([&] { tool.changePassphrase(key.c_str(), "third"); }),
                         "TorvaneCert|changePassphrase|Error writting private key to a file. "
                         "Error code: "));
    EXPECT_EQ((std::vector<std::string>{"third", "first"}), Store::stored());
    EXPECT_EQ(original, wxntest::readFile(key));
    EXPECT_TRUE(opensWith(key, tlstest::TestPassphrase::phrase()));
}
