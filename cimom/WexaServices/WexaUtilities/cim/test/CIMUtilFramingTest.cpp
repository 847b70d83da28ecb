// Escaping, message and request frames, error texts and line reading of the
// CIM-XML writer.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "CimWriterTestUtil.h"
#include "CIMUtil.h"
#include "CWexaActualParameter.h"
#include "CWexaProviderException.h"

using namespace cimtest;

namespace {

std::string s(const WXNString& w) { return w.isNull() ? std::string() : std::string(w.data(), w.length()); }

}  // namespace

TEST(WxnCIMUtilEscape, TableOfTexts)
{
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    } cases[] = {
        {"less-than", "a<b", "a&lt;b"},
        {"apostrophe alone does not trigger", "it's", "it's"},
        {"apostrophe escaped once triggered", "it's <x>", "it&apos;s &lt;x&gt;"},
        {"tab inside a triggered text", "a\t<", "a&#9;&lt;"},
        {"tab is itself a trigger", "a\tb", "a&#9;b"},
        {"line ends", "a\r\nb", "a&#13;&#10;b"},
        {"quote and ampersand", "\"&\"", "&quot;&amp;&quot;"},
        {"UTF-8 kept in a triggered text", "caf\xc3\xa9 & co", "caf\xc3\xa9 &amp; co"},
        {"UTF-8 kept untriggered", "caf\xc3\xa9", "caf\xc3\xa9"},
        {"forbidden control byte dropped", std::string("a\x01z"), "az"},
        {"control byte dropped beside markup", std::string("<\x1f>"), "&lt;&gt;"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.out, s(CIMUtil::xmlEncode(WXNString(c.in.c_str())))) << c.name;
    }
}

TEST(WxnCIMUtilEscape, WorkStringIsUsedOnlyWhenNeeded)
{
    const char* plain = "nothing to do";
    WXNString work("kept ");
    EXPECT_EQ(plain, CIMUtil::xmlEncode(plain, work));
    EXPECT_EQ("kept ", s(work));
    EXPECT_EQ(NULL, CIMUtil::xmlEncode(NULL, work));

    // The work string is appended to, not emptied first.
    const char* result = CIMUtil::xmlEncode("a<b", work);
    EXPECT_STREQ("kept a&lt;b", result);
    EXPECT_EQ(work.data(), result);
}

TEST(WxnCIMUtilEscape, DecodeKeepsTextAsIs)
{
    EXPECT_EQ("&amp;", s(CIMUtil::xmlDecode("&amp;")));
    EXPECT_EQ(-1, findChar('x', const_cast<char*>("abc"), 3));
    EXPECT_EQ(1, findChar('b', const_cast<char*>("abcb"), 4));
    EXPECT_EQ(-1, findChar('c', const_cast<char*>("abc"), 2));
}

TEST(WxnCIMUtilFrame, MessageHeaderAndTrailer)
{
    std::ostringstream out;
    CIMUtil::StreamMessageHeader(out, 5);
    CIMUtil::StreamMessageTrailer(out);
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
              "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"5\" PROTOCOLVERSION=\"1.0\">"
              "</MESSAGE></CIM>\n",
              out.str());
}

TEST(WxnCIMUtilFrame, ExportIndicationResponse)
{
    std::ostringstream out;
    CIMUtil::StreamMessageHeader(out, 42);
    CIMUtil::StreamIndicationResponse(out, -3);
    CIMUtil::StreamMessageTrailer(out);
    expectGolden("export-indication-response.xml", out.str());
    EXPECT_DTD_VALID_BUT(out.str(), extension::TYPE_ON_VALUE);
}

TEST(WxnCIMUtilFrame, SimpleRequestNamespaces)
{
    struct Case {
        const char* nameSpace;
        std::string expected;
    } cases[] = {
        {"root/cimv2", "<NAMESPACE NAME=\"root\" />\n<NAMESPACE NAME=\"cimv2\" />\n"},
        {"/root/cimv2", ""},
        {"", "<NAMESPACE NAME=\"root/vantor/wexaline\" />\n"},
        {"a//b", "<NAMESPACE NAME=\"a\" />\n"},
        {"r&d/x", "<NAMESPACE NAME=\"r&amp;d\" />\n<NAMESPACE NAME=\"x\" />\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        CIMUtil::streamSimpleRequestHeader(out, "EnumerateInstances", true, c.nameSpace, true,
                                           false);
        EXPECT_EQ("<SIMPLEREQ>\n<IMETHODCALL NAME=\"EnumerateInstances\" >\n"
                  "<LOCALNAMESPACEPATH>\n" + c.expected + "</LOCALNAMESPACEPATH>\n",
                  out.str())
            << "namespace '" << c.nameSpace << "'";
    }
}

TEST(WxnCIMUtilFrame, FailOverMarkerFollowsCallStartTag)
{
    std::ostringstream noFailOver;
    CIMUtil::streamSimpleRequestHeader(noFailOver, "Reset", false, "root", false, false);
    EXPECT_EQ("<SIMPLEREQ>\n<METHODCALL NAME=\"Reset\" >\n<FAILOVERTOPEER FORWARD=\"false\"/>\n"
              "<LOCALNAMESPACEPATH>\n<NAMESPACE NAME=\"root\" />\n</LOCALNAMESPACEPATH>\n",
              noFailOver.str());

    std::ostringstream failOver;
    CIMUtil::streamSimpleRequestHeader(failOver, "Reset", false, "root", true, false);
    EXPECT_EQ(std::string::npos, failOver.str().find("FAILOVERTOPEER"));
}

