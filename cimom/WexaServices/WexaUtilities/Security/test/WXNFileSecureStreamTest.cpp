// The enciphered file streams and the installation key: a file is its IV
// and the AES-128-OFB cipher text of its clear text under the installation
// key (an empty file when nothing was written); what is written reads back
// whatever the split; single characters reach the disk enciphered; every
// file has its own IV; a file under another key or in clear deciphers to
// noise; positions count clear bytes and only move forward.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "EncipheredFileByHand.h"
#include "Encrypt.h"
#include "InstallationKey.h"
#include "QumoSecurityHelper.h"
#include "SecurityTestLog.h"
#include "TlsAdapterStart.h"
#include "WXNFileSecureBuf.h"
#include "WXNFileSecureIStream.h"
#include "WXNFileSecureOStream.h"
#include "WXNLog.h"
#include "../../test/wxn_test_util.h"

namespace {

using qumo::crypto::Encrypt;
using qumo::crypto::InstallationKey;
using sectest::decipherByHand;
using wxntest::readFile;
using wxntest::TempDir;
using wxntest::writeFile;

const size_t Overhead = Encrypt::IVSize;

sectest::RecordingLog* g_log = nullptr;

class Logging : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_log = sectest::recordServerLogAndStartTlsAdapter();
    }
};
::testing::Environment* const g_logging = ::testing::AddGlobalTestEnvironment(new Logging());

// Points the configuration directory at a fresh directory for one test.
class ConfigDir {
public:
    ConfigDir() { ::setenv("PELK_QUMO_DIR_CONFIG", _dir.path().c_str(), 1); }
    ~ConfigDir() { ::unsetenv("PELK_QUMO_DIR_CONFIG"); }
    std::string operator/(const std::string& name) const { return _dir / name; }
    const std::string& path() const { return _dir.path(); }

private:
    TempDir _dir;
};

std::string sampleText(size_t n)
{
    std::string text;
    text.reserve(n);
    for (size_t i = 0; text.size() < n; ++i)
        text += "<Role Name=\"role" + std::to_string(i) + "\"/>\n";
    text.resize(n);
    return text;
}

bool write(const std::string& path, const std::string& text)
{
    WXNFileSecureOStream out(path.c_str(), std::ios::out | std::ios::binary, 0);
    if (!out.is_open())
        return false;
    out << text;
    out.close();
    return out.good();
}

// The clear text, or "<refused>" when the stream did not open.
std::string readBlocks(const std::string& path)
{
    WXNFileSecureIStream in(path.c_str(), std::ios::in | std::ios::binary, 0);
    if (!in.is_open() || !in.good())
        return "<refused>";
    std::string text;
    char block[1000];
    while (in.read(block, sizeof block) || in.gcount() > 0)
        text.append(block, static_cast<size_t>(in.gcount()));
    return text;
}

}  // namespace

TEST(WxnFileSecureStream, RoundTripWhateverTheSplit)
{
    ConfigDir dir;
    const std::string text = sampleText(20000);
    const std::string path = dir / "doc.xml";
    ASSERT_TRUE(write(path, text));

    const std::string disk = readFile(path);
    EXPECT_EQ(disk.size(), text.size() + Overhead);
    EXPECT_EQ(disk.find("<Role"), std::string::npos) << "clear text on disk";

    EXPECT_EQ(readBlocks(path), text);
    {
        WXNFileSecureIStream in(path.c_str(), std::ios::in | std::ios::binary, 0);
        std::string byChar;
        char c;
        while (in.get(c))
            byChar += c;
        EXPECT_EQ(byChar, text);
    }
    {
        // A mix of line reads, single characters, a put-back and blocks.
        WXNFileSecureIStream in(path.c_str(), std::ios::in | std::ios::binary, 0);
        std::string mixed, line;
        std::getline(in, line);
        mixed += line + "\n";
        ASSERT_TRUE(in.unget());
        EXPECT_EQ(in.get(), '\n');
        // Only the byte just read goes back.
        EXPECT_FALSE(in.putback('x'));
        in.clear();
        mixed += static_cast<char>(in.get());
        char block[333];
        while (in.read(block, sizeof block) || in.gcount() > 0)
            mixed.append(block, static_cast<size_t>(in.gcount()));
        EXPECT_EQ(mixed, text);
    }

    // Written in chunks of every kind, including single characters and
    // line ends, the same text reads back the same.
    const std::string chunked = dir / "chunked.xml";
    {
        WXNFileSecureOStream out(chunked.c_str(), std::ios::out | std::ios::binary, 0);
        size_t at = 0;
        for (size_t step = 1; at < text.size(); step = step * 3 % 9001 + 1) {
            const size_t n = std::min(step, text.size() - at);
            if (n == 1)
                out.put(text[at]);
            else
                out.write(text.data() + at, static_cast<std::streamsize>(n));
            if (step % 5 == 0)
                out.flush();
            at += n;
        }
        out << std::endl;
    }
    EXPECT_EQ(readBlocks(chunked), text + "\n");

    // "a", then "b" and a line end, then "c", in separate insertions.
    const std::string small = dir / "small";
    {
        WXNFileSecureOStream out(small.c_str(), std::ios::out | std::ios::binary, 0);
        out << "a";
        out << "b" << std::endl;
        out << 'c';
    }
    EXPECT_EQ(readFile(small).size(), Overhead + 4);
    EXPECT_EQ(readBlocks(small), "ab\nc");
    EXPECT_EQ(g_log->takeText(), "");
}

