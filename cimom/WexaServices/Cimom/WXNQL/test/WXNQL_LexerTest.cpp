// The query scanner and token stream, and the parse exceptions' status
// mapping.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CQLQueryException.h"
#include "CQLQueryStatement.h"
#include "QueryLengthSetting.h"
#include "WXNBoundsException.h"
#include "WXNLog.h"
#include "WXNQL_Lexer.h"
#include "WXNQL_ParseException.h"

namespace {

// The server log of the test process: every line "<source>|<severity>|<text>".
class Captured : public qumo::log::ILogDestination {
public:
    void log(const char* source, Severity severity, uint32_t, const char* text) override
    {
        lines.push_back(std::string(source ? source : "") + "|" + std::to_string(severity) + "|" +
                        (text ? text : ""));
    }
    Severity getSeverity() const override { return LOGSEV_TRACE; }
    void setSeverity(Severity) override {}
    std::vector<std::string> lines;
};

Captured* serverLog()
{
    static Captured* captured = [] {
        Captured* c = new Captured();
        WXNLog::Initialize(WXNLog::CIMOMLOG, c, "captured");
        return c;
    }();
    return captured;
}

std::string str(const WXNString& s)
{
    return s.data() == nullptr ? std::string() : std::string(s.data(), s.length());
}

typedef std::vector<std::pair<int, std::string> > Tokens;

// Every token up to the end of the input, with its value.
Tokens scan(const char* text)
{
    WXNQL_Lexer lexer(text, false);
    Tokens tokens;
    for (int guard = 0; guard < 100 && lexer.getCurrent().getType() != TokenEOF; ++guard) {
        tokens.push_back(std::make_pair(int(lexer.getCurrent().getType()),
                                        str(lexer.getCurrent().getValue())));
        lexer.next(false);
    }
    return tokens;
}

struct ScanCase {
    const char* text;
    Tokens expected;
};

TEST(WXNQL_Scanner, CutsTextAsTheRulesSay)
{
    const ScanCase cases[] = {
        {"select FrOm WHERE", {{TokenSELECT, "select"}, {TokenFROM, "FrOm"}, {TokenWHERE, "WHERE"}}},
        {"TRUE false", {{TokenBOOLEANLITERAL, "TRUE"}, {TokenBOOLEANLITERAL, "false"}}},
        {"selects _x1 a9", {{TokenID, "selects"}, {TokenID, "_x1"}, {TokenID, "a9"}}},
        {"12abc", {{TokenDECIMALLITERAL, "12"}, {TokenID, "abc"}}},
        {"1.5 2.5e-3 3.25E7", {{TokenREALLITERAL, "1.5"}, {TokenREALLITERAL, "2.5e-3"},
                               {TokenREALLITERAL, "3.25E7"}}},
        {"1.5E+3", {{TokenREALLITERAL, "1.5"}, {TokenID, "E"}, {TokenPLUS, "+"},
                    {TokenDECIMALLITERAL, "3"}}},
        {"3. .5", {{TokenDECIMALLITERAL, "3"}, {TokenDOT, "."}, {TokenDOT, "."},
                   {TokenDECIMALLITERAL, "5"}}},
        {"-4", {{TokenMINUS, "-"}, {TokenDECIMALLITERAL, "4"}}},
        {"'' 'a b'", {{TokenSTRINGLITERAL, ""}, {TokenSTRINGLITERAL, "a b"}}},
        {"'a''b'", {{TokenSTRINGLITERAL, "a"}, {TokenSTRINGLITERAL, "b"}}},
        {"'\"word\"'", {{TokenSTRINGLITERAL, "word"}}},
        {"a::b a :: b a:b", {{TokenID, "a"}, {TokenSCOPE, "::"}, {TokenID, "b"}, {TokenID, "a"},
                             {TokenSCOPE, "::"}, {TokenID, "b"}, {TokenID, "a"}, {58, ":"},
                             {TokenID, "b"}}},
        {"!a != <>", {{33, "!"}, {TokenID, "a"}, {TokenNOTEQUALS, "!="}, {TokenNOTEQUALS, "<>"}}},
        {"*=* * = * *= =*", {{TokenFULLOUTERJOIN, "*=*"}, {TokenASTERISK, "*"}, {TokenEQUALS, "="},
                             {TokenASTERISK, "*"}, {TokenLEFTJOIN, "*="}, {TokenRIGHTJOIN, "=*"}}},
        {"a=*b", {{TokenID, "a"}, {TokenRIGHTJOIN, "=*"}, {TokenID, "b"}}},
        {"< <= > >= ~ / , ( ) [ ]", {{TokenLESS, "<"}, {TokenLESSEQUAL, "<="}, {TokenGREATER, ">"},
                                     {TokenGREATEREQUAL, ">="}, {TokenTILDA, "~"}, {TokenDIV, "/"},
                                     {TokenCOMMA, ","}, {TokenOPENPAREN, "("},
                                     {TokenCLOSEPAREN, ")"}, {TokenOPENSQUAREBRACK, "["},
                                     {TokenCLOSESQUAREBRACK, "]"}}},
        {"\" # & ; { }", {{34, "\""}, {35, "#"}, {38, "&"}, {59, ";"}, {123, "{"}, {125, "}"}}},
        {"and or not like is null isa any every in satisfies first asc desc by order distinct",
         {{TokenAND, "and"}, {TokenOR, "or"}, {TokenNOT, "not"}, {TokenLIKE, "like"},
          {TokenIS, "is"}, {TokenNULL, "null"}, {TokenISA, "isa"}, {TokenANY, "any"},
          {TokenEVERY, "every"}, {TokenIN, "in"}, {TokenSATISFIES, "satisfies"},
          {TokenFIRST, "first"}, {TokenASC, "asc"}, {TokenDESC, "desc"}, {TokenBY, "by"},
          {TokenORDER, "order"}, {TokenDISTINCT, "distinct"}}},
        {"local global format as xml html csv classqualifier propertyqualifier",
         {{TokenLOCAL, "local"}, {TokenGLOBAL, "global"}, {TokenFORMAT, "format"}, {TokenAS, "as"},
          {TokenXML, "xml"}, {TokenHTML, "html"}, {TokenCSV, "csv"},
          {TokenCLASSQUALIFIER, "classqualifier"}, {TokenPROPERTYQUALIFIER, "propertyqualifier"}}},
        // Stray characters and unterminated strings are skipped.
        {"a $%?@\\^`| b\r\x7f\x80\xff c", {{TokenID, "a"}, {TokenID, "b"}, {TokenID, "c"}}},
        {"'open text\nnext", {{TokenID, "next"}}},
        {"x 'abc", {{TokenID, "x"}, {TokenID, "abc"}}},
        {"\t\n  \n", {}},
    };
    for (const ScanCase& c : cases)
        EXPECT_EQ(scan(c.text), c.expected) << c.text;
}

TEST(WXNQL_Scanner, ComplainsToTheServerLogNotToStandardOutput)
{
    serverLog()->lines.clear();
    testing::internal::CaptureStdout();
    scan("a $\n'unterminated\n'x\x01 b $?@\x80\xff\r c");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::vector<std::string> expected = {
        "CQL|1|Query text, line 1: character that starts no token '$' skipped",
        "CQL|1|Query text, line 2: unterminated string ''unterminated' skipped",
        "CQL|1|Query text, line 3: character that starts no token ''' skipped",
        "CQL|1|Query text, line 3: character that starts no token '\\x01' skipped",
        // A run of them is one line.
        "CQL|1|Query text, line 3: characters that start no token '$?@\\x80\\xff\\x0d' skipped",
    };
    EXPECT_EQ(serverLog()->lines, expected);
}

TEST(WXNQL_Scanner, ReadsUpToTheFirstNulCharacter)
{
    WXNString text("a\0b", 3);
    WXNQL_Lexer lexer(text, false);
    EXPECT_EQ(str(lexer.getCurrent().getValue()), "a");
    EXPECT_EQ(lexer.next(false).getType(), TokenEOF);
}

TEST(WXNQL_Scanner, CountsLines)
{
    WXNQL_Lexer lexer("a\nb\n\nc", false);
    EXPECT_EQ(lexer.getCurrentLineNr(), 1u);
    lexer.next(false);
    EXPECT_EQ(lexer.getCurrentLineNr(), 2u);
    lexer.next(false);
    EXPECT_EQ(lexer.getCurrentLineNr(), 4u);
}

std::string queryOfLength(size_t length)
{
    const std::string head = "SELECT * FROM A WHERE Name = '";
    return head + std::string(length - head.size() - 1, 'x') + "'";
}

TEST(WXNQL_Scanner, LongTokensAcrossManyReadsComeWhole)
{
    // Far past the scanner's first buffer: the tokens before, inside and
    // after the long ones keep their text.
    QueryLengthSetting bound(8u << 20);
    const std::string literal(3000001, 'q');
    const std::string identifier = "p" + std::string(1500000, '7');
    const std::string text = "a '" + literal + "' " + identifier + " 12.5e-3 'x'\n b";
    WXNQL_Lexer lexer(WXNString(text.data(), text.size()), false);
    Tokens tokens;
    while (lexer.getCurrent().getType() != TokenEOF) {
        tokens.push_back(std::make_pair(int(lexer.getCurrent().getType()),
                                        str(lexer.getCurrent().getValue())));
        lexer.next(false);
    }
    const Tokens expected = {{TokenID, "a"},
                             {TokenSTRINGLITERAL, literal},
                             {TokenID, identifier},
                             {TokenREALLITERAL, "12.5e-3"},
                             {TokenSTRINGLITERAL, "x"},
                             {TokenID, "b"}};
    EXPECT_EQ(tokens, expected);
}

TEST(WXNQL_Lexer, RefusesTextOverTheLengthBoundBeforeScanning)
{
    const unsigned syntaxStatus = WXNQL_ParseException(2, "m", 0).getCIMErrorCode();
    struct Case {
        uint32_t setting;  // 0: unset
        size_t length;
        bool refused;
    } cases[] = {
        {0, 65536, false}, {0, 65537, true},   {0, 4u << 20, true}, {100, 100, false},
        {100, 101, true},  {1u << 20, 65537, false}, {1u << 20, (1u << 20) + 1, true},
    };
    for (const Case& c : cases) {
        QueryLengthSetting bound(c.setting);
        const std::string text = queryOfLength(c.length);
        const std::string what = std::to_string(c.setting) + "/" + std::to_string(c.length);
        try {
            WXNQL_Lexer lexer(WXNString(text.data(), text.size()), false);
            EXPECT_FALSE(c.refused) << what;
            EXPECT_EQ(lexer.getCurrent().getType(), TokenSELECT) << what;
        } catch (const WXNQL_ParseException& e) {
            EXPECT_TRUE(c.refused) << what;
            EXPECT_EQ(e.getCIMErrorCode(), syntaxStatus) << what;
            EXPECT_EQ(e.getCode(), 1) << what;
            const std::string limit = std::to_string(c.setting == 0 ? 65536 : c.setting);
            EXPECT_EQ(str(e.getMessage()), "Query text of " + std::to_string(c.length) +
                                               " bytes is longer than the limit of " + limit +
                                               " bytes")
                << what;
        }
    }
}

TEST(WXNQL_Lexer, FilterStatementsMeetTheSameBound)
{
    // An indication filter's query is refused as an invalid query, the
    // bound named in the log, before any class is looked up.
    const std::string text = queryOfLength(65537);
    CQLQueryStatement statement("WQL", WXNString(text.data(), text.size()), "root/x", "root/x");
    serverLog()->lines.clear();
    EXPECT_EQ(statement.validate(), QUERY_INVALID_QUERY);
    const std::vector<std::string> expected = {
        "CQLQUERYSTATEMENT::validate|1|Query text of 65537 bytes is longer than the limit of "
        "65536 bytes"};
    EXPECT_EQ(serverLog()->lines, expected);
}

TEST(WXNQL_Lexer, EmptyTextIsEndOfInputWithADefaultPreviousToken)
{
    WXNQL_Lexer lexer("", false);
    EXPECT_EQ(lexer.getCurrent().getType(), TokenEOF);
    EXPECT_EQ(str(lexer.getCurrent().getValue()), "");
    EXPECT_EQ(lexer.lookBack().getType(), TokenINVALID);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lexer.next(false).getType(), TokenEOF);
}

