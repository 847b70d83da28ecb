// Whole-file reading and writing: byte-for-byte round trips around the chunk
// size, the exceptions, file modes, and that a failed write keeps the old
// content and leaves no temporary file behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>

#include "FileIoUtil.h"
#include "wxn_test_util.h"

using namespace wxntest;

namespace {

std::string pattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + i / 256) & 0xff);  // NULs, CR and LF included
    return s;
}

std::string bytes(const WXNBuffer& b) { return std::string(reinterpret_cast<const char*>(b.buffer()), b.size()); }
std::string bytes(const WXNSecureBuffer& b) { return std::string(reinterpret_cast<const char*>(b.buffer()), b.size()); }

}  // namespace

TEST(WxnFileIoUtil, RoundTripsAroundTheChunkSize)
{
    TempDir dir;
    FileIoUtil io;
    for (size_t n : {0, 1, 1023, 1024, 1025, 2048, 70001}) {
        SCOPED_TRACE("size " + std::to_string(n));
        std::string data = pattern(n);
        std::string plain = dir / ("plain" + std::to_string(n));
        std::string secure = dir / ("secure" + std::to_string(n));

        io.writeData(plain.c_str(), WXNBuffer(data.data(), static_cast<uint32_t>(n)));
        EXPECT_EQ(readFile(plain), data);
        EXPECT_EQ(bytes(io.readData(plain.c_str())), data);

        io.writeSecureData(secure.c_str(), WXNSecureBuffer(data.data(), static_cast<uint32_t>(n)));
        EXPECT_EQ(readFile(secure), data);
        EXPECT_EQ(bytes(io.readSecureData(secure.c_str())), data);
    }
    // Only the written files: no temporary file is left behind.
    EXPECT_EQ(listDir(dir.path()).size(), 14u);
}

TEST(WxnFileIoUtil, FileWrittenElsewhereReadsByteForByte)
{
    TempDir dir;
    std::string path = dir / "crlf.txt";
    writeFile(path, std::string("a\r\nb\n\0c\r", 8));
    FileIoUtil io;
    EXPECT_EQ(bytes(io.readData(path.c_str())), std::string("a\r\nb\n\0c\r", 8));
    EXPECT_EQ(bytes(io.readSecureData(path.c_str())), std::string("a\r\nb\n\0c\r", 8));
}

TEST(WxnFileIoUtil, FailuresRaiseWithTheirCodes)
{
    TempDir dir;
    FileIoUtil io;
    const std::string missing = dir / "missing.pem";
    const std::string noDir = dir / "nodir/x.pem";
    const std::string aDir = dir.path();
    struct Case {
        const char* what;
        std::string actual;
        std::string expected;
    } cases[] = {
        {"read missing", utilityFailure([&] { io.readData(missing.c_str()); }),
         "FileIoUtil::readFile|Could not open file for reading: " + missing + "|27138"},
        {"secure read missing", utilityFailure([&] { io.readSecureData(missing.c_str()); }),
         "FileIoUtil::readSecureData|Could not open file for reading: " + missing + "|27138"},
        {"read a directory", utilityFailure([&] { io.readData(aDir.c_str()); }),
         "FileIoUtil::readFile|Could not read " + aDir + "|27141"},
        {"secure read a directory", utilityFailure([&] { io.readSecureData(aDir.c_str()); }),
         "FileIoUtil::readSecureData|Could not read " + aDir + "|27141"},
        {"write into missing directory",
         utilityFailure([&] { io.writeData(noDir.c_str(), WXNBuffer("x", 1)); }),
         "FileIoUtil::writeData|Could not open file for writing: " + noDir + "|27138"},
        {"secure write into missing directory",
         utilityFailure([&] { io.writeSecureData(noDir.c_str(), WXNSecureBuffer("x", 1)); }),
         "FileIoUtil::writeSecureData|Could not open file for writing: " + noDir + "|27138"},
        {"write over a directory",
         utilityFailure([&] { io.writeData(aDir.c_str(), WXNBuffer("x", 1)); }),
         "FileIoUtil::writeData|Could not open file for writing: " + aDir + "|27138"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
    EXPECT_TRUE(listDir(dir.path()).empty());
}

TEST(WxnFileIoUtil, SecureDataIsOwnerOnlyAndPlainDataKeepsItsMode)
{
    TempDir dir;
    FileIoUtil io;
    ::umask(022);
    std::string key = dir / "key.pem";
    writeFile(key, "old key", 0644);
    io.writeSecureData(key.c_str(), WXNSecureBuffer("new key", 7));
    EXPECT_EQ(fileMode(key), 0600);
    EXPECT_EQ(readFile(key), "new key");

    std::string fresh = dir / "fresh.pem";
    io.writeSecureData(fresh.c_str(), WXNSecureBuffer("k", 1));
    EXPECT_EQ(fileMode(fresh), 0600);

    std::string conf = dir / "conf.txt";
    writeFile(conf, "old", 0640);
    io.writeData(conf.c_str(), WXNBuffer("new", 3));
    EXPECT_EQ(fileMode(conf), 0640);
    std::string plain = dir / "plain.txt";
    io.writeData(plain.c_str(), WXNBuffer("p", 1));
    EXPECT_EQ(fileMode(plain), 0644);
}

TEST(WxnFileIoUtil, EmptyBufferLeavesAnEmptyFile)
{
    TempDir dir;
    FileIoUtil io;
    std::string path = dir / "f";
    writeFile(path, "something");
    io.writeData(path.c_str(), WXNBuffer());
    EXPECT_TRUE(exists(path));
    EXPECT_EQ(readFile(path), "");
    EXPECT_EQ(io.readData(path.c_str()).size(), 0u);
}

// A write cut short (here by the file size limit) raises, keeps the old
// content whole and removes its temporary file.
TEST(WxnFileIoUtil, FailedWriteKeepsTheOldContent)
{
    TempDir dir;
    std::string path = dir / "key.pem";
    writeFile(path, "old content", 0600);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &lim);
        FileIoUtil io;
        std::string big = pattern(100000);
        std::string plain = utilityFailure([&] { io.writeData(path.c_str(), WXNBuffer(big.data(), 100000)); });
        std::string secure = utilityFailure(
            [&] { io.writeSecureData(path.c_str(), WXNSecureBuffer(big.data(), 100000)); });
        bool ok = plain == "FileIoUtil::writeData|Could not write " + path + "|27141" &&
                  secure == "FileIoUtil::writeSecureData|Could not write " + path + "|27141";
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(path), "old content");
    EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"key.pem"});
}
