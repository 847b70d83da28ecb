// The private-key pass phrase: made on first use (64 hexadecimal digits, 256
// random bits) into an owner-only file of IV and cipher text under the
// installation key, cached, read back by a new process, replaced whole;
// a truncated file gives the leading part; a file that exists but cannot be
// read is never replaced; a failed save keeps the old pass phrase. A fresh
// process (an empty cache) is a forked child.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "InstallationKey.h"
#include "Passphrase.h"
#include "QumoConfigManager.h"
#include "QumoSecurityHelper.h"
#include "UtilityException.h"
#include "WXNLog.h"
#include "dv_si_sanitizer.h"
#include "../../Security/test/EncipheredFileByHand.h"
#include "../../Security/test/SecurityTestLog.h"
#include "../../Security/test/TlsAdapterStart.h"
#include "../../test/wxn_test_util.h"

namespace {

using wxntest::readFile;
using wxntest::str;

sectest::RecordingLog* g_log = nullptr;
wxntest::TempDir* g_config = nullptr;
wxntest::TempDir* g_certificates = nullptr;

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_config = new wxntest::TempDir();
        g_certificates = new wxntest::TempDir();
        ::setenv("PELK_QUMO_DIR_CONFIG", g_config->path().c_str(), 1);
        QumoConfigManager& settings = *QumoConfigManager::getInstance();
        settings.setBool("Security", "SecurityLoggingEnabled", false);
        settings.setString("Security", "CertificatesDirectory", g_certificates->path().c_str());
        g_log = sectest::recordServerLogAndStartTlsAdapter();
    }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment());

std::string passphraseFile()
{
    return *g_certificates / "Passphrase.dll";
}

std::string keyFile()
{
    return *g_config / qumo::crypto::InstallationKey::FileName;
}

// What the pass phrase file deciphers to.
std::string fileText()
{
    return sectest::decipherByHand(keyFile(), passphraseFile());
}

// GetPassphrase, or "throw:" and the exception's message and code.
std::string get()
{
    try {
        return str(Passphrase::GetPassphrase());
    } catch (const UtilityException& e) {
        return "throw:" + str(e.getMessage()) + ":" + std::to_string(e.getCode());
    }
}

