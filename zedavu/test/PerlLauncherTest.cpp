// The Perl launcher with the perl on the PATH. The interpreter's command is
// read when the library is loaded, so each setting of DV_RUNPERL is a run
// of this program of its own: the Perl cases start the program again with
// the setting and a filter for the child cases, which run only there.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CI_Perl.h"

namespace {

const char kChildMark[] = "ZV_PERL_CHILD";

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string perlOnPath()
{
    const char* path = getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::string perl = (dir.empty() ? "." : dir) + "/perl";
        if (access(perl.c_str(), X_OK) == 0)
            return perl;
    }
    return "";
}

std::string script(const char* name)
{
    return std::string(TEST_PERL_DIR) + "/" + name;
}

// Runs this program's child cases of filter with DV_RUNPERL set to
// runPerl (unset for null); their output on failure.
void runChild(const char* filter, const char* runPerl)
{
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = '\0';
    char dir[] = "/tmp/perllauncher.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string out = std::string(dir) + "/child.out";
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string v = *e;
        if (v.rfind("DV_RUNPERL=", 0) != 0 && v.rfind(kChildMark, 0) != 0)
            env.push_back(v);
    }
    env.push_back(std::string(kChildMark) + "=" + dir);
    if (runPerl != nullptr)
        env.push_back(std::string("DV_RUNPERL=") + runPerl);
    std::vector<char*> envp;
    for (auto& v : env)
        envp.push_back(&v[0]);
    envp.push_back(nullptr);
    std::string filterArg = std::string("--gtest_filter=") + filter;
    char* argv[] = {exe, &filterArg[0], nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, exe, &fa, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::string output = readFile(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(output.find("[  PASSED  ]"), std::string::npos) << output;
    EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
    std::string cmd = std::string("rm -rf '") + dir + "'";
    (void)std::system(cmd.c_str());
}

// ---- The runs --------------------------------------------------------------

TEST(PerlLauncher, WithThePerlOnThePath)
{
    std::string perl = perlOnPath();
    if (perl.empty())
        GTEST_SKIP() << "no perl on the PATH";
    runChild("PerlChild.*-PerlChild.Unset*:PerlChild.Vector*", perl.c_str());
}

TEST(PerlLauncher, TheArgumentVector)
{
    std::string perl = perlOnPath();
    if (perl.empty())
        GTEST_SKIP() << "no perl on the PATH";
    // The interpreter's own words come first: here a script that records
    // the rest of the vector.
    runChild("PerlChild.Vector*", (perl + " " + script("argv.pl")).c_str());
}

TEST(PerlLauncher, WithoutDV_RUNPERL)
{
    runChild("PerlChild.Unset*", nullptr);
}

// ---- The child cases -------------------------------------------------------

class PerlChild : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* dir = getenv(kChildMark);
        if (dir == nullptr)
            GTEST_SKIP() << "runs only as a child of the PerlLauncher cases";
        out_ = std::string(dir) + "/script.out";
        setenv("ZV_PERL_OUT", out_.c_str(), 1);
        unlink(out_.c_str());
    }
    std::string out_;
};

std::string readLine(FILE* f)
{
    char buf[256];
    if (fgets(buf, sizeof buf, f) == nullptr)
        return "<end>";
    return buf;
}

TEST_F(PerlChild, SystemRunsTheScriptToItsEnd)
{
    CI_Perl perl;
    EXPECT_EQ(perl.estatus, 0);
    EXPECT_EQ(perl.system(CI_String((script("record.pl") + " a b").c_str())), 0);
    EXPECT_EQ(perl.estatus, 3);
    EXPECT_EQ(readFile(out_), script("record.pl") + "\na\nb\n");
    EXPECT_EQ(perl.terminate(), 0);
    EXPECT_EQ(perl.toPerl(), nullptr);
    EXPECT_EQ(perl.fromPerl(), nullptr);
}

TEST_F(PerlChild, ShellTextReachesTheScriptLiterally)
{
    CI_Perl perl;
    std::string args = script("record.pl") + " ; | $(id) * `id` 'q' \"dq\" a;b|c>x <y &";
    EXPECT_EQ(perl.system(CI_String(args.c_str())), 0);
    EXPECT_EQ(perl.estatus, 3);
    EXPECT_EQ(readFile(out_), script("record.pl") +
                                  "\n;\n|\n$(id)\n*\n`id`\n'q'\n\"dq\"\na;b|c>x\n<y\n&\n");
    struct stat st;
    EXPECT_NE(stat("x", &st), 0) << "a redirection was obeyed";
}

TEST_F(PerlChild, PipedScriptAnswersAndEnds)
{
    {
        CI_Perl perl;
        EXPECT_EQ(perl.toPerl(), nullptr);
        EXPECT_EQ(perl.fromPerl(), nullptr);
        ASSERT_EQ(perl.pipe(CI_String(script("answer.pl").c_str())), 0);
        ASSERT_NE(perl.toPerl(), nullptr);
        ASSERT_NE(perl.fromPerl(), nullptr);
        for (const char* line : {"one", "two words", "$(id);|"}) {
            fprintf(perl.toPerl(), "%s\n", line);
            fflush(perl.toPerl());
            EXPECT_EQ(readLine(perl.fromPerl()), std::string("got:") + line + "\n");
        }
        // A second script is refused while one is open; the first runs on.
        EXPECT_EQ(perl.pipe(CI_String(script("answer.pl").c_str())), 16);
        fprintf(perl.toPerl(), "three\n");
        fflush(perl.toPerl());
        EXPECT_EQ(readLine(perl.fromPerl()), "got:three\n");
        // system runs beside it.
        EXPECT_EQ(perl.system(CI_String((script("record.pl") + " x").c_str())), 0);
        EXPECT_EQ(perl.estatus, 3);
        EXPECT_EQ(perl.terminate(), 5);
        EXPECT_EQ(perl.estatus, 5);
        EXPECT_EQ(readFile(out_), "done\n");
        EXPECT_EQ(perl.toPerl(), nullptr);
        EXPECT_EQ(perl.fromPerl(), nullptr);
        EXPECT_EQ(perl.terminate(), 0);
        unlink(out_.c_str());
        // A new script after the end.
        ASSERT_EQ(perl.pipe(CI_String(script("answer.pl").c_str())), 0);
    }
    // The destructor waited for the script, which wrote its mark last.
    EXPECT_EQ(readFile(out_), "done\n");
}

TEST_F(PerlChild, VectorOfTheInterpreter)
{
    CI_Perl perl;
    EXPECT_EQ(perl.system(CI_String("x.pl a b")), 0);
    EXPECT_EQ(perl.estatus, 0);
    EXPECT_EQ(readFile(out_), "--\nx.pl\na\nb\n");
}

TEST_F(PerlChild, UnsetInterpreter)
{
    CI_Perl perl;
    EXPECT_EQ(perl.system(CI_String("x.pl a b")), 22);
    EXPECT_EQ(perl.pipe(CI_String("x.pl")), 22);
    EXPECT_EQ(perl.toPerl(), nullptr);
    EXPECT_EQ(perl.terminate(), 0);
    EXPECT_EQ(perl.estatus, 0);
}

} // namespace
