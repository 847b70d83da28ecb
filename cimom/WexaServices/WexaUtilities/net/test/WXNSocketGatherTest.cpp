// Gathered sends (putv) over a loop-back connection: many pieces, empty
// ones, pieces larger than the connection holds at once, and a peer that is
// gone; files sent from the descriptor (putFile): from an offset, a file
// shorter than the count, and a gone peer, which fails the send without a
// signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "../../test/wxn_child_process.h"
#include "WXNNetException.h"
#include "WXNSocket.h"
#include "socket_test_support.h"

namespace {

struct Piece {
    size_t length;
    size_t repeat;
};

// A file of size bytes that repeats only every 251 bytes, open for reading.
struct TestFile {
    explicit TestFile(size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            bytes += static_cast<char>((i * 7 + i / 251) % 256);
        const std::string path = dir.path() + "/file";
        const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0 &&
            ::write(out, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()))
            fd = ::open(path.c_str(), O_RDONLY);
        if (out >= 0)
            ::close(out);
    }
    ~TestFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
    wxn_test::ScratchDir dir;
    std::string bytes;
    int fd = -1;
};

// SIGPIPE at its default, which ends the process, while it lives.
struct DefaultSigpipe {
    DefaultSigpipe() { before = ::signal(SIGPIPE, SIG_DFL); }
    ~DefaultSigpipe() { ::signal(SIGPIPE, before); }
    void (*before)(int);
};

}  // namespace

TEST(WXNSocket, GatheredPiecesArriveWholeAndInOrder)
{
    sockettest::logs();
    const struct {
        std::vector<Piece> pieces;
        const char* label;
    } rows[] = {
        // More pieces than one system call takes.
        {{{1, 300}, {0, 5}, {7, 400}, {2, 300}}, "many small pieces"},
        {{{0, 3}, {4000000, 2}, {0, 2}, {6, 1}, {3000000, 1}, {0, 4}}, "large pieces, empty ones"},
        {{{6, 1}, {65535, 40}, {2, 1}}, "framed chunks"},
    };
    for (const auto& row : rows) {
        sockettest::Pair pair("127.0.0.1", 10000);
        ASSERT_NE(nullptr, pair.server) << row.label;
        std::string data;
        std::vector<size_t> lengths;
        for (const Piece& p : row.pieces) {
            for (size_t r = 0; r < p.repeat; ++r)
                lengths.push_back(p.length);
        }
        for (size_t length : lengths) {
            for (size_t i = 0; i < length; ++i)
                data += static_cast<char>('a' + (data.size() * 7 + data.size() / 251) % 26);
        }
        std::vector<struct iovec> pieces;
        size_t at = 0;
        for (size_t length : lengths) {
            pieces.push_back({const_cast<char*>(data.data()) + at, length});
            at += length;
        }
        std::string received;
        std::thread reader([&] { received = sockettest::readAll(*pair.server, data.size()); });
        EXPECT_NO_THROW(pair.client->putv(pieces.data(), static_cast<int>(pieces.size())))
            << row.label;
        reader.join();
        EXPECT_EQ(data.size(), received.size()) << row.label;
        EXPECT_TRUE(received == data) << row.label;
    }
}

TEST(WXNSocket, AGatheredSendToAGonePeerFails)
{
    sockettest::logs();
    sockettest::Pair pair("127.0.0.1", 10000);
    ASSERT_NE(nullptr, pair.server);
    // A reset instead of an orderly close.
    struct linger abortive = {1, 0};
    ::setsockopt(pair.server->getSocket(), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    pair.server->closesocket();
    const std::string data(1 << 20, 'g');
    struct iovec pieces[] = {{const_cast<char*>(data.data()), data.size()},
                             {const_cast<char*>(data.data()), data.size()}};
    // The first send may still be taken; one of a few must fail.
    EXPECT_THROW(
        {
            for (int i = 0; i < 64; ++i)
                pair.client->putv(pieces, 2);
        },
        WXNNetException);
}

TEST(WXNSocket, FilesArriveWholeFromTheirOffset)
{
    sockettest::logs();
    TestFile file(5 * 1024 * 1024 + 3);
    ASSERT_GE(file.fd, 0);
    const struct {
        int64_t offset;
        int64_t count;
    } rows[] = {{0, 1}, {0, 5 * 1024 * 1024 + 3}, {1000, 300000}, {5 * 1024 * 1024, 3}};
    for (const auto& row : rows) {
        sockettest::Pair pair("127.0.0.1", 10000);
        ASSERT_NE(nullptr, pair.server);
        const std::string expected = file.bytes.substr(static_cast<size_t>(row.offset),
                                                       static_cast<size_t>(row.count));
        std::string received;
        std::thread reader([&] { received = sockettest::readAll(*pair.server, expected.size()); });
        EXPECT_NO_THROW(pair.client->putFile(file.fd, row.offset, row.count)) << row.offset;
        reader.join();
        EXPECT_EQ(expected.size(), received.size()) << row.offset;
        EXPECT_TRUE(received == expected) << row.offset;
    }
}

TEST(WXNSocket, AFileShorterThanItsCountFailsTheSend)
{
    sockettest::logs();
    TestFile file(70000);
    ASSERT_GE(file.fd, 0);
    sockettest::Pair pair("127.0.0.1", 10000);
    ASSERT_NE(nullptr, pair.server);
    std::string received;
    std::thread reader([&] { received = sockettest::readAll(*pair.server, 70000); });
    EXPECT_THROW(pair.client->putFile(file.fd, 0, 70001), WXNNetException);
    reader.join();
    EXPECT_TRUE(received == file.bytes);
}

TEST(WXNSocket, AFileSentToAGonePeerFailsWithoutASignal)
{
    sockettest::logs();
    DefaultSigpipe sigpipe;
    TestFile file(8 * 1024 * 1024);
    ASSERT_GE(file.fd, 0);
    sockettest::Pair pair("127.0.0.1", 10000);
    ASSERT_NE(nullptr, pair.server);
    pair.server->closesocket();
    // The first parts may still be taken; one of a few sends must fail.
    EXPECT_THROW(
        {
            for (int i = 0; i < 64; ++i)
                pair.client->putFile(file.fd, 0, 8 * 1024 * 1024);
        },
        WXNNetException);
}
