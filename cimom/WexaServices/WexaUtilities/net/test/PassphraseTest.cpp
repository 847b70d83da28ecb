// The private-key pass phrase: made on first use (64 hexadecimal digits, 256
// random bits) into an owner-only file of IV and cipher text under the
// installation key, cached, read back by a new process, replaced whole;
// a truncated file gives the leading part; a file that exists but cannot be
// read is never replaced; a failed save keeps the old pass phrase. A fresh
// process (an empty cache) is the test program started again, on the same
// directories.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "InstallationKey.h"
#include "Passphrase.h"
#include "QumoConfigManager.h"
#include "QumoFreshProcess.h"
#include "QumoSecurityHelper.h"
#include "UtilityException.h"
#include "WXNLog.h"
#include "../../Security/test/EncipheredFileByHand.h"
#include "../../Security/test/SecurityTestLog.h"
#include "../../Security/test/TlsAdapterStart.h"
#include "../../test/wxn_test_util.h"

namespace {

using wxntest::readFile;
using wxntest::str;

sectest::RecordingLog* g_log = nullptr;
std::string g_config;
std::string g_certificates;

// Where a program started again for a case finds the certificates
// directory of the program that started it (the configuration directory
// comes in PELK_QUMO_DIR_CONFIG).
const char* const CERTIFICATES_VARIABLE = "QUMO_TEST_PASSPHRASE_CERTIFICATES";

std::string bodyFile()
{
    return g_config + "/fresh-body";
}

std::string resultFile()
{
    return g_config + "/fresh-result";
}

std::string passphraseFile()
{
    return g_certificates + "/Passphrase.dll";
}

std::string keyFile()
{
    return g_config + "/" + qumo::crypto::InstallationKey::FileName;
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

// ---- What runs in a new process (an empty cache) ----------------------------

std::string firstUse()
{
    const std::string passphrase = get();
    return passphrase + "\n" + g_log->takeText();
}

// Many threads asking at once; their answer, or what differs.
std::string together()
{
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
}

std::string setCurrent()
{
    Passphrase::SetPassphrase("the current one");
    return get();
}

// An empty file, then the whole one kept beside the configuration.
std::string emptyThenWhole()
{
    const std::string whole = readFile(g_config + "/whole");
    wxntest::writeFile(passphraseFile(), "", 0600);
    const std::string empty = get();
    wxntest::writeFile(passphraseFile(), whole, 0600);
    const std::string later = get();
    return empty + "|" + later;
}

// A save that cannot replace the file (a directory in its place).
std::string failedSave()
{
    ::rename(passphraseFile().c_str(), (passphraseFile() + ".dir").c_str());
    Passphrase::SetPassphrase("the current one");
    ::unlink(passphraseFile().c_str());
    ::rename((passphraseFile() + ".dir").c_str(), passphraseFile().c_str());
    g_log->takeText();
    const std::string failure =
        wxntest::utilityFailure([] { Passphrase::SetPassphrase("never stored"); });
    const std::string cached = get();
    return failure + "\n" + cached + "\n" + g_log->takeText();
}

const std::map<std::string, std::string (*)()> BODIES = {
    {"get", get},
    {"firstUse", firstUse},
    {"together", together},
    {"setCurrent", setCurrent},
    {"emptyThenWhole", emptyThenWhole},
    {"failedSave", failedSave},
};

// In a program started again for a case: runs the body named in the body
// file, leaves its answer in the result file and ends the program before
// any case runs.
void runNamedBody()
{
    const auto body = BODIES.find(readFile(bodyFile()));
    if (body == BODIES.end())
        ::_exit(2);
    wxntest::writeFile(resultFile(), body->second());
    ::_exit(0);
}

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const char* config = getenv("PELK_QUMO_DIR_CONFIG");
        const char* certificates = getenv(CERTIFICATES_VARIABLE);
        const bool again = qumo_test::inFreshProgram() && config != nullptr && certificates != nullptr;
        if (again) {
            g_config = config;
            g_certificates = certificates;
        } else {
            // Left for the programs started again; removed at the end.
            static wxntest::TempDir configDir;
            static wxntest::TempDir certificatesDir;
            g_config = configDir.path();
            g_certificates = certificatesDir.path();
            ::setenv("PELK_QUMO_DIR_CONFIG", g_config.c_str(), 1);
            ::setenv(CERTIFICATES_VARIABLE, g_certificates.c_str(), 1);
        }
        QumoConfigManager& settings = *QumoConfigManager::getInstance();
        settings.setBool("Security", "SecurityLoggingEnabled", false);
        settings.setString("Security", "CertificatesDirectory", g_certificates.c_str());
        g_log = sectest::recordServerLogAndStartTlsAdapter();
        if (again)
            runNamedBody();
    }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment());

