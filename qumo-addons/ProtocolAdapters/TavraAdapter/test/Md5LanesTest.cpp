// Digests made many messages at once, on every vector unit this processor
// has, are those of RFC 1321's examples and of OpenSSL's MD5 for every
// message length around the block and padding boundaries, with the lanes of
// a batch of unequal lengths and batches of every size.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Md5Lanes.h"

namespace {

using tavra::Md5Lanes;

std::string hex(const unsigned char* digest)
{
    std::string text;
    char pair[3];
    for (size_t i = 0; i < Md5Lanes::DIGEST_BYTES; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        text += pair;
    }
    return text;
}

std::string reference(const std::string& message)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EXPECT_EQ(1, EVP_Digest(message.data(), message.size(), digest, &length, EVP_md5(), nullptr));
    return hex(digest);
}

// The units this processor can run, each checked alike.
std::vector<Md5Lanes::Unit> units()
{
    std::vector<Md5Lanes::Unit> found;
    for (Md5Lanes::Unit unit : {Md5Lanes::Unit::Baseline, Md5Lanes::Unit::Avx2, Md5Lanes::Unit::Avx512}) {
        if (Md5Lanes::supports(unit))
            found.push_back(unit);
    }
    return found;
}

// The digests of messages, in batches of at most Md5Lanes::LANES, on unit
// (null: the one digest takes by itself).
std::vector<std::string> digests(const std::vector<std::string>& messages, size_t batch, const Md5Lanes::Unit* unit)
{
    std::vector<std::string> found;
    for (size_t first = 0; first < messages.size(); first += batch) {
        const size_t count = std::min(batch, messages.size() - first);
        std::vector<std::string> padded(messages.begin() + first, messages.begin() + first + count);
        const std::string* inputs[Md5Lanes::LANES];
        for (size_t i = 0; i < count; ++i) {
            Md5Lanes::pad(padded[i]);
            EXPECT_EQ(0u, padded[i].size() % 64) << messages[first + i].size();
            inputs[i] = &padded[i];
        }
        unsigned char out[Md5Lanes::LANES][Md5Lanes::DIGEST_BYTES];
        if (unit != nullptr)
            Md5Lanes::digest(inputs, count, out, *unit);
        else
            Md5Lanes::digest(inputs, count, out);
        for (size_t i = 0; i < count; ++i)
            found.push_back(hex(out[i]));
    }
    return found;
}

TEST(Md5Lanes, TheExamplesOfTheAlgorithmsDefinition)
{
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    std::vector<std::string> messages;
    for (const auto& c : cases)
        messages.push_back(c.message);
    for (Md5Lanes::Unit unit : units()) {
        for (size_t batch : {size_t(1), size_t(3), Md5Lanes::LANES}) {
            const std::vector<std::string> found = digests(messages, batch, &unit);
            for (size_t i = 0; i < messages.size(); ++i)
                EXPECT_EQ(cases[i].digest, found[i])
                    << "\"" << cases[i].message << "\" in batches of " << batch << ", unit " << int(unit);
        }
    }
}

TEST(Md5Lanes, EveryLengthAndBatchAgreesWithOpenSsl)
{
    // Every length up to three blocks and a half (each padding case: room
    // for the length in the last block or not), then long ones; batches of
    // every size, so lanes of one batch end at different blocks.
    std::mt19937 random(37);
    std::vector<std::string> messages;
    for (size_t length = 0; length <= 224; ++length) {
        std::string message(length, '\0');
        for (char& c : message)
            c = static_cast<char>(random());
        messages.push_back(message);
    }
    for (size_t length : {1000u, 1499u, 4096u, 10000u, 3u, 0u})
        messages.push_back(std::string(length, static_cast<char>(0x80 + length % 100)));
    std::vector<std::string> expected;
    for (const std::string& message : messages)
        expected.push_back(reference(message));
    for (Md5Lanes::Unit unit : units()) {
        for (size_t batch = 1; batch <= Md5Lanes::LANES; ++batch) {
            const std::vector<std::string> found = digests(messages, batch, &unit);
            ASSERT_EQ(messages.size(), found.size());
            size_t wrong = 0;
            for (size_t i = 0; i < messages.size(); ++i) {
                if (found[i] != expected[i] && ++wrong <= 3)
                    ADD_FAILURE() << "length " << messages[i].size() << ", batches of " << batch << ", unit "
                                  << int(unit);
            }
            EXPECT_EQ(0u, wrong) << "batches of " << batch << ", unit " << int(unit);
        }
    }
    // And on the unit digest takes by itself.
    EXPECT_EQ(expected, digests(messages, Md5Lanes::LANES, nullptr));
}

}  // namespace
