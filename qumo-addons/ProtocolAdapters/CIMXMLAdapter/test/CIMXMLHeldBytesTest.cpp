// Held reply bytes come back whole and in order across chunk borders, as
// many times as the pool hands its chunks out again.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "CIMXMLHeldBytes.h"
#include "CIMXMLStream.h"

using cimxmlpa::CIMXMLHeldBytes;
using cimxmlpa::CIMXMLStream;

TEST(CIMXMLHeldBytes, WhatIsHeldComesBackWholeAndInOrder)
{
    for (size_t total : {size_t(0), size_t(1), CIMXMLHeldBytes::CHUNK_SIZE,
                         CIMXMLHeldBytes::CHUNK_SIZE + 1, 5 * CIMXMLHeldBytes::CHUNK_SIZE / 2}) {
        SCOPED_TRACE(total);
        std::string expected;
        for (size_t i = 0; expected.size() < total; ++i)
            expected += "<row n=\"" + std::to_string(i) + "\"/>\n";
        expected.resize(total);
        for (int round = 0; round < 2; ++round) {
            CIMXMLHeldBytes held;
            std::ostream target(&held);
            {
                // Through a reply stream, as replies are held, and by hand
                // in odd pieces and single characters.
                CIMXMLStream stream(target);
                const size_t half = expected.size() / 2;
                stream.append(expected.data(), half);
                stream.flushOut();
                size_t at = half;
                for (size_t piece = 1; at < expected.size(); piece = piece * 3 + 1) {
                    const size_t n = std::min(piece, expected.size() - at);
                    if (n == 1)
                        target.put(expected[at]);
                    else
                        target.write(expected.data() + at, static_cast<std::streamsize>(n));
                    at += n;
                }
            }
            EXPECT_EQ(held.size(), expected.size());
            CIMXMLStream out;
            held.moveTo(out);
            EXPECT_EQ(out.str(), expected);
            EXPECT_EQ(held.size(), 0u);
        }
    }
}
