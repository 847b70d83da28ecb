// The status tables, the ERROR element forms and the version tests.
#include <gtest/gtest.h>

#include <sstream>

#include "AdapterTestSupport.h"
#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"

namespace {

using cimxmlpa::CIMXMLUtil;
using cxatest::contains;
using cxatest::text;

TEST(CIMXMLUtilStatus, TranslationAndDescriptions)
{
    struct Row {
        int status;
        int code;
        const char* description;
    };
    const Row rows[] = {
        {0, 0, "Success."},
        {1, 1, "A general error occurred that is not covered by a more specific error code."},
        {5, 5, "The specified class does not exist."},
        {14, 14, "The query language is not recognized or supported."},
        {15, 7, "The requested operation is not supported."},
        {16, 15, "The query is not valid for the specified query language."},
        {17, 17, "The specified extrinsic method does not exist."},
        {20, 20, "The specified Namespace is not empty."},
        {21, 21, "The enumeration identified by the specified context cannot be found, is in a "
                 "closed state, does not exist, or is otherwise invalid"},
        {28, 28, "The CIM Server is in the process of shutting down and cannot process the "
                 "operatoin at this time."},
        {1000, 4, "One or more parameter values passed to the method are not valid."},
        {1001, 1, "A general error occurred that is not covered by a more specific error code."},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.code, CIMXMLUtil::translateOperationHandlerStatus(r.status)) << r.status;
        EXPECT_EQ(r.description, text(CIMXMLUtil::getStatusCodeDescription(r.code))) << r.status;
    }
    EXPECT_EQ("The extrinsic method cannot be invoked.", text(CIMXMLUtil::getStatusCodeDescription(16)));

    optest::RecordingLog* log = optest::recordServerLog();
    log->take();
    for (int missing : {18, 19, 29, -1, 999}) {
        EXPECT_EQ(1, CIMXMLUtil::translateOperationHandlerStatus(missing)) << missing;
        EXPECT_TRUE(contains(log->takeText(),
                             "cimxmlpa::CIMXMLUtil::translateOperationHandlerStatus|1|No mapping "
                             "found for status code " +
                                 std::to_string(missing)))
            << missing;
    }
    EXPECT_EQ("", text(CIMXMLUtil::getStatusCodeDescription(18)));
    EXPECT_TRUE(contains(log->takeText(), "cimxmlpa::CIMXMLUtil::getStatusDescription|1|No "
                                          "description found for status code 18"));
}

TEST(CIMXMLUtilStatus, ErrorElements)
{
    cxatest::recordLogs();
    struct Form {
        const char* name;
        std::string written;
        std::string expected;
    };
    std::ostringstream withMessage;
    CIMXMLUtil::streamError(withMessage, 16, WXNString("bad <query> & more"));
    std::ostringstream empty;
    CIMXMLUtil::streamError(empty, 7, WXNString());
    std::ostringstream unmapped;
    CIMXMLUtil::streamError(unmapped, 19, WXNString());
    std::ostringstream nullException;
    CIMXMLUtil::streamError(nullException, WXNSmrPtr<WexaBaseException>());
    std::ostringstream exception;
    CIMXMLUtil::streamError(exception, WXNSmrPtr<WexaBaseException>(new WexaBaseException(
                                           "T", "where", "", "no \"such\" thing", 1000)));
    cimxmlpa::CIMXMLStream buffered;
    CIMXMLUtil::streamError(buffered, 6, WXNSmrPtr<WexaBaseException>());
    const Form forms[] = {
        {"message escaped after \" (\"", withMessage.str(),
         "<ERROR CODE=\"15\" DESCRIPTION=\"The query is not valid for the specified query "
         "language. (bad &lt;query&gt; &amp; more)\" />\n"},
        {"empty message, no parentheses", empty.str(),
         "<ERROR CODE=\"7\" DESCRIPTION=\"The requested operation is not supported.\" />\n"},
        {"unmapped status", unmapped.str(),
         "<ERROR CODE=\"1\" DESCRIPTION=\"A general error occurred that is not covered by a more "
         "specific error code.\" />\n"},
        {"null exception: status 1, no line feed", nullException.str(),
         "<ERROR CODE=\"1\" DESCRIPTION=\"A general error occurred that is not covered by a more "
         "specific error code.\"/>"},
        {"exception's code and message", exception.str(),
         "<ERROR CODE=\"4\" DESCRIPTION=\"One or more parameter values passed to the method are "
         "not valid. (no &quot;such&quot; thing)\"/>"},
        {"onto the reply stream", buffered.str(),
         "<ERROR CODE=\"6\" DESCRIPTION=\"The requested object cannot be found.\"/>"},
    };
    for (const Form& f : forms)
        EXPECT_EQ(f.expected, f.written) << f.name;
    EXPECT_EQ("<ERROR CODE=\"7\" DESCRIPTION=\"The requested operation is not supported.\" />",
              text(CIMXMLUtil::createCIMErrorMsg(7, WXNString())));
}

