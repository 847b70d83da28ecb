// EnumerateQualifiers and GetQualifier against the real operation handler
// and the qualifier table of the registrations: the checks of the request,
// the QUALIFIER.DECLARATION replies, and the statuses that reach the client.

#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "EnumerateQualifiersOperation.h"
#include "GetQualifierOperation.h"
#include "IntrinsicOperationTestSupport.h"
#include "ProvListQualifierDef.h"

using namespace cxaoptest;
using cimxmlpa::CIMXMLStream;
using cimxmlpa::CIMXMLUtil;
using cimxmlpa::EnumerateQualifiersOperation;
using cimxmlpa::GetQualifierOperation;

namespace {

std::string declaration(const qumo::IQualifierDef* definition)
{
    CIMXMLStream s;
    CIMXMLUtil::streamQualifierDef(s, definition);
    return s.str();
}

std::string qualifierName(const char* name, const char* text)
{
    return param(name, value(text));
}

class QualifierOperationTest : public LoggedOperationTest {};

TEST_F(QualifierOperationTest, EnumerateQualifiersWritesTheWholeTableInItsOrder)
{
    const Reply r = run<EnumerateQualifiersOperation>("EnumerateQualifiers", "");
    EXPECT_EQ(r.status, 0);
    std::string all;
    const qumo::ProvListQualifierDef::DefList table =
        qumo::ProvListQualifierDef::getQualifierDefList();
    ASSERT_FALSE(table.IsNull());
    WXNValSlistIterator<const qumo::ProvListQualifierDef*> it(*table);
    while (it())
        all += declaration(it.key());
    EXPECT_GE(occurrences(all, "<QUALIFIER.DECLARATION"), 3u) << all;
    EXPECT_EQ(r.body, frame("EnumerateQualifiers", "<IRETURNVALUE>" + all + "</IRETURNVALUE>"));

    // Any parameter at all, even an empty one, is refused before the handler.
    for (const std::string& params :
         {qualifierName("QualifierName", "Association"), param("Anything", "")}) {
        const Reply refused = run<EnumerateQualifiersOperation>("EnumerateQualifiers", params);
        EXPECT_EQ(refused.status, 4) << params;
        EXPECT_EQ(refused.body.find("IRETURNVALUE"), std::string::npos) << params;
        EXPECT_EQ(errorCodeOf(refused.body), "4") << params;
    }
    EXPECT_EQ(log->count("has unsupported parameter"), 2u) << log->all();
}

TEST_F(QualifierOperationTest, GetQualifierFindsTheDefinitionWhateverTheCase)
{
    const qumo::IQualifierDef* association =
        qumo::ProvListQualifierDef::findQualifierDef("Association");
    ASSERT_NE(association, nullptr);
    const std::string expected =
        frame("GetQualifier", "<IRETURNVALUE>" + declaration(association) + "</IRETURNVALUE>");
    for (const char* name : {"QualifierName", "QUALIFIERNAME", "qualifiername"}) {
        WXNSmrPtr<GetQualifierOperation> op;
        const Reply r =
            run<GetQualifierOperation>("GetQualifier", qualifierName(name, "aSSOCIATION"), &op);
        EXPECT_EQ(r.status, 0) << name;
        EXPECT_EQ(r.body, expected) << name;
        // The name reaches the handler as written.
        EXPECT_EQ(text(op->getQualifierName()), "aSSOCIATION");
    }
    EXPECT_NE(expected.find("QUALIFIER.DECLARATION NAME=\"Association\""), std::string::npos)
        << expected;
}

TEST_F(QualifierOperationTest, GetQualifierRefusals)
{
    const struct {
        const char* what;
        std::string params;
        const char* code;
        const char* logged;
    } cases[] = {
        {"unknown name", qualifierName("QualifierName", "NoSuchQualifier"), "6", ""},
        {"parameter missing", "", "4", "missing required parameter 'qualifiername'"},
        {"parameter empty", param("QualifierName", ""), "4", "Missing QualifierName parameter."},
        {"another parameter",
         qualifierName("QualifierName", "Association") + qualifierName("Flavor", "x"), "4",
         "has unsupported parameter 'Flavor'"},
    };
    for (const auto& c : cases) {
        const LogMark caseLog = mark();
        const Reply r = run<GetQualifierOperation>("GetQualifier", c.params);
        EXPECT_EQ(errorCodeOf(r.body), c.code) << c.what << ": " << r.body;
        EXPECT_EQ(std::to_string(r.status), c.code) << c.what;
        EXPECT_TRUE(caseLog.has(c.logged)) << c.what << "\n" << caseLog.all();
        EXPECT_EQ(caseLog.has("Missing QualifierName parameter."),
                  std::string(c.what) == "parameter empty")
            << c.what;
    }
    const Reply missing =
        run<GetQualifierOperation>("GetQualifier", qualifierName("QualifierName", "NoSuch"));
    EXPECT_NE(missing.body.find("Qualifier not found"), std::string::npos) << missing.body;
}

TEST_F(QualifierOperationTest, OnlyTheOperationsStatusesAreKept)
{
    const struct {
        int given;
        int forEnumerate;
        int forGet;
    } codes[] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4},  {7, 7, 7},
                 {6, 1, 6}, {5, 1, 1}, {0, 1, 1}, {-7, 1, 1}, {17, 1, 1}};
    for (const auto& c : codes) {
        ParsedCall all("EnumerateQualifiers", "");
        WXNSmrPtr<EnumerateQualifiersOperation> enumerate(
            new EnumerateQualifiersOperation(&context(), all.call, ohtest::token()));
        enumerate->setErrorCode(c.given);
        EXPECT_EQ(enumerate->getErrorCode(), c.forEnumerate) << c.given;
        ParsedCall one("GetQualifier", qualifierName("QualifierName", "Association"));
        WXNSmrPtr<GetQualifierOperation> get(
            new GetQualifierOperation(&context(), one.call, ohtest::token()));
        get->setErrorCode(c.given);
        EXPECT_EQ(get->getErrorCode(), c.forGet) << c.given;
    }
}

TEST_F(QualifierOperationTest, SuccessWithoutDefinitionsIsAFailure)
{
    // Without a handler context nothing sets the results.
    ParsedCall all("EnumerateQualifiers", "");
    WXNSmrPtr<WexaOperationBase> enumerate(
        new EnumerateQualifiersOperation(nullptr, all.call, ohtest::token()));
    ParsedCall one("GetQualifier", qualifierName("QualifierName", "Association"));
    WXNSmrPtr<WexaOperationBase> get(new GetQualifierOperation(nullptr, one.call, ohtest::token()));
    for (const WXNSmrPtr<WexaOperationBase>& op : {enumerate, get}) {
        wxnhttptest::MemoryOStream out;
        op->process(out, op);
        out.flush();
        EXPECT_EQ(errorCodeOf(out.text()), "1") << out.text();
        EXPECT_EQ(op->getErrorCode(), 1);
    }
    EXPECT_TRUE(
        log->has("cimxmlpa::EnumerateQualifiersOperation::writeResponse CIMOM returned "
                 "CIM_SUCCESS but failed to supply any QualifierDefs"))
        << log->all();
    EXPECT_TRUE(
        log->has("cimxmlpa::GetQualifierOperation::writeResponse CIMOM returned "
                 "CIM_SUCCESS but failed to supply any QualifierDef"));
}

}  // namespace
