// CI_XmlScan: every path (byte at a time, sixteen, thirty-two where the
// processor has AVX2, and the one that chooses) finds the first special
// byte of every class at every offset of texts around 16, 32 and 64 bytes
// long, and nothing in a clean text; each text is a heap block of its own
// length, so that a read past it is a sanitizer report.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CI_XmlScan.h"

namespace {

// What each class holds, written out byte by byte.
bool expectedSpecial(unsigned set, unsigned char c)
{
    if (c < 0x20 || c == '<' || c == '&' || c == '>')
        return true;
    if (c == '"')
        return (set & CI_XmlScan::QUOTE) != 0;
    if (c == '\'')
        return (set & CI_XmlScan::APOSTROPHE) != 0;
    if (c == 0x7f)
        return (set & CI_XmlScan::DEL) != 0;
    if (c >= 0x80)
        return (set & CI_XmlScan::HIGH) != 0;
    return false;
}

typedef std::function<const unsigned char*(const unsigned char*, const unsigned char*)> Scan;

struct Path {
    std::string name;
    Scan scan;
};

struct Class {
    unsigned set;
    std::function<bool(unsigned char)> isSpecial;
    std::vector<Path> paths;
};

template <unsigned Set>
Class classOf()
{
    Class c;
    c.set = Set;
    c.isSpecial = [](unsigned char b) { return CI_XmlScan::isSpecial<Set>(b); };
    c.paths.push_back({"bytes", CI_XmlScan::nextByBytes<Set>});
    c.paths.push_back({"16", CI_XmlScan::next16<Set>});
#if defined(CI_XMLSCAN_WIDE)
    if (CI_XmlScan::hasWide())
        c.paths.push_back({"32", CI_XmlScan::next32<Set>});
#endif
    c.paths.push_back({"chosen", [](const unsigned char* p, const unsigned char* e) {
                           return CI_XmlScan::next<Set>(p, e);
                       }});
    return c;
}

std::vector<Class> classes()
{
    using namespace CI_XmlScan;
    return {classOf<0>(), classOf<QUOTE>(), classOf<DEL | HIGH>(), classOf<QUOTE | DEL>(),
            classOf<QUOTE | APOSTROPHE | DEL | HIGH>()};
}

std::vector<size_t> lengths()
{
    std::vector<size_t> all;
    for (size_t n = 0; n <= 70; ++n)
        all.push_back(n);
    for (size_t n : {95, 96, 97, 127, 128, 129, 200})
        all.push_back(n);
    return all;
}

}  // namespace

TEST(XmlScan, EachClassHoldsItsBytesAndNoOthers)
{
    for (const Class& c : classes())
        for (int b = 0; b < 256; ++b)
            EXPECT_EQ(expectedSpecial(c.set, static_cast<unsigned char>(b)), c.isSpecial(static_cast<unsigned char>(b)))
                << "class " << c.set << ", byte " << b;
}

TEST(XmlScan, EveryPathFindsTheFirstSpecialByteAtEveryOffset)
{
    for (const Class& c : classes()) {
        std::vector<unsigned char> specials;
        for (int b = 0; b < 256; ++b)
            if (expectedSpecial(c.set, static_cast<unsigned char>(b)))
                specials.push_back(static_cast<unsigned char>(b));
        for (const Path& path : c.paths) {
            for (size_t n : lengths()) {
                std::vector<unsigned char> text(n, 'a');
                const unsigned char* begin = text.data();
                const unsigned char* end = begin + n;
                ASSERT_EQ(end, path.scan(begin, end)) << "class " << c.set << ", " << path.name << ", clean, " << n;
                for (size_t at = 0; at < n; ++at) {
                    for (unsigned char s : specials) {
                        text[at] = s;
                        // A second one after it is not the first.
                        if (at + 1 < n)
                            text[n - 1] = s;
                        const unsigned char* found = path.scan(begin, end);
                        if (found != begin + at)
                            ADD_FAILURE() << "class " << c.set << ", " << path.name << ", length " << n << ", byte "
                                          << int(s) << " at " << at << ": found at " << (found - begin);
                        text[at] = 'a';
                        text[n - 1] = 'a';
                    }
                }
            }
        }
    }
}

TEST(XmlScan, EveryPathPassesEveryCleanByteAtEveryOffset)
{
    for (const Class& c : classes()) {
        for (const Path& path : c.paths) {
            for (size_t n : {15, 16, 17, 31, 32, 33, 63, 64, 65}) {
                std::vector<unsigned char> text(n, 'a');
                const unsigned char* begin = text.data();
                const unsigned char* end = begin + n;
                for (size_t at = 0; at < n; ++at) {
                    for (int b = 0; b < 256; ++b) {
                        if (expectedSpecial(c.set, static_cast<unsigned char>(b)))
                            continue;
                        text[at] = static_cast<unsigned char>(b);
                        if (path.scan(begin, end) != end)
                            ADD_FAILURE() << "class " << c.set << ", " << path.name << ", length " << n << ", byte "
                                          << b << " at " << at;
                    }
                    text[at] = 'a';
                }
            }
        }
    }
}

TEST(XmlScan, AScanFromTheMiddleOfATextStopsAtItsEnd)
{
    // The bytes past end are special: a scan that read them would stop
    // there instead of at end.
    std::vector<unsigned char> text(160, '<');
    for (size_t i = 0; i < 100; ++i)
        text[i] = 'a';
    for (const Class& c : classes())
        for (const Path& path : c.paths)
            for (size_t from = 0; from <= 100; ++from)
                for (size_t to = from; to <= 100; ++to)
                    ASSERT_EQ(text.data() + to, path.scan(text.data() + from, text.data() + to))
                        << "class " << c.set << ", " << path.name << ", " << from << " to " << to;
}