// An instance whose class the repository does not know stands as a
// CIM_Error that carries it, escaped, as OtherErrorSourceFormat.
TEST(CIMXMLUtilStatus, AttachedInstances)
{
    cxatest::recordLogs();
    WXNSmrPtr<CWexaBaseObject::PropertyList> properties(new CWexaBaseObject::PropertyList());
    properties->append(WXNSmrPtr<IWexaProperty>(
        new CWexaProperty("Name", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("a<b"))), true)));
    WXNSmrPtr<IWexaObject> thing(new CWexaObject("root/x", "Test_Thing", "Name", properties));
    WexaBaseException::InstanceListPtr list(new WXNValSlist<WXNSmrPtr<IWexaObject> >());
    list->append(WXNSmrPtr<IWexaObject>());
    list->append(thing);
    WXNSmrPtr<WexaBaseException> e(new WexaBaseException("T", "where", "", "failed", 6, list));
    std::ostringstream out;
    CIMXMLUtil::streamError(out, e);
    const std::string written = out.str();
    EXPECT_EQ(0u, written.find("<ERROR CODE=\"6\" DESCRIPTION=\"The requested object cannot be "
                               "found. (failed)\">\n<INSTANCE CLASSNAME=\"CIM_Error\">"))
        << written;
    EXPECT_TRUE(contains(written, "NAME=\"ErrorSourceFormat\" TYPE=\"uint16\"")) << written;
    EXPECT_TRUE(contains(written, "<VALUE>1</VALUE>")) << written;
    EXPECT_TRUE(contains(written, "NAME=\"OtherErrorSourceFormat\" TYPE=\"string\"")) << written;
    // The carried INSTANCE reads back, once unescaped, as the element itself
    // with its own escaped value.
    EXPECT_TRUE(contains(written, "&lt;INSTANCE CLASSNAME=&quot;Test_Thing&quot;&gt;")) << written;
    EXPECT_TRUE(contains(written, "a&amp;lt;b")) << written;
    EXPECT_EQ(written.size() - 8, written.rfind("</ERROR>")) << written;
    EXPECT_FALSE(CIMXMLUtil::isCimDescendent(thing));
    EXPECT_FALSE(CIMXMLUtil::isCimErrorDescendent(WXNSmrPtr<IWexaObject>()));
}

TEST(CIMXMLUtilStatus, VersionTests)
{
    cxatest::recordLogs();
    struct Version {
        const char* text;
        bool accepted;
    };
    const Version versions[] = {{"2.0", true},   {"2.6", true},  {"10.1", true}, {"02.0", true},
                                {"1.9", false},  {"2", false},   {"2.0.1", false}, {"", false},
                                {"2.", false},   {".2", false},  {"a2.0", false}, {"2.0 ", false},
                                {"0.9", false},  {"1.99999999999", false}};
    for (const Version& v : versions) {
        EXPECT_EQ(v.accepted, CIMXMLUtil::validateCIMVersion(v.text)) << v.text;
        EXPECT_EQ(v.accepted, CIMXMLUtil::validateDTDVersion(v.text)) << v.text;
    }
}

}  // namespace
