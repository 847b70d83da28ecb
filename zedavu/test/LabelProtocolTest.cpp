// Label protocol: the writer's byte form, the reader's handler calls over
// pieces of any size, and the reader's answers to damaged streams.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_LabelProtReader.h"
#include "CI_LabelProtWriter.h"

namespace {

// One handler call: which handler, its label, and the value (or "(null)").
struct Event {
    std::string handler;
    std::string label;
    size_t length;
    std::string value;
    bool operator==(Event const& o) const
    {
        return handler == o.handler && label == o.label && length == o.length && value == o.value;
    }
};

std::ostream& operator<<(std::ostream& os, Event const& e)
{
    return os << e.handler << "(" << e.label << ", " << e.length << ", " << e.value << ")";
}

struct Log {
    std::vector<Event> events;
};

void record(char const* handler, void* state, char const* label, size_t length, char* value)
{
    std::string v = value != nullptr ? std::string(value, length) : "(null)";
    if (value != nullptr) {
        EXPECT_EQ(value[length], '\0');
        free(value);
    }
    static_cast<Log*>(state)->events.push_back({handler, label, length, v});
}

void onBegin(void* s, char const* l, size_t n, char* v) { record("begin", s, l, n, v); }
void onEnd(void* s, char const* l, size_t n, char* v) { record("end", s, l, n, v); }
void onA(void* s, char const* l, size_t n, char* v) { record("A", s, l, n, v); }
void onB(void* s, char const* l, size_t n, char* v) { record("B", s, l, n, v); }
void onAgain(void* s, char const* l, size_t n, char* v) { record("again", s, l, n, v); }

CI_LabelProtReader::DispatchEntry_t const table[] = {
    {"a", onA}, {"b", onB}, {"", onB}, {"a", onAgain}, {nullptr, nullptr},
};

std::string bytes(CI_String const& s)
{
    return std::string(s.data(), s.length());
}

// Header and record area of a writer, as one byte string.
std::string message(CI_LabelProtWriter& w)
{
    std::string m(w.v1_preamble(), CI_LabelProtWriter::v1_preamble_len());
    return m + bytes(w.asString());
}

std::string exampleMessage()
{
    CI_LabelProtWriter w;
    w.AddRecord("a", 2, "xy");
    w.AddBoolean("b");
    return message(w);
}

std::vector<Event> exampleEvents()
{
    return {{"begin", "<BEGIN>", 0, "(null)"},
            {"A", "a", 2, "xy"},
            {"B", "b", 0, "(null)"},
            {"end", "<END>", 0, "(null)"}};
}

TEST(LabelProtWriter, ByteForm)
{
    CI_LabelProtWriter w;
    w.AddRecord("a", 2, "xy");
    w.AddBoolean("b");
    EXPECT_EQ(w.size(), 9u);
    EXPECT_EQ(std::string(w.data(), w.size()), std::string("\0\4a=xy\0\1b", 9));
    EXPECT_EQ(CI_LabelProtWriter::v1_preamble_len(), 9u);
    EXPECT_EQ(std::string(w.v1_preamble(), 9), std::string("LPRT\1\0\0\0\x09", 9));
    w.clear();
    EXPECT_EQ(w.size(), 0u);
    EXPECT_EQ(std::string(w.v1_preamble(), 9), std::string("LPRT\1\0\0\0\0", 9));
}

// The CI_PROT_ERANGE a call throws: plain, without arguments or location.
template <class F>
void expectRange(F f, char const* what)
{
    try {
        f();
        ADD_FAILURE() << what << ": accepted";
    } catch (CI_ExError const& e) {
        EXPECT_EQ(e.getCode(), CI_PROT_ERANGE) << what;
        EXPECT_FALSE(e.isArgSet(1)) << what;
        EXPECT_EQ(e.getLine(), 0u) << what;
    }
}

TEST(LabelProtWriter, Limits)
{
    CI_LabelProtWriter w;
    w.AddBoolean("x");
    std::string before = bytes(w.asString());

    std::string l65535(65535, 'L'), l65534(65534, 'L'), l65536(65536, 'L');
    std::string value(65535, 'v');
    expectRange([&] { w.AddRecord(l65535.c_str(), 0, ""); }, "label 65535");
    expectRange([&] { w.AddRecord("a", 65534, value.data()); }, "record 65536");
    expectRange([&] { w.AddBoolean(l65536.c_str()); }, "boolean 65536");
    EXPECT_EQ(bytes(w.asString()), before);

    w.AddRecord(l65534.c_str(), 0, nullptr);
    w.AddRecord("a", 65533, value.data());
    w.AddBoolean(l65535.c_str());
    EXPECT_EQ(w.size(), 3u + 2 + 65535 + 2 + 65535 + 2 + 65535);
}

TEST(LabelProtReader, ChunksOfAnySize)
{
    std::string m = exampleMessage();
    for (size_t chunk : {size_t{1}, size_t{2}, size_t{5}, m.size()}) {
        Log log;
        CI_LabelProtReader r(table, onBegin, onEnd, &log);
        for (size_t i = 0; i < m.size(); i += chunk) {
            size_t n = std::min(chunk, m.size() - i);
            ASSERT_EQ(r.Parse(n, m.data() + i), 0) << "chunk " << chunk;
        }
        EXPECT_EQ(log.events, exampleEvents()) << "chunk " << chunk;
    }
}

TEST(LabelProtReader, ValuesLabelsAndSeveralMessages)
{
    CI_LabelProtWriter w;
    w.AddRecord("a", 6, std::string("k=v\0=z", 6).data());
    w.AddRecord("unknown", 3, "abc");
    w.AddRecord("", 1, "e");
    w.AddBoolean("");  // an empty boolean is its two length bytes alone
    std::string first = message(w);
    CI_LabelProtWriter empty;
    std::string stream = first + message(empty) + exampleMessage();

    Log log;
    CI_LabelProtReader r(table, onBegin, onEnd, &log);
    ASSERT_EQ(r.Parse(stream.size(), stream.data()), 0);
    std::vector<Event> expected = {
        {"begin", "<BEGIN>", 0, "(null)"},
        {"A", "a", 6, std::string("k=v\0=z", 6)},  // only the first "=" separates
        {"B", "", 1, "e"},
        {"B", "", 0, "(null)"},
        {"end", "<END>", 0, "(null)"},
        {"begin", "<BEGIN>", 0, "(null)"},
        {"end", "<END>", 0, "(null)"},
    };
    for (auto const& e : exampleEvents())
        expected.push_back(e);
    EXPECT_EQ(log.events, expected);
}

TEST(LabelProtReader, DamagedHeaderIsAnError)
{
    struct {
        char const* what;
        std::string stream;
    } const cases[] = {
        {"first byte", "XPRT\1\0\0\0\0"},
        {"magic", std::string("LPXT\1\0\0\0\0", 9)},
        {"version", std::string("LPRT\2\0\0\0\0", 9)},
    };
    for (auto const& c : cases) {
        Log log;
        CI_LabelProtReader r(table, onBegin, onEnd, &log);
        EXPECT_EQ(r.Parse(c.stream.size(), c.stream.data()), CI_EPROTO) << c.what;
        ASSERT_EQ(log.events.size(), 1u) << c.what;
        EXPECT_EQ(log.events[0].handler, "begin") << c.what;
    }
}

TEST(LabelProtReader, OverlongRecordIsDiscarded)
{
    // A message of 4 record bytes whose record claims 10 bytes.
    std::string bad = std::string("LPRT\1\0\0\0\4", 9) + std::string("\0\x0a" "ab", 4);
    // Were the leftover kept, these bytes would complete a record "ab..."
    // and be read into the next message.
    std::string good = exampleMessage();

    Log log;
    CI_LabelProtReader r(table, onBegin, onEnd, &log);
    EXPECT_EQ(r.Parse(bad.size(), bad.data()), CI_EPROTO);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].handler, "begin");

    log.events.clear();
    EXPECT_EQ(r.Parse(good.size(), good.data()), 0);
    EXPECT_EQ(log.events, exampleEvents());

    // A single stray byte at the end of a message is no record either.
    Log log2;
    CI_LabelProtReader r2(table, onBegin, onEnd, &log2);
    std::string stray = std::string("LPRT\1\0\0\0\4", 9) + std::string("\0\1bz", 4);
    EXPECT_EQ(r2.Parse(stray.size(), stray.data()), CI_EPROTO);
    std::vector<Event> seen = {{"begin", "<BEGIN>", 0, "(null)"}, {"B", "b", 0, "(null)"}};
    EXPECT_EQ(log2.events, seen);
}