TEST(WxnCIMUtilFrame, IntrinsicRequestFrameIsValid)
{
    std::ostringstream out;
    CIMUtil::streamSimpleRequestHeader(out, "EnumerateInstances", true, "root/cimv2", true, true);
    out << "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"CIM_Foo\"/></IPARAMVALUE>\n";
    CIMUtil::streamSimpleRequestTrailer(out, true, true);
    expectGolden("intrinsic-request.xml", out.str());
    EXPECT_DTD_VALID(out.str());
}

TEST(WxnCIMUtilFrame, ExtrinsicRequestCarriesTargetAsParameter)
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > params(
        new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >());
    params->append(new CWexaActualParameter("Level", WXNSmrPtr<IWexaValue>(new CWexaValue(
                                                           (unsigned short)3, CWexaType::uint16))));
    // Named like the target: skipped whatever its case.
    params->append(new CWexaActualParameter("instancename", str("ignored")));
    params->append(new CWexaActualParameter("Note", str("x<y")));

    WXNString text = CIMUtil::StreamSimpleRequest(
        instanceName("Qumo_Service", {{"Name", str("svc")}}), "Restart", params, false, true);
    expectGolden("extrinsic-request.xml", s(text));
    EXPECT_EQ(std::string::npos, s(text).find("ignored"));
    EXPECT_DTD_VALID_BUT(s(text), extension::FAILOVER_MARKER, extension::METHODCALL_NAMESPACE,
                         extension::TYPE_ON_EXTRINSIC_PARAMVALUE);
}

TEST(WxnCIMUtilError, ErrorElement)
{
    EXPECT_EQ("<ERROR CODE=\"6\" DESCRIPTION=\"a&lt;b\" />", s(CIMUtil::CreateCIMErrorMsg(6, "a<b")));
    EXPECT_EQ("<ERROR CODE=\"-1\" DESCRIPTION=\"\" />", s(CIMUtil::CreateCIMErrorMsg(-1, "")));

    std::ostringstream doc;
    CIMUtil::StreamMessageHeader(doc, 7);
    doc << "<SIMPLERSP><IMETHODRESPONSE NAME=\"GetInstance\">"
        << CIMUtil::CreateCIMErrorMsg(6, "not \"found\" & <gone>")
        << "</IMETHODRESPONSE></SIMPLERSP>";
    CIMUtil::StreamMessageTrailer(doc);
    EXPECT_DTD_VALID(doc.str());
}

TEST(WxnCIMUtilError, ErrorObjectIgnoresCodeAndClosesProperties)
{
    WXNString a = CIMUtil::CreateCIMErrorObject(17, "127.0.0.1", "5988", "disk <full>", "me", "now");
    WXNString b = CIMUtil::CreateCIMErrorObject(-4, "127.0.0.1", "5988", "disk <full>", "me", "now");
    EXPECT_EQ(s(a), s(b));
    expectGolden("error-object.xml", s(a) + "\n");
    EXPECT_NE(std::string::npos, s(a).find("<KEYVALUE VALUETYPE=\"numeric\" TYPE=\"sint32\">0</KEYVALUE>"));
    EXPECT_DTD_VALID(responseDocument(s(a)));
}

TEST(WxnCIMUtilError, ExceptionAsReturnValue)
{
    CWexaProviderException e("Checking disk", "quota <exceeded>", 27);
    std::ostringstream out;
    CIMUtil::StreamException(out, e, false);
    expectGolden("exception-returnvalue.xml", out.str() + "\n");
    std::ostringstream doc;
    CIMUtil::StreamMessageHeader(doc, 1);
    doc << "<SIMPLERSP><METHODRESPONSE NAME=\"Run\">" << out.str()
        << "</METHODRESPONSE></SIMPLERSP>";
    CIMUtil::StreamMessageTrailer(doc);
    EXPECT_DTD_VALID_BUT(doc.str(), extension::RETURNVALUE_NAMED_INSTANCE);
}

TEST(WxnCIMUtilRead, ReadLineEndings)
{
    std::istringstream crlf("ab\r\ncd");
    EXPECT_EQ("ab", s(CIMUtil::readLine(&crlf)));
    EXPECT_EQ("cd", s(CIMUtil::readLine(&crlf)));

    std::istringstream cr("ab\rcd\nx");
    EXPECT_EQ("ab", s(CIMUtil::readLine(&cr)));
    EXPECT_EQ('c', cr.peek());
    EXPECT_EQ("cd", s(CIMUtil::readLine(&cr)));
    EXPECT_EQ("x", s(CIMUtil::readLine(&cr)));

    std::istringstream empty("");
    EXPECT_EQ("", s(CIMUtil::readLine(&empty)));

    std::istringstream crAtEnd("ab\r");
    EXPECT_EQ("ab", s(CIMUtil::readLine(&crAtEnd)));
}
