// The enciphered file streams, their cipher and the installation key: a
// file is its IV and the AES-128-OFB cipher text of its clear text under the
// installation key, what is written reads back whatever the split, single
// characters reach the disk enciphered, every file has its own IV, and a
// file under another key or in clear deciphers to noise, never to its text.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Encrypt.h"
#include "InstallationKey.h"
#include "SecurityTestLog.h"
#include "TlsAdapterStart.h"
#include "WXNFileSecureIStream.h"
#include "WXNFileSecureOStream.h"
#include "WXNLog.h"
#include "../../test/wxn_test_util.h"

namespace {

using qumo::crypto::Encrypt;
using qumo::crypto::InstallationKey;
using wxntest::readFile;
using wxntest::TempDir;
using wxntest::writeFile;

const size_t Overhead = Encrypt::IVSize;

sectest::RecordingLog* g_log = nullptr;

class Logging : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_log = new sectest::RecordingLog();
        WXNLog::Initialize(WXNLog::CIMOMLOG, g_log, "cimomlog.txt");
        sectest::startTlsAdapter();
        g_log->take();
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

// The file deciphered without the streams: the first IVSize bytes are the
// IV, the rest AES-128-OFB under the key file's 16 bytes; "<bad>" when
// either file is too short or the cipher fails.
std::string decipherByHand(const std::string& keyFile, const std::string& file)
{
    const std::string key = readFile(keyFile);
    const std::string disk = readFile(file);
    if (key.size() != 16 || disk.size() < Encrypt::IVSize)
        return "<bad>";
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(disk.data());
    std::string clear(disk.size() - Encrypt::IVSize + 16, '\0');
    unsigned char* out = reinterpret_cast<unsigned char*>(&clear[0]);
    int n = 0;
    int last = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const bool ok =
        ctx != nullptr &&
        EVP_DecryptInit_ex(ctx, EVP_aes_128_ofb(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.data()), bytes) == 1 &&
        EVP_DecryptUpdate(ctx, out, &n, bytes + Encrypt::IVSize,
                          static_cast<int>(disk.size() - Encrypt::IVSize)) == 1 &&
        EVP_DecryptFinal_ex(ctx, out + n, &last) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return "<bad>";
    clear.resize(static_cast<size_t>(n + last));
    return clear;
}

std::string logText()
{
    std::string text;
    for (const std::string& line : g_log->take())
        text += line + "\n";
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
        // A mix of line reads, single characters and blocks.
        WXNFileSecureIStream in(path.c_str(), std::ios::in | std::ios::binary, 0);
        std::string mixed, line;
        std::getline(in, line);
        mixed += line + "\n";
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
    EXPECT_EQ(logText(), "");
}

TEST(WxnFileSecureStream, EveryFileHasItsOwnIV)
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

    // An empty text makes a file of IV and tag alone, and reads back empty.
    ASSERT_TRUE(write(dir / "empty", ""));
    EXPECT_EQ(readFile(dir / "empty").size(), Overhead);
    EXPECT_EQ(readBlocks(dir / "empty"), "");
}

TEST(WxnFileSecureStream, TheFileIsItsIVAndTheCipherTextUnderTheInstallationKey)
{
    ConfigDir dir;
    const std::string keyFile = dir / InstallationKey::FileName;
    const std::string text = sampleText(10000);
    ASSERT_TRUE(write(dir / "doc", text));
    EXPECT_EQ(decipherByHand(keyFile, dir / "doc"), text);

    // Single characters, each flushed at once, reach the disk enciphered
    // and in step with the key stream; so do line ends and blocks after them.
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
        out << std::endl;
        expected += "\n";
        EXPECT_EQ(decipherByHand(keyFile, path), expected);
        out << "c";
        out << 'd';
    }
    expected += "cd";
    EXPECT_EQ(decipherByHand(keyFile, path), expected);
    EXPECT_EQ(readBlocks(path), expected);
    EXPECT_EQ(readFile(path).find("<a/>"), std::string::npos) << "clear text on disk";
    EXPECT_EQ(logText(), "");
}