TEST(LabelProtReader, GoodMessageBehindOverlongRecordInOnePiece)
{
    // The refused message is reported, and the one behind it in the same
    // piece is still delivered whole.
    std::string bad = std::string("LPRT\1\0\0\0\4", 9) + std::string("\0\x0a" "ab", 4);
    std::string stream = bad + exampleMessage() + bad;

    Log log;
    CI_LabelProtReader r(table, onBegin, onEnd, &log);
    EXPECT_EQ(r.Parse(stream.size(), stream.data()), CI_EPROTO);
    std::vector<Event> expected = {{"begin", "<BEGIN>", 0, "(null)"}};
    for (auto const& e : exampleEvents())
        expected.push_back(e);
    expected.push_back({"begin", "<BEGIN>", 0, "(null)"});
    EXPECT_EQ(log.events, expected);

    // The reader is back at a message's start afterwards.
    log.events.clear();
    std::string good = exampleMessage();
    EXPECT_EQ(r.Parse(good.size(), good.data()), 0);
    EXPECT_EQ(log.events, exampleEvents());
}

TEST(LabelProtReader, ClearStartsOver)
{
    std::string m = exampleMessage();
    Log log;
    CI_LabelProtReader r(table, onBegin, onEnd, &log);
    ASSERT_EQ(r.Parse(12, m.data()), 0);
    r.clear();
    log.events.clear();
    ASSERT_EQ(r.Parse(m.size(), m.data()), 0);
    EXPECT_EQ(log.events, exampleEvents());
}

}  // namespace
