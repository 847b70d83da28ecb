// Secret strings: clear-text strings in wiped memory, the stored form of
// encrypted strings, and the site master key file that keys them.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstddef>
#include <dirent.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "CI_BlackString_U.h"
#include "CI_CryptoCtx_U.h"
#include "CI_CryptoPtr_U.h"
#include "CI_Encryptor_U.h"
#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_RedString_U.h"
#include "CI_TypedEncryptor_U.h"
#include "dv_si_crypto.h"
#include "dv_si_fsquery.h"
#include "net/CI_SiteConstants.h"
#include "zedavu_test_util.h"

namespace {

using zvtest::str;
using Bytes = std::vector<unsigned char>;

using zvtest::ScopedEnv;

std::string loggedSinceLastCall()
{
    return zvtest::loggedText();
}

std::string hexOf(unsigned char const* p, size_t n)
{
    static char const d[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

std::string hexOf(CI_String const& s)
{
    return hexOf(reinterpret_cast<unsigned char const*>(s.data()), s.length());
}

std::string readFile(std::string const& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return "";
    std::string out;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    std::fclose(f);
    return out;
}

// The whole text of the exception f throws (and its code), or "".
template <class F>
std::string thrownText(F f, dv_err_t* code = nullptr)
{
    try {
        f();
    } catch (CI_Exception const& e) {
        if (code != nullptr)
            *code = e.getCode();
        return str(e.asString(10000));
    }
    return "";
}

// Each test gets a directory of its own for key files, named by DV_KEYFILE.
class SecretTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/secretstring.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _dir = pattern;
        _key = _dir + "/imk.dat";
        _env.reset(new ScopedEnv("DV_KEYFILE", _key.c_str()));
        loggedSinceLastCall();
    }
    void TearDown() override
    {
        _env.reset();
        std::string cmd = "rm -rf '" + _dir + "'";
        (void)std::system(cmd.c_str());
    }
    std::string write(std::string const& name, std::string const& content, mode_t mode = 0600)
    {
        std::string path = _dir + "/" + name;
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, content.data(), content.size()), (ssize_t)content.size());
        close(fd);
        chmod(path.c_str(), mode);
        return path;
    }
    std::vector<std::string> entries()
    {
        std::vector<std::string> names;
        DIR* d = opendir(_dir.c_str());
        while (dirent* e = d != nullptr ? readdir(d) : nullptr) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        }
        if (d != nullptr)
            closedir(d);
        return names;
    }
    std::string _dir, _key;
    std::unique_ptr<ScopedEnv> _env;
};

// An unlocked key record for master, written as the outside tool would.
std::string unlockedKeyText(Bytes const& master, unsigned char version = 1)
{
    unsigned char rec[70] = {version, 0, 0};
    for (int i = 0; i < 16; ++i)
        rec[6 + i] = static_cast<unsigned char>(i * 7 + 1);
    std::memcpy(rec + 22, master.data(), 32);
    si_crypto_ctx sha = {}, md5 = {}, aes = {};
    unsigned char digest[20], fileKey[16];
    EXPECT_EQ(dv_si_crypto_init(&sha, nullptr, 0, SI_CRYPTO_SHA1, 0), 0);
    EXPECT_EQ(dv_si_crypto_updatehash(&sha, master.data(), 32), 0);
    EXPECT_EQ(dv_si_crypto_finalizehash(&sha, digest), 0);
    dv_si_crypto_destroy(&sha);
    std::memcpy(rec + 54, digest, 16);
    unsigned char in[33] = {};
    std::memcpy(in + 24, CI_SiteConstants::SITE_LABEL, 9);
    EXPECT_EQ(dv_si_crypto_init(&md5, nullptr, 0, SI_CRYPTO_MD5, 0), 0);
    EXPECT_EQ(dv_si_crypto_updatehash(&md5, in, sizeof in), 0);
    EXPECT_EQ(dv_si_crypto_finalizehash(&md5, fileKey), 0);
    dv_si_crypto_destroy(&md5);
    // Block by block, each XORed with the cipher block before it.
    EXPECT_EQ(dv_si_crypto_init(&aes, fileKey, 16, SI_CRYPTO_AES, 1), 0);
    for (int b = 0; b < 3; ++b) {
        unsigned char* blk = rec + 22 + 16 * b;
        for (int i = 0; i < 16; ++i)
            blk[i] ^= blk[i - 16];
        EXPECT_EQ(dv_si_crypto_encrypt(&aes, blk, blk), 0);
    }
    dv_si_crypto_destroy(&aes);
    return hexOf(rec, sizeof rec);
}