TEST(WxnFileSecureStream, ForeignOrPlainFilesDecipherToNoise)
{
    ConfigDir dir;
    const std::string text = sampleText(5000);
    ASSERT_TRUE(write(dir / "good", text));
    logText();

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
    EXPECT_EQ(logText(), "");

    // Shorter than an IV is no file of this kind at all.
    for (const std::string& bytes : {std::string(), std::string(Encrypt::IVSize - 1, 'x')}) {
        writeFile(dir / "short", bytes);
        EXPECT_EQ(readBlocks(dir / "short"), "<refused>") << bytes.size();
        EXPECT_NE(logText().find("Encrypt|1|Enciphered file " + (dir / "short") +
                                 " is shorter than its initialisation vector"),
                  std::string::npos)
            << bytes.size();
    }
}

TEST(WxnFileSecureStream, OpenFailures)
{
    ConfigDir dir;
    EXPECT_EQ(readBlocks(dir / "missing"), "<refused>");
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
    EXPECT_NE(logText().find("Cannot append to the enciphered file"), std::string::npos);

    // Without the configuration directory there is no key, and no fallback.
    ::unsetenv("PELK_QUMO_DIR_CONFIG");
    {
        WXNFileSecureOStream out((dir / "nokey").c_str(), std::ios::out, 0);
        EXPECT_FALSE(out.is_open());
    }
    EXPECT_FALSE(wxntest::exists(dir / "nokey"));
    EXPECT_EQ(readBlocks(dir / "kept"), "<refused>");
    EXPECT_NE(logText().find("configuration directory (PELK_QUMO_DIR_CONFIG) is not set"),
              std::string::npos);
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
    const std::string log = logText();
    EXPECT_NE(log.find("is not a file of 16 bytes"), std::string::npos) << log;
    EXPECT_NE(log.find("Cannot open the installation key"), std::string::npos) << log;
}

TEST(WxnFileSecureStream, CipherKeepsItsPlaceInTheKeyStream)
{
    ConfigDir dir;
    InstallationKey key;
    ASSERT_TRUE(key.isValid());
    std::vector<unsigned char> clear(100);
    for (size_t i = 0; i < clear.size(); ++i)
        clear[i] = static_cast<unsigned char>(i * 7);

    Encrypt whole(key.cipherKey(), nullptr);
    std::vector<unsigned char> once(100);
    ASSERT_TRUE(whole.EncryptData(clear.data(), 100, once.data()));
    EXPECT_NE(once, clear);

    // Same IV, split 1 + 7 + 92: the same cipher text.
    Encrypt split(key.cipherKey(), whole.iv());
    std::vector<unsigned char> split3(100);
    ASSERT_TRUE(split.EncryptData(clear.data(), 1, split3.data()));
    ASSERT_TRUE(split.EncryptData(clear.data() + 1, 7, split3.data() + 1));
    ASSERT_TRUE(split.EncryptData(clear.data() + 8, 92, split3.data() + 8));
    EXPECT_EQ(split3, once);

    // Deciphered in place, byte by byte.
    Encrypt back(key.cipherKey(), whole.iv());
    for (size_t i = 0; i < once.size(); ++i)
        ASSERT_TRUE(back.DecryptData(&once[i], 1, &once[i]));
    EXPECT_EQ(once, clear);
    EXPECT_EQ(whole.algorithm(), SSL_SYM_ALG_AES_128_OFB);

    // A key of the wrong size makes an object that refuses to work.
    Encrypt broken(WXNSecureBuffer(reinterpret_cast<const unsigned char*>("short"), 5), nullptr);
    EXPECT_FALSE(broken.isReady());
    EXPECT_FALSE(broken.EncryptData(clear.data(), 1, split3.data()));
    EXPECT_NE(logText().find("Encrypt|1|Encrypt object is invalid"), std::string::npos);
}
