// Deferred entity tags: each is written over its placeholder with the MD5
// tag of its input, as many at once as the lanes take, but fewer once the
// inputs held reach their bound, so large entries hold little unsent.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <string>
#include <vector>

#include "DocumentStream.h"
#include "InstanceTagDigest.h"
#include "Md5Lanes.h"

namespace {

using tavra::InstanceTagDigest;
using tavra::Md5Lanes;
using tavra::writer::DocumentStream;

const std::string Placeholder(InstanceTagDigest::PLACEHOLDER, InstanceTagDigest::TAG_LENGTH);

// The first 19 characters of the Base64 text of input's MD5 digest.
std::string expectedTag(const std::string& input)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EXPECT_EQ(1, EVP_Digest(input.data(), input.size(), digest, &length, EVP_md5(), nullptr));
    unsigned char text[32] = {};
    EVP_EncodeBlock(text, digest, static_cast<int>(length));
    return std::string(reinterpret_cast<const char*>(text), InstanceTagDigest::TAG_LENGTH);
}

struct Entry {
    size_t at;
    std::string input;
};

// Writes an entry of its placeholder and a separator into document and
// defers its tag with input.
Entry defer(InstanceTagDigest& tags, DocumentStream& document, const std::string& input)
{
    const size_t at = document.size();
    document << Placeholder << '|';
    tags.deferAt(document, at).append(input);
    return Entry{at, input};
}

TEST(InstanceTagDigest, SmallInputsWaitForFullLanesAndLargeOnesForTheirBound)
{
    const struct {
        const char* name;
        size_t inputBytes;
        // Entries deferred before the first ones are written.
        size_t heldEntries;
    } cases[] = {
        {"small entries fill the lanes", 1100, Md5Lanes::LANES},
        {"entries of a quarter of the bound", InstanceTagDigest::MOST_HELD_INPUT / 4, 4},
        {"entries each over the bound", InstanceTagDigest::MOST_HELD_INPUT + 1, 1},
    };
    for (const auto& c : cases) {
        DocumentStream document;
        InstanceTagDigest tags;
        std::vector<Entry> entries;
        for (size_t i = 0; i < c.heldEntries; ++i) {
            entries.push_back(defer(tags, document, std::string(c.inputBytes, static_cast<char>('a' + i % 26))));
            EXPECT_EQ(0u, tags.pendingFrom(document)) << c.name << ": nothing written after entry " << i;
        }
        // The next one writes those held before it, and only those.
        entries.push_back(defer(tags, document, std::string(c.inputBytes, 'z')));
        EXPECT_EQ(entries.back().at, tags.pendingFrom(document)) << c.name;
        EXPECT_EQ(Placeholder, document.read(entries.back().at, Placeholder.size())) << c.name;
        tags.flush();
        EXPECT_EQ(document.size(), tags.pendingFrom(document)) << c.name;
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(expectedTag(entries[i].input), document.read(entries[i].at, InstanceTagDigest::TAG_LENGTH))
                << c.name << ", entry " << i;
        }
    }
}

}  // namespace