TEST(WXNQL_Lexer, LookAheadBuffersWithoutMoving)
{
    WXNQL_Lexer lexer("a , b c", false);
    EXPECT_EQ(str(lexer.lookAhead(0).getValue()), "a");
    EXPECT_EQ(str(lexer.lookAhead(2).getValue()), "b");
    EXPECT_EQ(str(lexer.lookAhead(1).getValue()), ",");
    EXPECT_EQ(str(lexer.getCurrent().getValue()), "a");
    EXPECT_EQ(lexer.next(false).getType(), TokenCOMMA);
    EXPECT_EQ(str(lexer.next(false).getValue()), "b");
    EXPECT_EQ(lexer.lookBack().getType(), TokenCOMMA);
    EXPECT_EQ(str(lexer.next(false).getValue()), "c");
    EXPECT_EQ(lexer.lookAhead(5).getType(), TokenEOF);
    EXPECT_THROW(lexer.lookAhead(-1), WXNBoundsException);
}

TEST(WXNQL_Lexer, MatchTokenRefusesAnotherTypeQuotingTheToken)
{
    WXNQL_Lexer lexer("CIM_Disk FROM", false);
    try {
        lexer.matchToken(TokenFROM);
        FAIL() << "accepted";
    } catch (const WXNQL_ParseException& e) {
        EXPECT_EQ(e.getCode(), 2);
        EXPECT_EQ(e.getCIMErrorCode(), 16u);
        EXPECT_EQ(str(e.getMessage()), "Unexpected token 'CIM_Disk' found");
    }
    lexer.next(false);
    EXPECT_NO_THROW(lexer.matchToken(TokenFROM));
}

