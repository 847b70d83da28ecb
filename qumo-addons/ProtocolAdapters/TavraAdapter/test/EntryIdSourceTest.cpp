// Entry identifiers: version-4 UUIDs in the "urn:uuid:" form, none repeated
// across several batches of the generator's bytes, nor between documents.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "EntryIdSource.h"

namespace {

TEST(EntryIdSource, UuidFormAndNoRepeats)
{
    const std::regex form("urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int document = 0; document < 2; ++document) {
        tavra::visitors::EntryIdSource ids;
        for (int i = 0; i < 300; ++i) {
            const std::string id = ids.next();
            EXPECT_TRUE(std::regex_match(id, form)) << id;
            EXPECT_TRUE(seen.insert(id).second) << id;
        }
    }
    EXPECT_EQ(600u, seen.size());
}

}  // namespace
