// Base64 and hex dumps, the path helpers and the process path.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "com/vantor/pelk/bexl/io/Encoding.h"
#include "com/vantor/pelk/bexl/io/FileUtil.h"
#include "com/vantor/pelk/bexl/sys/System.h"
#include "com/vantor/pelk/bexl/sys/internal/OSFunctions.h"
#include "com/vantor/pelk/bexl/sys/system_error.h"

namespace io = com::vantor::pelk::bexl::io;
namespace sys = com::vantor::pelk::bexl::sys;

namespace {

TEST(Base64, Encoding)
{
    io::Base64 b64;
    struct Case {
        std::string in;
        unsigned int flags;
        std::string out;
    } cases[] = {
        {"abc", 0, "YWJj"},
        {"ab", 0, "YWI="},
        {"a", 0, "YQ=="},
        {"", 0, ""},
        {std::string(57, 'x'), 0x100, std::string(76, '\0') + "\n"},
        {std::string(58, 'x'), 0x100, std::string(76, '\0') + "\n" + "eA=="},
        {"abcdef", 0x101, "YWJj\nZGVm\n"},
        {std::string(54, 'x'), 0x14A, std::string(72, '\0') + "\n"},
    };
    for (const Case& c : cases) {
        const std::string out = b64.encode(c.in, c.flags);
        if (c.out.find('\0') != std::string::npos) {
            // Only the shape counts: line lengths and line feeds.
            ASSERT_EQ(c.out.size(), out.size()) << c.flags;
            for (std::size_t i = 0; i < out.size(); ++i)
                EXPECT_EQ(c.out[i] == '\n', out[i] == '\n') << c.flags << " at " << i;
            EXPECT_EQ(c.in, b64.decode(out, 0));
        } else {
            EXPECT_EQ(c.out, out) << c.in;
        }
    }
    EXPECT_EQ("Base64", b64.scheme());
    EXPECT_EQ(7u, b64.features());
    std::unique_ptr<io::Decoder> d(b64.createDecoder());
    EXPECT_EQ("Base64", d->scheme());
}

TEST(Base64, StrictDecoding)
{
    io::Base64 b64;
    struct Case {
        const char* in;
        unsigned int flags;
        const char* out;  // null: "Illegal Base64 format"
    } cases[] = {
        {"YQ==", 0, "a"},     {"YQ=", 0, nullptr},        {"YQ", 0, nullptr},
        {"Y Q = =", 0, nullptr}, {"Y Q==", 0, "a"},      {"YWJj=YWJj", 0, "abc"},
        {"YQ==YWJj", 0, "a"}, {"Y===", 0, nullptr},       {"YW*Jj", 0, nullptr},
        {"YW*Jj", 0x200, "abc"}, {"", 0, ""},             {"YWJj\nYWJj\n", 0, "abcabc"},
    };
    for (const Case& c : cases) {
        try {
            EXPECT_EQ(c.out != nullptr ? c.out : "(error)", b64.decode(c.in, c.flags)) << c.in;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(nullptr, c.out) << c.in;
            EXPECT_STREQ("Illegal Base64 format", e.what());
        }
    }
    std::istringstream rest("YWJj=YWJj");
    std::ostringstream out;
    b64.decode(out, rest, 0);
    EXPECT_EQ('=', rest.peek());  // left unread
}

// Either form, text or stream, codes alike: the same text, the same
// failures.
TEST(Base64, StringAndStreamFormsAgree)
{
    io::Base64 b64;
    std::string everyByte;
    for (int i = 0; i < 3 * 256 + 1; ++i)
        everyByte += static_cast<char>(i * 7);
    const auto viaStreams = [&](bool encoding, const std::string& in, unsigned int flags) {
        std::istringstream is(in);
        std::ostringstream os;
        try {
            encoding ? b64.encode(os, is, flags) : b64.decode(os, is, flags);
        } catch (const std::invalid_argument& e) {
            return std::string("(error) ") + e.what();
        }
        return os.str();
    };
    const auto viaText = [&](bool encoding, const std::string& in, unsigned int flags) {
        try {
            return encoding ? b64.encode(in, flags) : b64.decode(in, flags);
        } catch (const std::invalid_argument& e) {
            return std::string("(error) ") + e.what();
        }
    };
    for (unsigned int flags : {0u, 0x100u, 0x101u, 0x14Au}) {
        for (const std::string& in : {std::string(), std::string("a"), std::string("ab"), std::string("abc"),
                                      everyByte, std::string(100000, '\xff')}) {
            const std::string text = viaText(true, in, flags);
            EXPECT_EQ(viaStreams(true, in, flags), text) << flags << " " << in.size();
            EXPECT_EQ(in, viaText(false, text, 0)) << flags << " " << in.size();
        }
    }
    for (const char* in : {"YQ==", "YQ=", "YQ", "Y Q = =", "Y Q==", "YWJj=YWJj", "YQ==YWJj", "Y===", "YW*Jj",
                           "", "YWJj\nYWJj\n", "=", "YWJ\tj", "YW\x80Jj",
                           // whole groups first, then what the general reader decides
                           "YWJjYWJjYQ==", "YWJjYWJj Y Q==", "YWJjYWJjYW*Jj", "YWJjYWJjY===", "YWJjYQ==YWJj",
                           "YWJjYWJjYQ", "YWJjYWJj\x80YWJj", "YWJjYWJj=", "YWJjYWJjYW\nJj"}) {
        for (unsigned int flags : {0u, 0x200u})
            EXPECT_EQ(viaStreams(false, in, flags), viaText(false, in, flags)) << in << " " << flags;
    }
}

TEST(HexDump, Lines)
{
    io::HexDump hex;
    const std::string dump = hex.encode("0123456789ABCDEFGHIJ", 0);
    EXPECT_EQ("00000000: 30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46 | 0123456789ABCDEF\n"
              "00000010: 47 48 49 4A" + std::string(36, ' ') + " | GHIJ",
              dump);
    EXPECT_EQ("00000000: 7F 80 FF 41 | ...A", hex.encode("\x7f\x80\xff\x41", 4));
    EXPECT_EQ("", hex.encode("", 0));
    EXPECT_EQ(nullptr, hex.createDecoder());
    EXPECT_EQ("HexDump", hex.scheme());
    EXPECT_EQ(5u, hex.features());
}

TEST(FileUtil, FullPathAndTrimming)
{
    std::size_t offset = 9, length = 9;
    EXPECT_TRUE(sys::internal::find_path_substring(offset, length, " \"/tmp/a/\" ", 0));
    EXPECT_EQ(2u, offset);
    EXPECT_EQ(6u, length);
    EXPECT_FALSE(sys::internal::find_path_substring(offset, length, "/", 0));
    EXPECT_EQ(0u, length);
    EXPECT_FALSE(sys::internal::find_path_substring(offset, length, nullptr, 0));

    char templ[] = "/tmp/bexlpathXXXXXX";
    const std::string dir = ::mkdtemp(templ);
    EXPECT_EQ(dir, io::fullPath(" \"" + dir + "/\" "));
    ::mkdir((dir + "/x").c_str(), 0700);
    EXPECT_EQ(dir, io::fullPath(dir + "/./x/.."));
    for (const char* nil : {"/", "  ", "\"\""}) {
        try {
            io::fullPath(nil);
            ADD_FAILURE() << nil;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ("Specified path is nil.", e.what());
        }
    }
    try {
        io::fullPath(dir + "/missing");
        ADD_FAILURE();
    } catch (const sys::system_error& e) {
        EXPECT_EQ(2, e.error());
        EXPECT_EQ(0u, std::string(e.what()).find("Error resolving '" + dir + "/missing': "));
    }

    const std::string file = dir + "/f";
    std::ofstream(file) << "x";
    struct Case {
        std::string path;
        int flags;
        int result;
    } cases[] = {
        {dir + "/missing", 0, 0},
        {file, 2, 1},
        {file, 0x31, 0x31},
        {dir, 0x0E, 0x0E},
        {dir, 0x0A, 0x02},
        {dir, 0, 0x3F},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, io::pathStat(c.path, c.flags, false)) << c.path << " " << c.flags;
    try {
        io::pathStat(file, 0x40, false);
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("Invalid flags specified.", e.what());
    }
    EXPECT_THROW(io::pathStat("", 0, false), std::invalid_argument);
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(System, ProcessPath)
{
    char link[4096];
    const ssize_t n = ::readlink("/proc/self/exe", link, sizeof link - 1);
    ASSERT_GT(n, 0);
    const std::string path(link, static_cast<std::size_t>(n));
    EXPECT_EQ(path, sys::System::getProcessPath(sys::System::FULL_PROCESS_PATH));
    EXPECT_EQ(path.substr(path.rfind('/') + 1),
              sys::System::getProcessPath(sys::System::EXECUTABLE_NAME_ONLY));
    EXPECT_EQ(path.substr(0, path.rfind('/')),
              sys::System::getProcessPath(sys::System::DIRECTORY_PATH_ONLY));
}

}  // namespace
