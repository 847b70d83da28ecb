// Shared by the IP filter tests: a settings directory that points the
// server's base directory at a temporary directory, a recording server log,
// golden files, exception texts, a runner that takes a scenario into a
// forked child (each filter is a process-wide singleton, so a scenario that
// needs a fresh one runs there), and a way to make a file impossible to
// replace even for root.
#ifndef IP_FILTER_TEST_SUPPORT_H
#define IP_FILTER_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "ConfigDirectoryLoader.h"
#include "QumoConfigManager.h"
#include "SecurityTestLog.h"
#include "WXNLog.h"
#include "WXNSmrPtr.h"
#include "WXNValSlist.h"
#include "WexaBaseException.h"
#include "../../test/wxn_test_util.h"

namespace iptest {

using wxntest::readFile;
using wxntest::str;
typedef std::vector<std::string> Lines;

inline std::string goldenPath(const std::string& name)
{
    const char* build = getenv("QUMO_BUILD_DIR");
    return std::string(build ? build : ".") +
           "/source/cimom/WexaServices/WexaUtilities/Security/test/golden/" + name;
}

// The golden file must exist and equal actual byte for byte.
inline void expectGolden(const std::string& name, const std::string& actual)
{
    const std::string path = goldenPath(name);
    ASSERT_TRUE(wxntest::exists(path)) << "missing golden file " << path;
    EXPECT_EQ(readFile(path), actual) << "golden file " << name;
}

// A QUMO_settings.xml with BaseDir (when not empty) and the extra settings.
inline std::string qumoSettings(const std::string& baseDir, const std::string& extra)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QumoSettings>\n";
    if (!baseDir.empty())
        text += "  <QumoSetting Name=\"BaseDir\" Type=\"string\" Value=\"" + baseDir + "\"/>\n";
    return text + extra + "</QumoSettings>\n";
}

inline std::string boolSetting(const char* name, bool value)
{
    return std::string("  <QumoSetting Name=\"") + name + "\" Type=\"boolean\" Value=\"" +
           (value ? "true" : "false") + "\"/>\n";
}

// Loads settingsDir's *_settings.xml into the settings store.
inline bool loadSettings(const std::string& settingsDir)
{
    return ConfigDirectoryLoader(QumoConfigManager::getInstance(), settingsDir.c_str(),
                                 "*_settings.xml")
        .load(true);
}

// A fresh base directory whose settings point the server's base directory
// at it, with the extra settings, loaded into the settings store.
inline void makeBase(wxntest::TempDir*& base, const std::string& extra)
{
    base = new wxntest::TempDir();
    const std::string settings = *base / "settings";
    ::mkdir(settings.c_str(), 0700);
    wxntest::writeFile(settings + "/QUMO_settings.xml", qumoSettings(base->path(), extra));
    ASSERT_TRUE(loadSettings(settings));
}

// Installs a recording server log; the table owns it.
inline sectest::RecordingLog* recordServerLog()
{
    sectest::RecordingLog* log = new sectest::RecordingLog();
    WXNLog::Initialize(WXNLog::CIMOMLOG, log, "cimomlog.txt");
    return log;
}

inline std::string listText(const WXNSmrPtr<WXNValSlist<WXNString> >& list)
{
    std::string out;
    for (uint64_t i = 0; i < list->entries(); ++i)
        out += (i == 0 ? "" : ",") + str(list->at(i));
    return out;
}

inline std::string linesText(const Lines& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

// "type|where|who|message|code" of the WexaBaseException f raises.
template <class F>
std::string failure(F f)
{
    try {
        f();
    } catch (const WexaBaseException& e) {
        return str(e.getType()) + "|" + str(e.getWhere()) + "|" + str(e.getWho()) + "|" +
               str(e.getMessage()) + "|" + std::to_string(e.getCode());
    } catch (...) {
        return "<other exception>";
    }
    return "<no exception>";
}

// Runs scenario in a forked child and returns the text it produced, or a
// text that says how the child failed. Bounded: a child that outlives
// limitSeconds is killed.
inline std::string runInChild(const std::function<std::string()>& scenario, int limitSeconds = 60)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "<pipe failed>";
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return "<fork failed>";
    if (pid == 0) {
        close(fds[0]);
        std::string out;
        try {
            out = scenario();
        } catch (const WexaBaseException& e) {
            out = "<escaped: " + str(e.getMessage()) + ">";
        } catch (...) {
            out = "<escaped exception>";
        }
        size_t done = 0;
        while (done < out.size()) {
            ssize_t n = write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (;;) {
        struct pollfd p = {fds[0], POLLIN, 0};
        if (poll(&p, 1, limitSeconds * 1000) <= 0) {
            kill(pid, SIGKILL);
            out += "<child timed out>";
            break;
        }
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        out.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        out += "<child status " + std::to_string(status) + ">";
    return out;
}

// While it lives, path is a non-empty directory, so no rename can replace
// it; what stood there before comes back afterwards.
class Unreplaceable {
public:
    explicit Unreplaceable(const std::string& path) : _path(path), _aside(path + ".aside")
    {
        _hadFile = ::rename(_path.c_str(), _aside.c_str()) == 0;
        ::mkdir(_path.c_str(), 0700);
        wxntest::writeFile(_path + "/keep", "x");
    }
    ~Unreplaceable()
    {
        ::unlink((_path + "/keep").c_str());
        ::rmdir(_path.c_str());
        if (_hadFile)
            ::rename(_aside.c_str(), _path.c_str());
    }

private:
    Unreplaceable(const Unreplaceable&) = delete;
    Unreplaceable& operator=(const Unreplaceable&) = delete;
    std::string _path;
    std::string _aside;
    bool _hadFile;
};

}  // namespace iptest

#endif
