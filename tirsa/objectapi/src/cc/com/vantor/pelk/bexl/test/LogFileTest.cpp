// The rotating log file: outputs, rotation by size with its diagnostics, a
// rotation that fails, and many threads writing through one module.
#include <gtest/gtest.h>

#include "bexl_test_support.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "com/vantor/pelk/bexl/log/Header.h"
#include "com/vantor/pelk/bexl/log/LogFile.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/log/Write.h"

namespace bl = com::vantor::pelk::bexl::log;

namespace {

using bexltest::TempDir;
using bexltest::readFile;



bool exists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

TEST(LogFile, Outputs)
{
    bl::LogFileRef file(new bl::LogFile);
    std::string path;
    file->getCurrentPath(path, false);
    EXPECT_EQ("STDERR", path);
    EXPECT_TRUE(file->is_reserved());
    EXPECT_TRUE(file->is_valid());
    EXPECT_FALSE(file->revertStream());

    std::istringstream input("x");
    try {
        file->setStream(input);
        FAIL() << "input stream accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("Supplied std::ios is not a std::ostream.", e.what());
    }
    std::ostringstream given;
    file->setStream(given);
    file->getCurrentPath(path, true);
    EXPECT_EQ("<user assigned stream>", path);
    file->setMaxFileSize(1);
    file->log("a line \t\n");
    file->log("another");
    EXPECT_EQ("a line\nanother\n", given.str());  // a given stream never rotates
    file->setStream(std::cout);
    file->getCurrentPath(path, false);
    EXPECT_EQ("STDOUT", path);
    EXPECT_TRUE(file->revertStream());
    file->close();
    file->getCurrentPath(path, false);
    EXPECT_EQ("<not set>", path);
}

TEST(LogFile, CreatesTheDirectoryAndAppends)
{
    TempDir dir;
    std::ofstream(dir / "old.log") << "kept\n";
    bl::LogFileRef file(new bl::LogFile);
    file->setPath(dir / "old.log");
    EXPECT_FALSE(file->is_valid());  // opened at the next use
    file->log("added");
    EXPECT_EQ("kept\nadded\n", readFile(dir / "old.log"));
    EXPECT_FALSE(file->is_reserved());

    file->setPath(dir / "new/sub.log");
    file->log("in a new directory");
    EXPECT_EQ("in a new directory\n", readFile(dir / "new/sub.log"));
}

TEST(LogFile, RotationBySizeKeepsTheCopies)
{
    TempDir dir;
    const std::string path = dir / "r.log";
    bl::LogFileRef file(new bl::LogFile);
    file->setPath(path);
    file->setMaxFileSize(100);
    file->setMaxNumberOfFiles(2);
    const std::string line(59, 'x');  // two lines reach 100 bytes
    testing::internal::CaptureStderr();
    for (int i = 0; i < 6; ++i)
        file->log(line + std::to_string(i));
    const std::string diagnostics = testing::internal::GetCapturedStderr();
    // 61 bytes a line: every second line switches.
    EXPECT_EQ(line + "4\n" + line + "5\n", readFile(path + ".0"));
    EXPECT_EQ(line + "2\n" + line + "3\n", readFile(path + ".1"));
    EXPECT_FALSE(exists(path + ".2"));
    EXPECT_TRUE(exists(path));
    EXPECT_EQ("", readFile(path));
    const std::regex step("LogFile:\\d+:switchFile\\(\\): Switching log file \\[" + path +
                          "\\] \\.\\.\\.\n");
    EXPECT_EQ(3, std::distance(std::sregex_iterator(diagnostics.begin(), diagnostics.end(), step),
                               std::sregex_iterator()))
        << diagnostics;
    EXPECT_NE(std::string::npos, diagnostics.find("switchFile(): Removing [" + path + ".1]"));
    EXPECT_NE(std::string::npos,
              diagnostics.find("switchFile(): Moving [" + path + "] to [" + path + ".0]"));

    // Five existing copies are counted; fewer allowed removes the surplus.
    for (int i = 0; i < 5; ++i)
        std::ofstream(path + "." + std::to_string(i)) << i;
    bl::LogFileRef again(new bl::LogFile);
    testing::internal::CaptureStderr();
    again->setPath(path);
    again->setMaxNumberOfFiles(2);
    const std::string counted = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(exists(path + ".1"));
    for (int i = 2; i < 5; ++i)
        EXPECT_FALSE(exists(path + "." + std::to_string(i))) << i;
    EXPECT_NE(std::string::npos,
              counted.find("removeFiles(): Removing file [" + path + ".4] ..."));
}

// Whatever the process's umask lets through, a log file the logger makes
// (the first one and each one rotation starts) is its owner's alone; a file
// that was there keeps its mode.
TEST(LogFile, FilesItMakesAreReadableByTheOwnerOnly)
{
    TempDir dir;
    const std::string path = dir / "p.log";
    const std::string kept = dir / "kept.log";
    std::ofstream(kept) << "old\n";
    ASSERT_EQ(0, ::chmod(kept.c_str(), 0640));
    const mode_t before = ::umask(022);
    auto mode = [](const std::string& file) {
        struct stat st;
        return ::stat(file.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
    };
    bl::LogFileRef file(new bl::LogFile);
    file->setPath(path);
    file->setMaxFileSize(100);
    file->setMaxNumberOfFiles(2);
    testing::internal::CaptureStderr();
    file->log(std::string(59, 'x'));
    const int first = mode(path);
    file->log(std::string(59, 'y'));
    file->log(std::string(59, 'z'));
    testing::internal::GetCapturedStderr();
    bl::LogFileRef other(new bl::LogFile);
    other->setPath(kept);
    other->log("appended");
    ::umask(before);
    EXPECT_EQ(0600, first);
    EXPECT_EQ(0600, mode(path));  // made by the rotation
    EXPECT_EQ(0600, mode(path + ".0"));
    EXPECT_EQ(std::string(59, 'z') + "\n", readFile(path));
    EXPECT_EQ(0640, mode(kept));
    EXPECT_EQ("old\nappended\n", readFile(kept));
}

TEST(LogFile, WithoutALimitEveryCopyStays)
{
    TempDir dir;
    const std::string path = dir / "n.log";
    bl::LogFileRef file(new bl::LogFile);
    file->setPath(path);
    file->setMaxFileSize(10);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 4; ++i)
        file->log("line number " + std::to_string(i));
    testing::internal::GetCapturedStderr();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ("line number " + std::to_string(3 - i) + "\n",
                  readFile(path + "." + std::to_string(i)));
}

TEST(LogFile, FailedRenameFallsBackToStandardError)
{
    TempDir dir;
    const std::string path = dir / "f.log";
    // The newest copy is a directory that can be neither removed nor
    // replaced.
    ASSERT_EQ(0, ::mkdir((path + ".0").c_str(), 0700));
    std::ofstream(path + ".0/blocker") << "x";
    bl::LogFileRef file(new bl::LogFile);
    testing::internal::CaptureStderr();
    file->setPath(path);
    file->setMaxFileSize(5);
    file->setMaxNumberOfFiles(1);
    file->log("triggers the switch");
    file->log("after the failure");
    const std::string diagnostics = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::regex_search(
        diagnostics, std::regex("LogFile:\\d+:switchFile\\(\\): ERROR: Failed to move old log "
                                "files: [^\n]+\n")))
        << diagnostics;
    EXPECT_NE(std::string::npos, diagnostics.find("switchFile(): Failed to remove [" + path + ".0]: "));
    EXPECT_NE(std::string::npos, diagnostics.find("\nafter the failure\n"));
    EXPECT_EQ("triggers the switch\n", readFile(path));  // the line is not lost
    std::string now;
    file->getCurrentPath(now, false);
    EXPECT_EQ("STDERR", now);
}