TEST(WxnFileSecureStream, EveryFileHasItsOwnIVAndNothingWrittenIsAnEmptyFile)
{
    ConfigDir dir;
    ASSERT_TRUE(write(dir / "a", "same text"));
    ASSERT_TRUE(write(dir / "b", "same text"));
    const std::string a = readFile(dir / "a");
    const std::string b = readFile(dir / "b");
    ASSERT_EQ(a.size(), b.size());
    EXPECT_NE(a.substr(0, Encrypt::IVSize), b.substr(0, Encrypt::IVSize));
    EXPECT_NE(a, b);
    EXPECT_EQ(readBlocks(dir / "a"), "same text");
    EXPECT_EQ(readBlocks(dir / "b"), "same text");

    // One buffer used for several files, reading or writing, gives each
    // file written a new IV.
    {
        WXNFileSecureBuf buffer;
        ASSERT_NE(buffer.openForReading((dir / "a").c_str(), std::ios::in), nullptr);
        ASSERT_NE(buffer.close(), nullptr);
        for (const char* name : {"c", "d"}) {
            ASSERT_NE(buffer.openForWriting((dir / name).c_str(), std::ios::out), nullptr);
            EXPECT_EQ(buffer.sputn("same text", 9), 9);
            ASSERT_NE(buffer.close(), nullptr);
        }
    }
    const std::string c = readFile(dir / "c");
    const std::string d = readFile(dir / "d");
    EXPECT_NE(c.substr(0, Encrypt::IVSize), a.substr(0, Encrypt::IVSize));
    EXPECT_NE(c.substr(0, Encrypt::IVSize), d.substr(0, Encrypt::IVSize));
    EXPECT_EQ(readBlocks(dir / "c"), "same text");
    EXPECT_EQ(readBlocks(dir / "d"), "same text");

    // Writing nothing (or an empty text, or a flush) makes an empty file,
    // which reads as the end at once.
    for (const char* name : {"nothing", "empty", "flushed"}) {
        {
            WXNFileSecureOStream out((dir / name).c_str(), std::ios::out, 0);
            if (std::string(name) == "empty")
                out << "";
            if (std::string(name) == "flushed")
                out.flush();
            EXPECT_TRUE(out.good()) << name;
        }
        EXPECT_EQ(readFile(dir / name), "") << name;
        WXNFileSecureIStream in((dir / name).c_str(), std::ios::in, 0);
        EXPECT_TRUE(in.is_open()) << name;
        EXPECT_EQ(in.get(), std::char_traits<char>::eof()) << name;
        EXPECT_TRUE(in.eof()) << name;
    }
    EXPECT_EQ(g_log->takeText(), "");
}