TEST(WXNQL_Lexer, RevisitReplaysTheTokensPassedOver)
{
    WXNQL_Lexer lexer("a b WHERE c", false);
    EXPECT_EQ(lexer.skipUntilTokenAndRevisit(TokenWHERE).getType(), TokenWHERE);
    EXPECT_EQ(str(lexer.next(true).getValue()), "a");
    EXPECT_EQ(str(lexer.next(true).getValue()), "b");
    EXPECT_EQ(lexer.next(true).getType(), TokenEOF);

    WXNQL_Lexer skipping("a b WHERE c", false);
    EXPECT_EQ(skipping.skipUntilToken(TokenWHERE).getType(), TokenWHERE);
    EXPECT_EQ(skipping.skipUntilToken(TokenFROM).getType(), TokenEOF);
}

TEST(WXNQL_ParseException, MapsNumbersToStatuses)
{
    const std::pair<unsigned, unsigned> cases[] = {{0, 16}, {2, 16}, {12, 16}, {13, 1},
                                                   {15, 16}, {17, 16}, {18, 1}, {19, 16},
                                                   {20, 1}};
    for (const auto& c : cases) {
        WXNQL_ParseException e(c.first, "m", 3);
        EXPECT_EQ(e.getCIMErrorCode(), c.second) << c.first;
        EXPECT_EQ(e.getCode(), int(c.first));
        EXPECT_EQ(e.getLineNr(), 3u);
        EXPECT_EQ(str(e.getType()), "parse");
        EXPECT_EQ(str(e.getWhere()), "CQL");
    }
    CQLQueryException q("CQLQueryStatement::isMatch", "failed", CQL_QUERY_ISMATCH_FAILURE);
    EXPECT_EQ(str(q.getType()), "CQL");
    EXPECT_EQ(str(q.getWhere()), "CQLQueryStatement::isMatch");
    EXPECT_EQ(q.getCode(), 5);
}

}  // namespace