Bytes masterKey(unsigned char seed)
{
    Bytes m(32);
    for (int i = 0; i < 32; ++i)
        m[i] = static_cast<unsigned char>(seed + i);
    return m;
}

// The AES key of appID under master, derived independently of the library.
Bytes appKey(Bytes const& master, std::string const& appID)
{
    std::string data = appID + std::string(CI_SiteConstants::SITE_LABEL, 8);
    si_crypto_ctx mac = {};
    unsigned char out[16];
    EXPECT_EQ(dv_si_crypto_init(&mac, master.data(), 32, SI_CRYPTO_HMAC_SHA1, 0), 0);
    EXPECT_EQ(dv_si_crypto_hmac(&mac, reinterpret_cast<unsigned char const*>(data.data()),
                                data.size(), 16, out),
              0);
    dv_si_crypto_destroy(&mac);
    return Bytes(out, out + 16);
}

// The clear blocks of a stored form under key, the vector left in place.
Bytes rawDecrypt(Bytes const& key, CI_String const& stored)
{
    Bytes b(stored.data(), stored.data() + stored.length());
    si_crypto_ctx aes = {};
    EXPECT_EQ(dv_si_crypto_init(&aes, key.data(), 16, SI_CRYPTO_AES, 0), 0);
    unsigned char chain[16];
    std::memcpy(chain, b.data(), 16);
    EXPECT_EQ(dv_si_crypto_cbc_decrypt(&aes, chain, b.data() + 16, b.data() + 16, b.size() - 16), 0);
    dv_si_crypto_destroy(&aes);
    return b;
}

TEST(RedString, SubstringsCopiesAndAppending)
{
    CI_RedString_U two(CI_String("ab"));
    CI_RedString_U whole = two(0, 2);
    EXPECT_EQ(whole.data(), two.data());  // shared
    EXPECT_EQ(two(0).data(), two.data());
    EXPECT_TRUE(two(1, 2).isNull());       // runs past the end
    CI_RedString_U tail = two(1, 1);
    EXPECT_EQ(str(tail), "b");
    EXPECT_NE(tail.data(), two.data() + 1);  // a copy of its own
    EXPECT_TRUE(two(3, 0).isNull());

    CI_RedString_U joined = two + CI_RedString_U(CI_String("cd"));
    EXPECT_EQ(str(joined), "abcd");
    EXPECT_EQ(str(two), "ab");
    CI_RedString_U empty;
    empty += CI_String();
    EXPECT_FALSE(empty.isNone());

    char buf[] = "secret";
    CI_RedString_U moved;
    moved.moveTo(buf, CI_String::NPOS);
    EXPECT_EQ(str(moved), "secret");
    EXPECT_EQ(std::string(buf, 6), std::string(6, '\0'));

    std::istringstream in("  word rest");
    CI_RedString_U w;
    in >> w;
    EXPECT_EQ(str(w), "word");
    EXPECT_TRUE(w == "word");
    EXPECT_TRUE(w == CI_String("word"));
}

TEST_F(SecretTest, StoredFormUnderTheDerivedKey)
{
    // A key file of the outside tool's format with a known master key: the
    // stored bytes are checked with a key derived here, not by the library.
    Bytes const master = masterKey(0x40);
    write("imk.dat", unlockedKeyText(master));
    CI_CryptoPtr_U ptr(CI_String("test application"));
    Bytes const key = appKey(master, "test application");
    struct Case {
        size_t length;
        size_t stored;
    } const cases[] = {{1, 32}, {15, 32}, {16, 32}, {17, 48}, {32, 48}, {33, 64}};
    for (auto const& c : cases) {
        std::string clear;
        for (size_t i = 0; i < c.length; ++i)
            clear += static_cast<char>('a' + i % 26);
        CI_BlackString_U black(CI_RedString_U(CI_String(clear.data(), clear.size())), ptr);
        ASSERT_EQ(black.length(), c.stored) << c.length << " bytes";
        size_t fill = (16 - c.length % 16) % 16;
        unsigned char first = static_cast<unsigned char>(black.data()[0]);
        EXPECT_EQ(first ^ static_cast<unsigned char>(clear[0]), 0xEF + fill) << c.length;
        Bytes plain = rawDecrypt(key, black.asString());
        EXPECT_EQ(std::string(plain.begin() + 16, plain.begin() + 16 + c.length), clear);
        EXPECT_EQ(hexOf(plain.data() + 16 + c.length, fill), std::string(2 * fill, 'f'));
        EXPECT_EQ(str(black.decrypt(ptr)), clear) << c.length << " bytes";
        EXPECT_EQ(str(black.asRedString(ptr)), clear);
    }
    EXPECT_EQ(str(ptr.keyFile()), _key);
    EXPECT_EQ(loggedSinceLastCall().find("Created"), std::string::npos);
}