TEST(WxnFileSecureStream, TheFileIsItsIVAndTheCipherTextUnderTheInstallationKey)
{
    ConfigDir dir;
    const std::string keyFile = dir / InstallationKey::FileName;
    const std::string text = sampleText(10000);
    ASSERT_TRUE(write(dir / "doc", text));
    EXPECT_EQ(decipherByHand(keyFile, dir / "doc"), text);

    // Single characters, each flushed at once, reach the disk enciphered
    // and in step with the key stream; so do line ends and blocks after
    // them, also a line end that follows a flush.
    const std::string path = dir / "chars";
    std::string expected;
    {
        WXNFileSecureOStream out(path.c_str(), std::ios::out | std::ios::binary, 0);
        const char pieces[] = "<a/>";
        for (const char* c = pieces; *c != '\0'; ++c) {
            out.put(*c);
            out.flush();
            expected += *c;
            ASSERT_EQ(readFile(path).size(), Encrypt::IVSize + expected.size()) << expected;
            EXPECT_EQ(decipherByHand(keyFile, path), expected);
        }
        out << "x";
        out.flush();
        out << std::endl;
        expected += "x\n";
        EXPECT_EQ(decipherByHand(keyFile, path), expected);
        out << "c";
        out << 'd';
    }
    expected += "cd";
    EXPECT_EQ(decipherByHand(keyFile, path), expected);
    EXPECT_EQ(readBlocks(path), expected);
    EXPECT_EQ(readFile(path).find("<a/>"), std::string::npos) << "clear text on disk";
    EXPECT_EQ(g_log->takeText(), "");
}

TEST(WxnFileSecureStream, ForeignOrPlainFilesDecipherToNoise)
{
    ConfigDir dir;
    const std::string text = sampleText(5000);
    ASSERT_TRUE(write(dir / "good", text));
    g_log->takeText();

    // A file in clear under the enciphered name gives neither its text nor
    // its markup back.
    writeFile(dir / "plain", text);
    const std::string plain = readBlocks(dir / "plain");
    EXPECT_EQ(plain.size(), text.size() - Encrypt::IVSize);
    EXPECT_EQ(plain.find("<Role"), std::string::npos);

    // Nor does a file of this installation read under another key.
    writeFile(dir / InstallationKey::FileName, std::string(InstallationKey::KeySize, 'k'), 0600);
    const std::string foreign = readBlocks(dir / "good");
    EXPECT_EQ(foreign.size(), text.size());
    EXPECT_EQ(foreign.find("<Role"), std::string::npos);
    EXPECT_EQ(g_log->takeText(), "");

    // Shorter than an IV, but not empty, is no file of this kind at all.
    for (size_t n : {size_t(1), size_t(Encrypt::IVSize - 1)}) {
        writeFile(dir / "short", std::string(n, 'x'));
        EXPECT_EQ(readBlocks(dir / "short"), "<refused>") << n;
        EXPECT_NE(g_log->takeText().find("Encrypt|1|Enciphered file " + (dir / "short") +
                                 " is shorter than its initialisation vector"),
                  std::string::npos)
            << n;
    }
}

TEST(WxnFileSecureStream, OpenFailuresLeaveExistingFilesAlone)
{
    ConfigDir dir;
    EXPECT_EQ(readBlocks(dir / "missing"), "<refused>");
    {
        WXNFileSecureIStream in((dir / "missing").c_str(), std::ios::in, 0);
        EXPECT_FALSE(in.is_open());
        EXPECT_EQ(in.get(), std::char_traits<char>::eof());
    }
    {
        WXNFileSecureOStream out((dir / "no/such/dir/file").c_str(), std::ios::out, 0);
        EXPECT_FALSE(out.is_open());
        EXPECT_FALSE(out.good());
        out.close();
        EXPECT_TRUE(out.fail());
    }
    {
        // One key stream per file: appending would start a second one.
        ASSERT_TRUE(write(dir / "kept", "old content"));
        WXNFileSecureOStream out((dir / "kept").c_str(), std::ios::out | std::ios::app, 0);
        EXPECT_FALSE(out.is_open());
        EXPECT_EQ(readBlocks(dir / "kept"), "old content");
    }
    EXPECT_NE(g_log->takeText().find("Cannot append to the enciphered file"), std::string::npos);

    // Without the configuration directory there is no key and no fallback,
    // and an existing file is not truncated.
    ::unsetenv("PELK_QUMO_DIR_CONFIG");
    {
        WXNFileSecureOStream out((dir / "nokey").c_str(), std::ios::out, 0);
        EXPECT_FALSE(out.is_open());
        WXNFileSecureOStream over((dir / "kept").c_str(), std::ios::out, 0);
        EXPECT_FALSE(over.is_open());
    }
    EXPECT_FALSE(wxntest::exists(dir / "nokey"));
    EXPECT_EQ(readFile(dir / "kept").size(), Overhead + 11);
    EXPECT_EQ(readBlocks(dir / "kept"), "<refused>");
    EXPECT_NE(g_log->takeText().find("configuration directory (PELK_QUMO_DIR_CONFIG) is not set"),
              std::string::npos);
}

