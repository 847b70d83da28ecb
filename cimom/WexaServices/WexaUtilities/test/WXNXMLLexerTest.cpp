#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "WXNXMLLexer.h"

using qumo::WXNXMLLexer;

namespace {

// Every token up to and including the end of input, as "kind:text:spaces".
std::vector<std::string> tokens(const std::string& input)
{
    std::istringstream in(input);
    WXNXMLLexer lexer(in);
    std::vector<std::string> out;
    for (int guard = 0; guard < 1000; ++guard) {
        const WXNString& value = lexer.getTokenValue();
        out.push_back(std::to_string(lexer.getTokenID()) + ":" +
                      std::string(value.buffer() ? value.buffer() : "", value.length()) + ":" +
                      std::to_string(lexer.getNumberOfSpaces()));
        if (lexer.getTokenID() == WXNXMLLexer::TokENDOFINPUT)
            break;
        lexer.next();
    }
    return out;
}

std::string tok(WXNXMLLexer::TokenID id, const std::string& text, unsigned spaces = 0)
{
    return std::to_string(id) + ":" + text + ":" + std::to_string(spaces);
}

std::string joined(const std::vector<std::string>& v)
{
    std::string out;
    for (const std::string& s : v)
        out += s + " | ";
    return out;
}

typedef WXNXMLLexer L;

} // namespace

TEST(WxnXMLLexer, TokenSequences)
{
    const std::string end = tok(L::TokENDOFINPUT, "");
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> expected;
    } cases[] = {
        {"empty element with quoted value keeps inner blank",
         "<a b=\"x y\"/>",
         {tok(L::TokBEGINTAGOPEN, "<"), tok(L::TokID, "a"), tok(L::TokID, "b", 1),
          tok(L::TokEQUALS, "="), tok(L::TokQUOTE, "\""), tok(L::TokID, "x y"),
          tok(L::TokQUOTE, "\""), tok(L::TokSINGLETAGCLOSE, "/>"), end}},
        {"end tag and body",
         "<a>text</a>",
         {tok(L::TokBEGINTAGOPEN, "<"), tok(L::TokID, "a"), tok(L::TokTAGCLOSE, ">"),
          tok(L::TokID, "text"), tok(L::TokENDTAGOPEN, "</"), tok(L::TokID, "a"),
          tok(L::TokTAGCLOSE, ">"), end}},
        {"processing instruction forms",
         "<?xml v=\"1\"?>",
         {tok(L::TokOPENQUTAG, "<?"), tok(L::TokID, "xml"), tok(L::TokID, "v", 1),
          tok(L::TokEQUALS, "="), tok(L::TokQUOTE, "\""), tok(L::TokID, "1"),
          tok(L::TokQUOTE, "\""), tok(L::TokCLOSEQUTAG, "?>"), end}},
        {"lone slash and question mark",
         "a/b?c",
         {tok(L::TokID, "a"), tok(L::TokSLASH, "/"), tok(L::TokID, "b"),
          tok(L::TokQUESTIONMARK, "?"), tok(L::TokID, "c"), end}},
        {"markup characters at the very end",
         "/",
         {tok(L::TokSLASH, "/"), end}},
        {"begin-tag opener at the very end",
         "<",
         {tok(L::TokBEGINTAGOPEN, "<"), end}},
        {"question mark at the very end",
         "?",
         {tok(L::TokQUESTIONMARK, "?"), end}},
        {"blanks counted before each token",
         "   >\t\n=",
         {tok(L::TokTAGCLOSE, ">", 3), tok(L::TokEQUALS, "=", 2), end}},
        {"trailing blanks before the end of input",
         "a  ",
         {tok(L::TokID, "a"), tok(L::TokENDOFINPUT, "", 2)}},
        {"leading blanks of a quoted value only counted",
         "\"  v w \"",
         {tok(L::TokQUOTE, "\""), tok(L::TokID, "v w ", 2), tok(L::TokQUOTE, "\""), end}},
        {"a name after a closing quote keeps its blanks",
         "<a b=\"1\" c d=\"2\">",
         {tok(L::TokBEGINTAGOPEN, "<"), tok(L::TokID, "a"), tok(L::TokID, "b", 1),
          tok(L::TokEQUALS, "="), tok(L::TokQUOTE, "\""), tok(L::TokID, "1"),
          tok(L::TokQUOTE, "\""), tok(L::TokID, "c d", 1), tok(L::TokEQUALS, "="),
          tok(L::TokQUOTE, "\""), tok(L::TokID, "2"), tok(L::TokQUOTE, "\""),
          tok(L::TokTAGCLOSE, ">"), end}},
        {"NUL ends a name and is dropped while skipping",
         std::string("ab\0cd", 5),
         {tok(L::TokID, "ab"), tok(L::TokID, "cd"), end}},
        {"NUL where a token starts ends the input",
         std::string("a \0\0b", 5),
         {tok(L::TokID, "a"), tok(L::TokENDOFINPUT, "", 1)}},
        {"bytes above 127 belong to names",
         "<caf\xc3\xa9>",
         {tok(L::TokBEGINTAGOPEN, "<"), tok(L::TokID, "caf\xc3\xa9"), tok(L::TokTAGCLOSE, ">"),
          end}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(joined(c.expected), joined(tokens(c.input))) << c.name;
}

TEST(WxnXMLLexer, EmptyStreamGivesEndOfInputAtConstructionAndStaysThere)
{
    std::istringstream in("");
    WXNXMLLexer lexer(in);
    EXPECT_EQ(L::TokENDOFINPUT, lexer.getTokenID());
    EXPECT_EQ(0u, lexer.getTokenValue().length());
    EXPECT_NE(0, lexer.eof());
    lexer.next();
    lexer.next();
    EXPECT_EQ(L::TokENDOFINPUT, lexer.getTokenID());
}

TEST(WxnXMLLexer, ReadsOnlyWhatTheCurrentTokenNeeds)
{
    // The lexer must leave the stream just past the current token so that a
    // caller can take over the rest.
    std::istringstream in("<name rest");
    WXNXMLLexer lexer(in);
    EXPECT_EQ(L::TokBEGINTAGOPEN, lexer.getTokenID());
    EXPECT_EQ('n', lexer.nextChar());
    lexer.putback('n');
    lexer.next();
    EXPECT_EQ(L::TokID, lexer.getTokenID());
    std::string rest;
    std::getline(in, rest);
    EXPECT_EQ(" rest", rest);
}