TEST_F(SecretTest, EmptyAndUndecryptableForms)
{
    CI_CryptoPtr_U ptr(CI_String("test application"));
    CI_BlackString_U e1(CI_RedString_U(), ptr), e2(CI_RedString_U(), ptr);
    ASSERT_EQ(e1.length(), 16u);
    EXPECT_NE(hexOf(e1.asString()), hexOf(e2.asString()));  // random
    EXPECT_TRUE(e1.decrypt(ptr).isNull());

    std::string const invalid = "<ENCOUNTERED NON-DECRYPTABLE BLACK STRING>";
    EXPECT_EQ(str(CI_BlackString_U::invalidString), invalid);
    EXPECT_EQ(str(CI_BlackString_U(CI_String()).decrypt(ptr)), invalid);
    EXPECT_EQ(str(CI_BlackString_U(CI_String(std::string(20, 'x').c_str())).decrypt(ptr)), invalid);

    // Another identifier's key never throws; it gives the text or garbage.
    CI_BlackString_U black(CI_RedString_U(CI_String("hidden")), ptr);
    CI_CryptoPtr_U other(CI_String("another application"));
    CI_RedString_U wrong = black.decrypt(other);
    EXPECT_NE(str(wrong), "hidden");

    // Re-keying what does not decrypt is refused and changes nothing.
    CI_BlackString_U broken(CI_String(std::string(20, 'x').c_str()));
    dv_err_t code = 0;
    EXPECT_NE(thrownText([&] { broken.reKey(other, ptr); }, &code), "");
    EXPECT_EQ(code, CI_EDECRYPT);
    EXPECT_EQ(str(broken.asString()), std::string(20, 'x'));
    CI_BlackString_U copy(black);
    copy.reKey(other, ptr);
    EXPECT_EQ(str(copy.decrypt(other)), "hidden");
    EXPECT_NE(str(copy.decrypt(ptr)), "hidden");

    std::ostringstream out;
    out << black;
    EXPECT_EQ(out.str(), "");

    // Encrypting in place leaves a text that shares the clear bytes alone.
    CI_String shared("shared clear");
    CI_BlackString_U inPlace(shared);
    inPlace.encrypt(ptr);
    EXPECT_EQ(str(shared), "shared clear");
    EXPECT_EQ(inPlace.length(), 32u);
    EXPECT_EQ(str(inPlace.decrypt(ptr)), "shared clear");
}

