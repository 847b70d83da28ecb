// The Properties text format: reading, escapes, directives, includes,
// diagnostics, writing, selection and scoped views.
#include <gtest/gtest.h>

#include "bexl_test_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "com/vantor/pelk/bexl/io/Properties.h"

namespace io = com::vantor::pelk::bexl::io;
using Map = std::map<std::string, std::string>;

namespace {

using bexltest::TempDir;

Map contents(const io::Properties& p)
{
    Map m;
    for (io::Properties::ConstIterator it = p.begin(); it != p.end(); ++it)
        m[it->first] = it->second;
    return m;
}

Map load(const std::string& text, bool keep = false)
{
    std::istringstream in(text);
    io::Properties p(in, keep);
    return contents(p);
}

TEST(Properties, ReadingTable)
{
    struct Case {
        const char* name;
        std::string text;
        bool keep;
        Map expected;
    } cases[] = {
        {"empty", "", false, {}},
        {"comments only", "# c\n! d\n\n   \n", false, {}},
        {"blank", "key value", false, {{"key", "value"}}},
        {"equals", "key=value", false, {{"key", "value"}}},
        {"colon", "key: value", false, {{"key", "value"}}},
        {"spaced equals", "key = value", false, {{"key", "value"}}},
        {"no value", "key", false, {{"key", ""}}},
        {"second equals", "key = = v", false, {{"key", "= v"}}},
        {"continuation skips indent", "a=b\\\n   c", false, {{"a", "bc"}}},
        {"blank before backslash", "a=b \\\nc", false, {{"a", "b c"}}},
        {"continuation then blank", "a=b\\\n\nc=d", false, {{"a", "b"}, {"c", "d"}}},
        {"comment char continues", "a=x\\\n#y", false, {{"a", "x#y"}}},
        {"directive ends continuation", "a=x\\\n%pragma severity note\nb=1", false,
         {{"a", "x"}, {"b", "1"}}},
        {"escaped blanks in key", "key\\ with\\ blanks=v", false, {{"key", "with blanks=v"}}},
        {"trailing blanks", "a=v   ", false, {{"a", "v"}}},
        {"trailing blanks kept", "a=v   ", true, {{"a", "v   "}}},
        {"escaped trailing blank", "a=v\\ ", false, {{"a", "v "}}},
        {"escaped trailing blank kept", "a=v\\ ", true, {{"a", "v "}}},
        {"octal", "a=\\101", false, {{"a", "A"}}},
        {"octal over 377", "a=x\\400", false, {{"a", "x 0"}}},
        {"hex one digit", "a=\\x4", false, {{"a", std::string(1, '\x04')}}},
        {"hex two digits", "a=\\x41", false, {{"a", "A"}}},
        {"unicode", "a=\\u0041", false, {{"a", "A"}}},
        {"controls", "a=\\a\\b\\f\\n\\r\\t\\v", false, {{"a", "\a\b\f\n\r\t\v"}}},
        {"other escape", "a=\\q\\\\", false, {{"a", "q\\"}}},
        {"crlf", "a=v\r\nb=w\r\n", false, {{"a", "v"}, {"b", "w"}}},
        {"crlf kept", "a=v\r\n", true, {{"a", "v\r"}}},
        {"crlf after backslash", "a=v\\\r\nb=w", false, {{"a", "v\r"}, {"b", "w"}}},
        {"empty key", "=v", false, {{"", "v"}}},
        {"last wins", "a=1\na=2", false, {{"a", "2"}}},
        {"ignored directives", "%foo bar\n%pragmatic x\n%pragma\na=1", false, {{"a", "1"}}},
        {"end in continuation", "a=b\\", false, {{"a", "b"}}},
        {"leading blanks", "   a = b", false, {{"a", "b"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, load(c.text, c.keep)) << c.name;
}

TEST(Properties, ErrorTable)
{
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"x=1\na=\\u004", "ERROR: :2: End-of-line encountered in unicode escape sequence."},
        {"a=\\u00g1", "ERROR: :1: Invalid unicode escape sequence '\\u00g1'."},
        {"a=\\u0100", "ERROR: :1: Unicode escape sequence '\\u0100' exceeds capacity of single "
                      "byte character."},
        {"a=\\x", "ERROR: :1: End-of-line encountered in hex escape sequence."},
        {"a=\\xg", "ERROR: :1: Invalid hex escape sequence '\\xg'."},
        {"%pragma include", "ERROR: :1: unknown %pragma command: \"include\""},
        {"%pragma include a b", "ERROR: :1: invalid number of args for %pragma command"},
        {"%pragma include a", "ERROR: :1: invalid arg for %pragma include: \"a\""},
        {"%pragma include \"", "ERROR: :1: invalid arg for %pragma include: \"\"\""},
        {"%pragma severity loud", "ERROR: :1: invalid arg for %pragma severity: \"loud\""},
        {"\n\n%pragma frob x", "ERROR: :3: unknown %pragma command: \"frob\""},
    };
    for (const Case& c : cases) {
        std::istringstream in("ok=1\n" + c.text);
        io::Properties p;
        try {
            p.load(in, false);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::invalid_argument& e) {
            // One line more: "ok=1" comes first.
            std::string expected = c.message;
            const std::size_t colon = expected.find(':', 7);
            const std::size_t end = expected.find(':', colon + 1);
            expected.replace(colon + 1, end - colon - 1,
                             std::to_string(std::stoi(expected.substr(colon + 1)) + 1));
            EXPECT_EQ(expected, e.what()) << c.text;
        }
        EXPECT_EQ("1", p.getProperty("ok")) << "entries before the error stay";
    }
}


Map loadFile(const std::string& path, std::string& warnings)
{
    std::ifstream in(path);
    std::ostringstream w, n;
    io::Properties p(in, path, w, n, io::Properties::SEV_ERROR, false);
    warnings = w.str();
    EXPECT_EQ("", n.str());
    return contents(p);
}

TEST(Properties, IncludesAndSeverity)
{
    TempDir dir;
    ::mkdir((dir.path() + "/sub").c_str(), 0700);
    dir.write("sub/inner.properties",
              "%pragma severity warning\nb=inner\n%pragma include \"../main.properties\"\n");
    const std::string main = dir.write(
        "main.properties",
        "a=1\n%pragma include \"sub/inner.properties\"\na=2\n%pragma include "
        "\"main.properties\"\nb=main\n%pragma severity warning\nc=1\nc=2\n");
    std::string warnings;
    const Map expected = {{"a", "2"}, {"b", "main"}, {"c", "2"}};
    EXPECT_EQ(expected, loadFile(main, warnings));
    // The included file's severity stays there; only the last pair warns.
    EXPECT_EQ("WARNING: main.properties:8: Overriding property \"c\"\n", warnings);

    const std::string self = dir.write("self.properties", "%pragma include \"self.properties\"\nx=1\n");
    EXPECT_EQ((Map{{"x", "1"}}), loadFile(self, warnings));
}

TEST(Properties, UnreadableInclude)
{
    TempDir dir;
    std::string warnings;
    const std::string unreadable = dir.write("locked.properties", "y=1\n");
    ::chmod(unreadable.c_str(), 0);
    const std::string outer = dir.write("outer.properties", "\n%pragma include \"locked.properties\"\n");
    if (::access(unreadable.c_str(), R_OK) == 0) {
        GTEST_SKIP() << "running with rights that read any file";
    }
    try {
        loadFile(outer, warnings);
        ADD_FAILURE() << "unreadable include accepted";
    } catch (const std::exception& e) {
        // Either the file specification refuses the path or the open fails.
        EXPECT_NE(std::string::npos, std::string(e.what()).find("locked.properties")) << e.what();
    }
}

TEST(Properties, StoreAndLoadBack)
{
    io::Properties p;
    p.setProperty("k", "line1\nline2");
    p.setProperty("bytes", std::string("\x01\x7f\xff\\=:#", 7));
    std::ostringstream os;
    p.store(os, "header text");
    const std::string text = os.str();
    EXPECT_EQ(0u, text.find("#header text\n#"));
    EXPECT_NE(std::string::npos, text.find("\nk=line1\\nline2\n"));
    EXPECT_NE(std::string::npos, text.find("\nbytes=\\u0001\\u007F\\u00FF\\\\=:#\n"));
    std::istringstream in(text);
    io::Properties back(in, false);
    EXPECT_EQ(contents(p), contents(back));

    io::Properties lossy;
    lossy.setProperty("v", "  lead");
    lossy.setProperty("#k", "x");
    std::ostringstream os2;
    lossy.store(os2, "");
    EXPECT_EQ('#', os2.str()[0]);
    std::istringstream in2(os2.str());
    io::Properties changed(in2, false);
    EXPECT_EQ((Map{{"v", "lead"}}), contents(changed));
}

TEST(Properties, AccessAndSelection)
{
    io::Properties p;
    EXPECT_THROW(p.setProperty("", "x"), std::invalid_argument);
    EXPECT_TRUE(p.empty());
    p.setProperty("log.a", "1");
    p.setProperty("logx", "2");
    p.setProperty("log.", "3");
    EXPECT_TRUE(p.containsKey("logx"));
    EXPECT_FALSE(p.containsKey("log"));
    const std::string fallback = "d";
    EXPECT_EQ(&fallback, &p.getProperty("none", fallback));
    EXPECT_EQ("", p.getProperty("none"));
    EXPECT_EQ(3u, p.size());

    try {
        delete p.getProperties("log.", true, false);
        ADD_FAILURE() << "empty key made";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("empty key not allowed", e.what());
    }
    std::unique_ptr<io::Properties> kept(p.getProperties("log.", false, true));
    EXPECT_EQ((Map{{"log.a", "1"}, {"log.", "3"}}), contents(*kept));
    std::unique_ptr<io::Properties> all(p.getProperties("", false, false));
    EXPECT_EQ(3u, all->size());

    EXPECT_THROW(p.getProperties(static_cast<const char* const*>(nullptr), 1, false, false),
                 std::invalid_argument);
    const char* const withNull[] = {"log", nullptr};
    try {
        p.getProperties(withNull, 2, false, false);
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("null prefix not allowed", e.what());
    }

    io::Properties::Iterator it = p.begin();
    it->second = "changed";
    io::Properties::ConstIterator cit = it;
    EXPECT_TRUE(cit == it);
    EXPECT_EQ("changed", p.getProperty("log."));
    io::Properties copy(p, true);
    EXPECT_EQ(contents(p), contents(copy));
    io::Properties dest;
    dest.setProperty("logx", "old");
    dest.setProperty("other", "o");
    p.addAllTo(dest, false);
    EXPECT_EQ("2", dest.getProperty("logx"));
    EXPECT_EQ(4u, dest.size());
}

TEST(Config, ScopedDefaults)
{
    io::Properties p;
    p.setProperty("/x", "1");
    p.setProperty("*/x", "2");
    p.setProperty("alpha/x", "3");
    p.setProperty("/r", "root");
    p.setProperty("plain", "p");
    std::unique_ptr<io::Properties> alpha(io::Config::getDefaultedProperties(p, "alpha", true));
    std::unique_ptr<io::Properties> beta(io::Config::getDefaultedProperties(p, "beta", false));
    EXPECT_EQ((Map{{"x", "3"}, {"r", "root"}}), contents(*alpha));
    EXPECT_EQ((Map{{"x", "2"}, {"r", "root"}}), contents(*beta));
    io::Config c;
    EXPECT_EQ("true", c.STR_TRUE);
    EXPECT_EQ("false", c.STR_FALSE);
}

}  // namespace

// A file's relative paths are taken from where the file lies: values that
// begin with "./" or "../" (or are "." or ".."), no others.
TEST(Properties, RelativePathsFromADirectory)
{
    const struct {
        const char* value;
        const char* resolved;
    } cases[] = {
        {"./simarray/a.xml", "/run/providers/./simarray/a.xml"},
        {"../logs", "/run/providers/../logs"},
        {".", "/run/providers/."},
        {"..", "/run/providers/.."},
        {"/abs/path", "/abs/path"},
        {"simarray", "simarray"},
        {".hidden", ".hidden"},
        {"..x", "..x"},
        {"", ""},
        {"yes", "yes"},
    };
    io::Properties p;
    int n = 0;
    for (const auto& c : cases)
        p.setProperty("key" + std::to_string(n++), c.value);
    p.resolveRelativePaths("/run/providers");
    n = 0;
    for (const auto& c : cases)
        EXPECT_EQ(c.resolved, p.getProperty("key" + std::to_string(n++))) << c.value;
}
