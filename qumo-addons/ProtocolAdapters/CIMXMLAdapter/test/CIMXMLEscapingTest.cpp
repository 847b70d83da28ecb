// The reply stream's escaper against a byte-at-a-time reading of its rules:
// every byte value at every place of short and long texts, in memory and
// into small blocks that leave little room where a text begins or ends.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "CIMXMLStream.h"

namespace {

using cimxmlpa::CIMXMLStream;

// & < > " and tab, LF, CR as references, other bytes below 0x20 dropped
// (DEL is allowed in XML and kept), the text ended by NUL; each further
// level escapes the '&'.
std::string byRule(const std::string& in, int times)
{
    std::string out;
    for (const char ch : in) {
        const unsigned char c = static_cast<unsigned char>(ch);
        const char* entity = nullptr;
        switch (c) {
        case '&': entity = "amp;"; break;
        case '<': entity = "lt;"; break;
        case '>': entity = "gt;"; break;
        case '"': entity = "quot;"; break;
        case '\t': entity = "#9;"; break;
        case '\n': entity = "#10;"; break;
        case '\r': entity = "#13;"; break;
        default: break;
        }
        if (c == 0)
            break;
        if (entity != nullptr) {
            out += '&';
            for (int level = 1; level < times; ++level)
                out += "amp;";
            out += entity;
        } else if (c >= 0x20) {
            out += ch;
        }
    }
    return out;
}

TEST(CIMXMLEscaping, EveryByteAtEveryPlace)
{
    // Every length of a short rest after whole 16-byte pieces, and long
    // texts looked at 32 and 64 bytes at a time, with every kind of rest.
    const size_t lengths[] = {1, 2, 3, 4, 7, 8, 9, 15, 16, 17, 20, 24, 31, 33,
                              63, 64, 65, 96, 100, 127, 128, 129, 200};
    // What the prefixes leave of a 256-byte block: all, 100 (a long text
    // meets the block's end), 15 and 1.
    const size_t prefixes[] = {0, 156, 241, 255};
    int failures = 0;
    for (int byte = 0; byte < 256 && failures < 5; ++byte) {
        for (const size_t length : lengths) {
            for (size_t at = 0; at < length; at += (length > 16 ? 7 : 1)) {
                std::string text;
                for (size_t i = 0; i < length; ++i)
                    text += static_cast<char>('a' + i % 26);
                text[at] = static_cast<char>(byte);
                for (const int times : {1, 2}) {
                    for (const size_t prefix : prefixes) {
                        const std::string before(prefix, '-');
                        std::ostringstream target;
                        {
                            CIMXMLStream out(target, 256);
                            out.append(before.data(), before.size());
                            out.appendEscaped(text.data(), text.size(), times);
                            out.append("|");
                            out.flushOut();
                        }
                        CIMXMLStream memory;
                        memory.appendEscaped(text.data(), text.size(), times);
                        const std::string expected = byRule(text, times);
                        const bool same = target.str() == before + expected + "|" &&
                                          memory.str() == expected;
                        EXPECT_TRUE(same) << "byte " << byte << " at " << at << " of " << length
                                          << ", level " << times << ", room after "
                                          << prefix << ": " << target.str().substr(prefix);
                        failures += same ? 0 : 1;
                    }
                }
            }
        }
    }
}

}  // namespace