TEST_F(SecretTest, KeyMadeAtFirstUse)
{
    ASSERT_NE(access(_key.c_str(), F_OK), 0);
    CI_CryptoPtr_U ptr(CI_String("test application"));
    ASSERT_NE(ptr.get(), nullptr);
    struct stat st;
    ASSERT_EQ(stat(_key.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, geteuid());
    std::string text = readFile(_key);
    ASSERT_EQ(text.size(), 140u);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
    EXPECT_EQ(text.substr(0, 2), "01");
    EXPECT_EQ(text.substr(4, 2), "80") << "location lock";
    EXPECT_EQ(entries(), std::vector<std::string>{"imk.dat"});  // no temporary left
    std::string log = loggedSinceLastCall();
    EXPECT_NE(log.find("Created the site master key file \"" + _key + "\""), std::string::npos)
        << log;
    EXPECT_EQ(log.find(text.substr(12, 40)), std::string::npos) << "key text logged";

    // A second pointer reads the same key.
    CI_BlackString_U black(CI_RedString_U(CI_String("payload")), ptr);
    CI_CryptoPtr_U again(CI_String("test application"));
    EXPECT_EQ(str(black.decrypt(again)), "payload");
    EXPECT_EQ(text, readFile(_key));

    // The lock: a copy of the file under another name is refused.
    std::string copyPath = write("copy.dat", text);
    CI_CryptoPtr_U copied(CI_String("test application"), CI_String(copyPath.c_str()));
    dv_err_t code = 0;
    std::string why = thrownText([&] { copied.get(); }, &code);
    EXPECT_EQ(code, CI_EBLACKSTRING_CHECKSUM);
    EXPECT_NE(why.find("Data integrity check for the contents in the IMK file failed"),
              std::string::npos) << why;
    EXPECT_NE(why.find("While creating the context"), std::string::npos) << why;

    // Lost key: the next user makes a new one, and the old strings show it.
    // The stored form has no tag, so about one in sixteen reads as garbage
    // instead of the marker text; never as the old secret.
    std::vector<CI_BlackString_U> old;
    for (int i = 0; i < 32; ++i)
        old.emplace_back(CI_RedString_U(CI_String(("payload " + std::to_string(i)).c_str())), ptr);
    ASSERT_EQ(unlink(_key.c_str()), 0);
    CI_CryptoPtr_U fresh(CI_String("test application"));
    int marked = 0;
    for (int i = 0; i < 32; ++i) {
        std::string got = str(old[i].decrypt(fresh));
        EXPECT_NE(got, "payload " + std::to_string(i));
        marked += got == str(CI_BlackString_U::invalidString);
    }
    EXPECT_GE(marked, 20);
    EXPECT_NE(readFile(_key), text);
}

TEST_F(SecretTest, TwoProcessesMakingTheKeyShareOneFile)
{
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> kids;
    std::vector<int> outs;
    for (int k = 0; k < 2; ++k) {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            char c;
            (void)!::write(ready[1], "r", 1);
            (void)!::read(go[0], &c, 1);  // both start together
            try {
                CI_CryptoPtr_U ptr(CI_String("test application"));
                CI_BlackString_U b(CI_RedString_U(CI_String(k == 0 ? "first" : "second")), ptr);
                std::string h = hexOf(b.asString());
                (void)!::write(out[1], h.data(), h.size());
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        close(out[1]);
        kids.push_back(pid);
        outs.push_back(out[0]);
    }
    char c;
    for (int k = 0; k < 2; ++k)
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(::write(go[1], "gg", 2), 2);
    std::vector<std::string> stored;
    for (int k = 0; k < 2; ++k) {
        int status = 0;
        ASSERT_EQ(waitpid(kids[k], &status, 0), kids[k]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        stored.push_back(zvtest::readToEnd(outs[k]));
        close(outs[k]);
    }
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        close(fd);
    EXPECT_EQ(entries(), std::vector<std::string>{"imk.dat"});
    CI_CryptoPtr_U ptr(CI_String("test application"));
    char const* want[] = {"first", "second"};
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(stored[k].size(), 64u);
        std::string bytes;
        for (size_t i = 0; i < stored[k].size(); i += 2)
            bytes += static_cast<char>(std::stoi(stored[k].substr(i, 2), nullptr, 16));
        CI_BlackString_U b(CI_String(bytes.data(), bytes.size()));
        EXPECT_EQ(str(b.decrypt(ptr)), want[k]);
    }
}

TEST_F(SecretTest, RefusedKeyFiles)
{
    std::string text = unlockedKeyText(masterKey(1));
    struct Case {
        char const* what;
        std::string content;
        mode_t mode;
        uid_t owner;
        dv_err_t code;
        std::string words;
    } const cases[] = {
        {"group-readable", text, 0640, 0, CI_EBLACKSTRING_OPEN, "Failed to open file \"" + _key + "\""},
        {"world-writable", text, 0602, 0, CI_EBLACKSTRING_OPEN, "group or others"},
        {"another user's", text, 0600, 65534, CI_EBLACKSTRING_OPEN, "belongs to user 65534"},
        {"139 bytes", text.substr(0, 139), 0600, 0, CI_EBLACKSTRING_READ,
         "Failed to read from file \"" + _key + "\""},
        {"version 2", "02" + text.substr(2), 0600, 0, CI_EBLACKSTRING_NEWER_IMK,
         "Unable to read IMK from file: " + _key +
             " due to; version of the IMK is later than currently supported."},
        {"not hexadecimal", text.substr(0, 60) + "zz" + text.substr(62), 0600, 0, CI_EENCODING,
         "Incorrect encoding of hex"},
        {"newline inside", text.substr(0, 60) + "\n" + text.substr(61), 0600, 0, CI_EENCODING,
         "Incorrect encoding of hex"},
    };
    for (auto const& c : cases) {
        write("imk.dat", c.content, c.mode);
        if (c.owner != 0) {
            ASSERT_EQ(chown(_key.c_str(), c.owner, static_cast<gid_t>(-1)), 0);
        }
        CI_CryptoPtr_U ptr(CI_String("test application"));
        dv_err_t code = 0;
        std::string why = thrownText([&] { ptr.get(); }, &code);
        EXPECT_EQ(code, c.code) << c.what << ": " << why;
        EXPECT_NE(why.find(c.words), std::string::npos) << c.what << ": " << why;
        EXPECT_NE(why.find("While creating the context"), std::string::npos) << c.what;
        EXPECT_EQ(why.find(text.substr(20, 30)), std::string::npos) << c.what << ": key text shown";
        EXPECT_EQ(readFile(_key), c.content) << c.what << ": never replaced";
        unlink(_key.c_str());
    }
    // 200 bytes are read as their first 140.
    write("imk.dat", text + std::string(60, '\n'));
    CI_CryptoPtr_U ptr(CI_String("test application"));
    EXPECT_NE(ptr.get(), nullptr);
}

TEST_F(SecretTest, LazyGetIsRetriedAfterAFailure)
{
    std::string sub = _dir + "/later/imk.dat";
    ScopedEnv env("DV_KEYFILE", sub.c_str());
    CI_CryptoPtr_U ptr(CI_String("test application"));
    std::string why = thrownText([&] { ptr.get(); });
    EXPECT_NE(why.find("While creating the context"), std::string::npos) << why;
    EXPECT_TRUE(ptr.keyFile().isNone());
    ASSERT_EQ(mkdir((_dir + "/later").c_str(), 0700), 0);
    EXPECT_NE(ptr.get(), nullptr);
    EXPECT_EQ(str(ptr.keyFile()), sub);
    // The resolved path stays with the pointer.
    ScopedEnv moved("DV_KEYFILE", (_dir + "/elsewhere.dat").c_str());
    ptr.update(CI_String("test application"));
    EXPECT_EQ(str(ptr.keyFile()), sub);
    EXPECT_NE(access((_dir + "/elsewhere.dat").c_str(), F_OK), 0);
}

// From here on every fsync of this process fails with EIO, as on a failing
// disk; false where the kernel takes no filter.
bool fsyncFailsFromNowOn()
{
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fsync, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

TEST_F(SecretTest, AKeyThatCannotBeSyncedIsRefusedAndLeavesNothingOpen)
{
    // In a child: the filter stays with the process that sets it.
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(out[0]);
        std::string report;
        if (!fsyncFailsFromNowOn()) {
            report = "no filter";
        } else {
            // The first attempt opens whatever the first use opens for good
            // (the log); each after it must leave the count as it was.
            std::vector<std::string> failures;
            int before = 0;
            for (int attempt = 0; attempt < 3; ++attempt) {
                if (attempt == 1)
                    before = zvtest::countFds();
                CI_CryptoPtr_U ptr(CI_String("test application"));
                std::string why = thrownText([&] { ptr.get(); });
                failures.push_back(why.find("Input/output error") != std::string::npos ? "EIO" : why);
            }
            report = "failures:";
            for (const std::string& f : failures)
                report += " " + f;
            report += "; left open: " + std::to_string(zvtest::countFds() - before);
            report += "; entries: " + std::to_string(entries().size());
        }
        (void)!::write(out[1], report.data(), report.size());
        _exit(0);
    }
    close(out[1]);
    const std::string report = zvtest::readToEnd(out[0]);
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    if (report == "no filter")
        GTEST_SKIP() << "this kernel takes no seccomp filter, so no fsync can be made to fail";
    EXPECT_EQ(report, "failures: EIO EIO EIO; left open: 0; entries: 0");
    EXPECT_NE(access(_key.c_str(), F_OK), 0);
}

TEST_F(SecretTest, KeyFileWithoutKeyKeepsClearText)
{
    write("imk.dat", "0000" + std::string(136, '0'));
    loggedSinceLastCall();
    CI_CryptoPtr_U ptr(CI_String("test application"));
    EXPECT_EQ(ptr.get(), nullptr);
    CI_BlackString_U black(CI_RedString_U(CI_String("plain")), ptr);
    EXPECT_EQ(str(black.asString()), "plain");
    EXPECT_EQ(str(black.decrypt(ptr)), "plain");
    CI_CryptoPtr_U second(CI_String("test application"));
    EXPECT_EQ(second.get(), nullptr);
    std::string log = loggedSinceLastCall();
    size_t at = log.find("holds no key");
    // Once per process: an earlier test of this program may have had it.
    if (at != std::string::npos) {
        EXPECT_EQ(log.find("holds no key", at + 1), std::string::npos) << log;
    }
}

TEST_F(SecretTest, StartUpCheckNeverMakesAKey)
{
    EXPECT_EQ(CI_BlackString_U::initialize_(), 0);
    EXPECT_NE(access(_key.c_str(), F_OK), 0);
    write("imk.dat", unlockedKeyText(masterKey(2)).substr(0, 139));
    EXPECT_EQ(CI_BlackString_U::initialize_(), 22);
    write("imk.dat", unlockedKeyText(masterKey(2), 2));
    EXPECT_EQ(CI_BlackString_U::initialize_(), 22);
    write("imk.dat", unlockedKeyText(masterKey(2)));
    EXPECT_EQ(CI_BlackString_U::initialize_(), 0);
}

TEST(CryptoContext, KindsAndCopies)
{
    CI_RedString_U key(CI_String("0123456789abcdef"));
    for (si_crypto_e t : {SI_CRYPTO_SHA224, SI_CRYPTO_SHA256, SI_CRYPTO_SHA384, SI_CRYPTO_SHA512}) {
        dv_err_t code = zvtest::codeOf([&] { CI_CryptoCtx_U c(key, t); });
        EXPECT_EQ(code, EINVAL) << t;
    }
    CI_CryptoCtx_U aes(key, SI_CRYPTO_AES);
    CI_CryptoCtx_U copy(aes);
    aes.destroyContext();
    unsigned char in[16] = {1}, out[16], back[16];
    ASSERT_EQ(dv_si_crypto_encrypt(copy.eContext(), in, out), 0);
    ASSERT_EQ(dv_si_crypto_decrypt(copy.dContext(), out, back), 0);
    EXPECT_EQ(std::memcmp(in, back, 16), 0);
    CI_CryptoCtx_U mac(key, SI_CRYPTO_HMAC_SHA1);
    mac = copy;
    EXPECT_EQ(mac.cryptoType(), SI_CRYPTO_AES);
    CI_CryptoCtx_U md5(key, SI_CRYPTO_MD5);
    EXPECT_NE(md5.hContext()->crypto, nullptr);
    EXPECT_EQ(md5.eContext()->crypto, nullptr);
}

TEST(StoredSecret, PlainTextsAndTheirDecoding)
{
    using E = CI_Encryptor_U;
    CI_Encryptor_U enc;
    EXPECT_EQ(str(enc.storable(CI_String("abc"), E::STRING)), "#3#STRING#616263");
    EXPECT_EQ(str(enc.storable(CI_String(""), E::STRING)), "#0#STRING#");
    EXPECT_EQ(str(E::toHexString(CI_String("\x01\xab", 2))), "01ab");
    EXPECT_EQ(str(E::fromHexString(CI_String("01AB"))), "\x01\xab");
    EXPECT_EQ(str(E::type_to_string(E::ENCRYPTED)), "ENCRYPTED");

    struct Case {
        char const* text;
        E::Type type;
        size_t length;
        std::string payload;
    } const cases[] = {
        {"#3#STRING#616263", E::STRING, 3, "abc"},
        {"#0#STRING#", E::STRING, 0, ""},
        {"#2#ENCRYPTED#0a0B", E::ENCRYPTED, 2, "\x0a\x0b"},
        {"#x#STRING#61", E::STRING, 0, "a"},  // atoi reads no digits
        // Plain values, returned as they are.
        {"abc", E::STRING, 3, "abc"},
        {"#5#STRING", E::STRING, 9, "#5#STRING"},
        {"##STRING#61", E::STRING, 11, "##STRING#61"},
        {"#1#TEXT#61", E::STRING, 10, "#1#TEXT#61"},
        {"#1#", E::STRING, 3, "#1#"},
        {"", E::STRING, 0, ""},
    };
    for (auto const& c : cases) {
        E::Type t = E::ENCRYPTED;
        size_t length = 99;
        CI_String out = E::stripType(CI_String(c.text), t, length);
        EXPECT_EQ(str(out), c.payload) << c.text;
        EXPECT_EQ(t, c.type) << c.text;
        EXPECT_EQ(length, c.length) << c.text;
        EXPECT_EQ(str(enc.visible(CI_String(c.text))),
                  c.type == E::STRING ? c.payload : std::string(std::min(c.length, c.payload.size()), '*'))
            << c.text;
    }
    E::Type t;
    size_t length;
    dv_err_t code = zvtest::codeOf([&] { E::stripType(CI_String("#3#STRING#61626"), t, length); });
    EXPECT_EQ(code, CI_EENCODING);
    EXPECT_EQ(zvtest::codeOf([&] { enc.visible(CI_String("#1#STRING#zz")); }), CI_EENCODING);

    // Encrypting needs the crypto pointer.
    EXPECT_EQ(zvtest::codeOf([&] { enc.storable(CI_String("abc"), E::ENCRYPTED); }), CI_ENOCRYPTCONF);
    EXPECT_EQ(zvtest::codeOf([&] { enc.cleartext(CI_String("#1#ENCRYPTED#00")); }), CI_ENOCRYPTCONF);
    EXPECT_EQ(str(enc.cleartext(CI_String("#3#STRING#616263"))), "abc");
    EXPECT_EQ(str(enc.cleartext(CI_String("plain"))), "plain");
}

TEST_F(SecretTest, EncryptedStoredSecrets)
{
    using E = CI_Encryptor_U;
    CI_Encryptor_U enc(CI_String("settings application"));
    EXPECT_EQ(zvtest::codeOf([&] { enc.setCrypto(CI_String("again")); }), CI_ECRYPTCONFEXISTS);
    CI_String stored = enc.storable(CI_String("password"), E::ENCRYPTED);
    std::string text = str(stored);
    ASSERT_EQ(text.substr(0, 13), "#8#ENCRYPTED#");
    EXPECT_EQ(text.size(), 13u + 64u);  // 32 stored bytes
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef", 13), std::string::npos);
    EXPECT_EQ(str(enc.cleartext(stored)), "password");
    EXPECT_EQ(str(enc.visible(stored)), "********");
    enc.setAsterixes(3);
    EXPECT_EQ(str(enc.visible(stored)), "***");
    EXPECT_EQ(str(enc.visible(CI_String("#3#STRING#616263"))), "abc");

    // A stored form of a length no key opens: CI_EDECRYPT, chained once more.
    try {
        enc.cleartext(CI_String(("#1#ENCRYPTED#" + std::string(40, 'a')).c_str()));
        ADD_FAILURE() << "20 stored bytes decrypted";
    } catch (CI_ExError const& e) {
        EXPECT_EQ(e.getCode(), CI_EDECRYPT);
        ASSERT_NE(e.getNext(), nullptr);
        EXPECT_EQ(e.getNext()->getCode(), CI_EDECRYPT);
    }
    // Another salt's key refuses (or, without a tag, rarely gives garbage).
    CI_Encryptor_U other(CI_String("other application"));
    dv_err_t code = 0;
    std::string got;
    code = zvtest::codeOf([&] { got = str(other.cleartext(stored)); });
    EXPECT_TRUE(code == CI_EDECRYPT || (code == 0 && got != "password")) << code;

    CI_TypedEncryptor_U typed(CI_String("settings application"));
    EXPECT_EQ(typed.getType(CI_String("pw")), E::STRING);
    EXPECT_EQ(typed.setType(CI_String("pw"), E::ENCRYPTED), 0);
    EXPECT_EQ(typed.setType(CI_String("pw"), E::STRING), CI_ECRYPTDEMOTE);
    EXPECT_EQ(typed.getType(CI_String("pw")), E::ENCRYPTED);
    EXPECT_EQ(str(typed.storable(CI_String("pw"), CI_String("x"))).substr(0, 13), "#1#ENCRYPTED#");
    EXPECT_EQ(str(typed.storable(CI_String("user"), CI_String("bob"))), "#3#STRING#626f62");
    // storable with a type records it without the refusal.
    EXPECT_EQ(str(typed.storable(CI_String("pw"), CI_String("x"), E::STRING)), "#1#STRING#78");
    EXPECT_EQ(typed.getType(CI_String("pw")), E::STRING);
    EXPECT_EQ(str(typed.cleartext(enc.storable(CI_String("same key"), E::ENCRYPTED))), "same key");
}

}  // namespace
