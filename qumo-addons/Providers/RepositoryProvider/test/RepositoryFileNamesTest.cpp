#include <gtest/gtest.h>

#include <string>

#include "CI_Errors.h"
#include "RepositoryException.h"
#include "RepositoryFileNames.h"
#include "RepositoryTestSupport.h"

using namespace qumo::repository;

TEST(RepositoryFileNames, KeysAndFileNames)
{
    struct Case {
        std::string key;
        const char* file;
    } cases[] = {
        {"abc", "9A99E363746018A6ABE3521787052CC6C90D8DD9.xml"},
        {"", "AD933AEEE5B6B4D02355FBFE59068109FA8D7090.xml"},
        // Bytes above 0x7f and an embedded NUL are hashed as they are.
        {std::string("a\0b", 3), nullptr},
    };
    for (const Case& c : cases) {
        std::string name = keyToFileName(c.key);
        ASSERT_EQ(44u, name.size()) << c.key;
        EXPECT_EQ(".xml", name.substr(40)) << c.key;
        EXPECT_EQ(std::string::npos, name.substr(0, 40).find_first_not_of("0123456789ABCDEF"));
        if (c.file) {
            EXPECT_EQ(c.file, name) << c.key;
        }
    }
    EXPECT_NE(keyToFileName(std::string("a\0b", 3)), keyToFileName("a"));

    const char digits[] = "0123456789ABCDEF";
    for (unsigned v = 0; v < 256; ++v)
        EXPECT_EQ(digits[v & 0x0F], toAsciiHex(static_cast<unsigned char>(v))) << v;
}

TEST(RepositoryFileNames, KeyIsTheLocalModelPathWithoutHost)
{
    using repotest::nameOf;
    std::string key = instanceNameToKey(nameOf("CIM_Base", "a", "hostA"));
    EXPECT_EQ("root/test:CIM_Base.Id=\"a\"", key);
    EXPECT_EQ(key, instanceNameToKey(nameOf("CIM_Base", "a", "otherHost")));
    EXPECT_NE(key, instanceNameToKey(nameOf("CIM_Base", "b", "hostA")));
    EXPECT_EQ("", instanceNameToKey(WXNSmrPtr<IWexaInstanceName>()));
}

TEST(RepositoryFileNames, Slashes)
{
    struct Case {
        const char* in;
        const char* trimmed;
        const char* assured;
    } cases[] = {
        {"dir", "dir", "dir/"},
        {"dir/", "dir", "dir/"},
        {"dir\\", "dir", "dir\\"},
        {"dir//", "dir/", "dir//"},
        {"/", "", "/"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.trimmed, trimTrailingSlash(CI_String(c.in)).data()) << c.in;
        EXPECT_STREQ(c.assured, assureTrailingSlash(CI_String(c.in)).data()) << c.in;
    }
    EXPECT_EQ("origLen > 0", serialtest::assertionText([] { trimTrailingSlash(CI_String("")); }));
    EXPECT_EQ("origLen > 0",
              serialtest::assertionText([] { assureTrailingSlash(CI_String("")); }));
}

TEST(RepositoryFileNames, AssureDirExists)
{
    repotest::ScratchBase base;
    std::string deep = base.path + "/one/two/three";
    assureDirExists(CI_String((deep + "/").c_str()));
    struct stat st;
    ASSERT_EQ(0, ::stat(deep.c_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(0700u, st.st_mode & 0777) << "owner-only";
    // Existing directories and plain files are left alone without an error.
    assureDirExists(CI_String(deep.c_str()));
    std::string plain = base.path + "/plain";
    repotest::writeWhole(plain, "x");
    assureDirExists(CI_String(plain.c_str()));
    EXPECT_EQ("x", repotest::readWhole(plain));
    // Below a plain file the answer is "not a directory", which is left to
    // the open that follows.
    assureDirExists(CI_String((plain + "/sub").c_str()));
    EXPECT_EQ("x", repotest::readWhole(plain));
}