// Runs f in a forked child (a process whose cache is empty) and returns
// what it returned; "<child failed>" when it did not finish within 30 s.
std::string inFreshProcess(const std::function<std::string()>& f)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "<child failed>";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string out = f();
        const ssize_t ignored = ::write(fds[1], out.data(), out.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    bool done = pid < 0;
    for (int waited = 0; !done && waited < 300; ++waited) {
        struct pollfd p = {fds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char chunk[512];
        const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        if (n <= 0)
            done = true;
        else
            out.append(chunk, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    if (pid > 0) {
        if (!done)
            ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!done || !WIFEXITED(status))
            return "<child failed>";
    }
    return out;
}

bool isHex64(const std::string& s)
{
    return s.size() == 64 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

TEST(Passphrase, MadeOnceKeptEncipheredAndCached)
{
#ifdef DV_SI_UNDER_TSAN
    GTEST_SKIP() << "ThreadSanitizer supports no new threads in a child forked from a "
                    "threaded process";
#endif
    // First use without a file: a new pass phrase, 16 + 64 bytes on disk,
    // owner-only, what the file deciphers to.
    const std::string made = inFreshProcess([] {
        const std::string passphrase = get();
        return passphrase + "\n" + g_log->takeText();
    });
    const std::string first = made.substr(0, made.find('\n'));
    ASSERT_TRUE(isHex64(first)) << made;
    // A first start has no file yet: that is no error to log.
    EXPECT_EQ(made.find("Could not read from the passphrase file"), std::string::npos) << made;
    EXPECT_EQ(made.find("|1|"), std::string::npos) << made;
    EXPECT_EQ(readFile(passphraseFile()).size(), 16u + 64u);
    EXPECT_EQ(wxntest::fileMode(passphraseFile()), 0600);
    EXPECT_EQ(fileText(), first);
    EXPECT_EQ(readFile(passphraseFile()).find(first), std::string::npos) << "clear on disk";

    // Many threads of a new process asking at once all get the one in the
    // file, which stays as it was.
    const std::string file = readFile(passphraseFile());
    const std::string together = inFreshProcess([] {
        std::vector<std::string> seen(8);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&seen, i] { seen[i] = get(); });
        for (std::thread& t : threads)
            t.join();
        std::string all;
        for (const std::string& s : seen)
            all += s == seen[0] ? "" : "differs:" + s;
        return all.empty() ? seen[0] : all;
    });
    EXPECT_EQ(together, first);
    EXPECT_EQ(readFile(passphraseFile()), file);

    // This process reads the file once; later calls do not look at it.
    EXPECT_EQ(get(), first);
    ASSERT_EQ(::unlink(passphraseFile().c_str()), 0);
    EXPECT_EQ(get(), first);
    EXPECT_FALSE(wxntest::exists(passphraseFile()));

    // A new pass phrase replaces the file whole and the cache at once.
    Passphrase::SetPassphrase("0123456789");
    EXPECT_EQ(readFile(passphraseFile()).size(), 16u + 10u);
    EXPECT_EQ(fileText(), "0123456789");
    EXPECT_EQ(wxntest::fileMode(passphraseFile()), 0600);
    EXPECT_EQ(get(), "0123456789");
    EXPECT_EQ(inFreshProcess(get), "0123456789");
    EXPECT_EQ(wxntest::listDir(g_certificates->path()), std::vector<std::string>{"Passphrase.dll"});
    EXPECT_EQ(str(Passphrase::GetSecurityDirectory()), g_certificates->path() + "/");
    EXPECT_EQ(g_log->takeText(), "");
}

// A suite of its own: this process must not hold a cached pass phrase.
TEST(PassphraseFiles, DamagedFilesAndFailedSaves)
{
#ifdef DV_SI_UNDER_TSAN
    GTEST_SKIP() << "ThreadSanitizer supports no new threads in a child forked from a "
                    "threaded process";
#endif
    // Each case runs in a process of its own, whose cache starts empty.
    ASSERT_EQ(inFreshProcess([] {
                  Passphrase::SetPassphrase("the current one");
                  return get();
              }),
              "the current one");
    const std::string whole = readFile(passphraseFile());

    // A truncated file gives the leading part without an error; an empty
    // one the empty text, which is not kept: the next call reads again.
    wxntest::writeFile(passphraseFile(), whole.substr(0, 16 + 5), 0600);
    EXPECT_EQ(inFreshProcess(get), "the c");
    EXPECT_EQ(inFreshProcess([&whole] {
                  wxntest::writeFile(passphraseFile(), "", 0600);
                  const std::string empty = get();
                  wxntest::writeFile(passphraseFile(), whole, 0600);
                  const std::string later = get();
                  return empty + "|" + later;
              }),
              "|the current one");

    // A file that exists but cannot be read (shorter than an IV, or not a
    // file) is reported and never replaced by a new pass phrase.
    wxntest::writeFile(passphraseFile(), "short", 0600);
    EXPECT_EQ(inFreshProcess(get),
              "throw:" + passphraseFile() + " is shorter than its initialisation vector:27141");
    EXPECT_EQ(readFile(passphraseFile()), "short");
    ::unlink(passphraseFile().c_str());
    ASSERT_EQ(::mkdir(passphraseFile().c_str(), 0700), 0);
    wxntest::writeFile(passphraseFile() + "/inside", "x");
    EXPECT_EQ(inFreshProcess(get), "throw:Could not read " + passphraseFile() + ":27141");
    EXPECT_TRUE(wxntest::exists(passphraseFile() + "/inside"));

    // A save that cannot replace the file fails with 27141, says so, and
    // keeps the cached pass phrase.
    const std::string kept = inFreshProcess([] {
        ::rename(passphraseFile().c_str(), (passphraseFile() + ".dir").c_str());
        Passphrase::SetPassphrase("the current one");
        ::unlink(passphraseFile().c_str());
        ::rename((passphraseFile() + ".dir").c_str(), passphraseFile().c_str());
        g_log->takeText();
        const std::string failure =
            wxntest::utilityFailure([] { Passphrase::SetPassphrase("never stored"); });
        const std::string cached = get();
        return failure + "\n" + cached + "\n" + g_log->takeText();
    });
    EXPECT_EQ(kept.substr(0, kept.find('\n')),
              "Passphrase::SetPassphrase|Exception while saving passphrase data|27141");
    EXPECT_NE(kept.find("\nthe current one\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("Passphrase::SetPassphrase|1|Exception while saving passphrase data\n"),
              std::string::npos)
        << kept;
    EXPECT_EQ(kept.find("never stored"), std::string::npos) << "pass phrase in the log";
    ::system(("rm -rf '" + passphraseFile() + "'").c_str());
}