// Runs the named body in the test program started again (a process whose
// cache is empty) and returns what it returned; "<child failed>" when it
// did not end well.
std::string inFreshProcess(const std::string& body)
{
    wxntest::writeFile(bodyFile(), body);
    ::unlink(resultFile().c_str());
    const qumo_test::FreshEnd end = qumo_test::runInFreshProcess([] { return 1; });
    const std::string out = readFile(resultFile());
    ::unlink(resultFile().c_str());
    ::unlink(bodyFile().c_str());
    if (end.exitCode != 0)
        return "<child failed>";
    return out;
}

bool isHex64(const std::string& s)
{
    return s.size() == 64 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

TEST(Passphrase, MadeOnceKeptEncipheredAndCached)
{
    // First use without a file: a new pass phrase, 16 + 64 bytes on disk,
    // owner-only, what the file deciphers to.
    const std::string made = inFreshProcess("firstUse");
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
    const std::string together = inFreshProcess("together");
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
    EXPECT_EQ(inFreshProcess("get"), "0123456789");
    EXPECT_EQ(wxntest::listDir(g_certificates), std::vector<std::string>{"Passphrase.dll"});
    EXPECT_EQ(str(Passphrase::GetSecurityDirectory()), g_certificates + "/");
    EXPECT_EQ(g_log->takeText(), "");
}

// A suite of its own: this process must not hold a cached pass phrase.
TEST(PassphraseFiles, DamagedFilesAndFailedSaves)
{
    // Each case runs in a process of its own, whose cache starts empty.
    ASSERT_EQ(inFreshProcess("setCurrent"), "the current one");
    const std::string whole = readFile(passphraseFile());

    // A truncated file gives the leading part without an error; an empty
    // one the empty text, which is not kept: the next call reads again.
    wxntest::writeFile(passphraseFile(), whole.substr(0, 16 + 5), 0600);
    EXPECT_EQ(inFreshProcess("get"), "the c");
    wxntest::writeFile(g_config + "/whole", whole, 0600);
    EXPECT_EQ(inFreshProcess("emptyThenWhole"), "|the current one");
    ::unlink((g_config + "/whole").c_str());

    // A file that exists but cannot be read (shorter than an IV, or not a
    // file) is reported and never replaced by a new pass phrase.
    wxntest::writeFile(passphraseFile(), "short", 0600);
    EXPECT_EQ(inFreshProcess("get"),
              "throw:" + passphraseFile() + " is shorter than its initialisation vector:27141");
    EXPECT_EQ(readFile(passphraseFile()), "short");
    ::unlink(passphraseFile().c_str());
    ASSERT_EQ(::mkdir(passphraseFile().c_str(), 0700), 0);
    wxntest::writeFile(passphraseFile() + "/inside", "x");
    EXPECT_EQ(inFreshProcess("get"), "throw:Could not read " + passphraseFile() + ":27141");
    EXPECT_TRUE(wxntest::exists(passphraseFile() + "/inside"));

    // A save that cannot replace the file fails with 27141, says so, and
    // keeps the cached pass phrase.
    const std::string kept = inFreshProcess("failedSave");
    EXPECT_EQ(kept.substr(0, kept.find('\n')),
              "Passphrase::SetPassphrase|Exception while saving passphrase data|27141");
    EXPECT_NE(kept.find("\nthe current one\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("Passphrase::SetPassphrase|1|Exception while saving passphrase data\n"),
              std::string::npos)
        << kept;
    EXPECT_EQ(kept.find("never stored"), std::string::npos) << "pass phrase in the log";
    ::system(("rm -rf '" + passphraseFile() + "'").c_str());
}
