// Gathered sends (putv) over a loop-back connection: many pieces, empty
// ones, pieces larger than the connection holds at once, and a peer that is
// gone.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/uio.h>

#include <string>
#include <thread>
#include <vector>

#include "WXNNetException.h"
#include "WXNSocket.h"
#include "socket_test_support.h"

namespace {

struct Piece {
    size_t length;
    size_t repeat;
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