TEST(WxnFileSecureStream, PositionsCountClearBytesAndOnlyMoveForward)
{
    ConfigDir dir;
    const std::string text = sampleText(20000);
    {
        WXNFileSecureOStream out((dir / "doc").c_str(), std::ios::out, 0);
        EXPECT_EQ(out.tellp(), 0);
        out << text.substr(0, 10);
        EXPECT_EQ(out.tellp(), 10);
        out.flush();
        out << text.substr(10);
        EXPECT_EQ(out.tellp(), 20000);
        // The key stream cannot be rewound.
        EXPECT_FALSE(out.seekp(5));
        out.clear();
    }
    WXNFileSecureIStream in((dir / "doc").c_str(), std::ios::in, 0);
    EXPECT_EQ(in.tellg(), 0);
    char c = 0;
    in.get(c);
    EXPECT_EQ(in.tellg(), 1);
    // Forward within the block, then far beyond it, then back: refused.
    struct Step {
        std::streamoff to;
        bool moves;
    } const steps[] = {{1, true}, {100, true}, {15000, true}, {14999, false}, {19999, true}};
    for (const Step& s : steps) {
        in.clear();
        const bool moved = static_cast<bool>(in.seekg(s.to));
        EXPECT_EQ(moved, s.moves) << s.to;
        if (!s.moves)
            continue;
        EXPECT_EQ(in.tellg(), s.to) << s.to;
        EXPECT_EQ(in.peek(), text[static_cast<size_t>(s.to)]) << s.to;
    }
    in.clear();
    EXPECT_FALSE(in.seekg(0, std::ios::end));
    in.clear();
    EXPECT_EQ(in.get(), text[19999]);
    EXPECT_EQ(in.get(), std::char_traits<char>::eof());
}

TEST(WxnFileSecureStream, SetCipherOnBothSidesBeforeTheFirstByte)
{
    ConfigDir dir;
    {
        WXNFileSecureOStream out((dir / "doc").c_str(), std::ios::out, 0);
        out.SetCipher("an explicit key", "an explicit iv");
        out << "under the given texts";
    }
    // The given IV text is what leads the file.
    EXPECT_EQ(readFile(dir / "doc").substr(0, 15), std::string("an explicit iv", 15));
    {
        WXNFileSecureIStream in((dir / "doc").c_str(), std::ios::in, 0);
        in.SetCipher("an explicit key", "an explicit iv");
        std::string text;
        std::getline(in, text);
        EXPECT_EQ(text, "under the given texts");
    }
    EXPECT_NE(readBlocks(dir / "doc"), "under the given texts");
}

TEST(WxnFileSecureStream, InstallationKeyIsCreatedOnceOwnerOnly)
{
    ConfigDir dir;
    const std::string keyFile = dir / InstallationKey::FileName;
    EXPECT_EQ(InstallationKey::path().buffer(), keyFile);
    ASSERT_FALSE(wxntest::exists(keyFile));

    // Racing first users all end up with the one key that reached the disk.
    std::vector<std::string> keys(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < keys.size(); ++i)
        threads.emplace_back([&keys, i] {
            InstallationKey key;
            if (key.isValid())
                keys[i].assign(reinterpret_cast<const char*>(key.cipherKey().buffer()),
                               key.cipherKey().size());
        });
    for (std::thread& t : threads)
        t.join();
    const std::string onDisk = readFile(keyFile);
    ASSERT_EQ(onDisk.size(), InstallationKey::KeySize);
    for (const std::string& k : keys)
        EXPECT_EQ(k, onDisk);
    EXPECT_EQ(wxntest::fileMode(keyFile), 0600);
    EXPECT_EQ(wxntest::listDir(dir.path()), std::vector<std::string>{InstallationKey::FileName});

    InstallationKey again;
    ASSERT_TRUE(again.isValid());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(again.cipherKey().buffer()), 16), onDisk);

    // A key file of the wrong size, or a link in its place, is not used.
    writeFile(keyFile, "short", 0600);
    EXPECT_FALSE(InstallationKey().isValid());
    ::unlink(keyFile.c_str());
    ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), keyFile.c_str()), 0);
    writeFile(dir / "elsewhere", onDisk, 0600);
    EXPECT_FALSE(InstallationKey().isValid());
    const std::string log = g_log->takeText();
    EXPECT_NE(log.find("is not a file of 16 bytes"), std::string::npos) << log;
    EXPECT_NE(log.find("Cannot open the installation key"), std::string::npos) << log;
}