TEST(LogFile, ManyThreadsLoseAndSplitNoLine)
{
    TempDir dir;
    const std::string path = dir / "t.log";
    bl::Write writer;
    writer.setOutputMask(bl::Mask_THREADID);
    writer.setSeverity(bl::Severity_TRACE);
    writer.setPath(path);
    writer.setMaxFileSize(256 * 1024);
    writer.setMaxNumberOfFiles(0);
    bl::Module module("com.vantor.load", writer);
    const int threads = 8;
    const int lines = 10000;
    testing::internal::CaptureStderr();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&module, t] {
            for (int i = 0; i < lines; ++i) {
                if (!module.isSeveritySatisfied(bl::Severity_INFO))
                    continue;
                bl::Header h(bl::Severity_INFO, __FILE__, __LINE__);
                h.os() << "worker " << t << " line " << i << " " << std::string(40, 'p');
                module += h;
            }
        });
    for (std::thread& w : workers)
        w.join();
    testing::internal::GetCapturedStderr();

    const std::regex whole("-?\\d+ : worker (\\d) line (\\d+) p{40}");
    std::set<std::pair<int, int>> seen;
    std::size_t total = 0;
    std::vector<std::string> files = {path};
    for (int i = 0; exists(path + "." + std::to_string(i)); ++i)
        files.push_back(path + "." + std::to_string(i));
    EXPECT_GT(files.size(), 3u) << "the file rotated";
    for (const std::string& f : files) {
        std::ifstream in(f);
        std::string line;
        while (std::getline(in, line)) {
            ++total;
            std::smatch m;
            ASSERT_TRUE(std::regex_match(line, m, whole)) << f << ": " << line;
            EXPECT_TRUE(seen.insert({std::stoi(m[1]), std::stoi(m[2])}).second) << line;
        }
    }
    EXPECT_EQ(static_cast<std::size_t>(threads * lines), total);
    EXPECT_EQ(static_cast<std::size_t>(threads * lines), seen.size());
}

}  // namespace
