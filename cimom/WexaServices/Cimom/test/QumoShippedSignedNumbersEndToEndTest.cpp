// The real program qumo on the configuration shipped in config/ and its
// shipped providers, met by curl speaking CIM-XML as the administrator: an
// unsigned number of a method's parameter is read in DSP0004's forms, a
// plus sign before decimal or hexadecimal digits included, so the array's
// GetSupportedSizeRange answers ElementType +2 as it answers 2 and 0x2;
// two signs, or a minus sign, are refused in the value reader's words.
#include <string>

#include "QumoServerTestSupport.h"
#include "ShippedServerTestSupport.h"

namespace
{

using servertest::between;

const char Pool[] = "CORVANTA-+-000290017351-+-TP-+-TP00001";

class QumoShippedSignedNumbers : public servertest::ShippedServerTest
{
protected:
    static void TearDownTestSuite()
    {
        if (server != nullptr) {
            EXPECT_EQ(4, server->stop()) << server->diagnostics();
        }
        ShippedServerTest::TearDownTestSuite();
    }

    // What the pool's GetSupportedSizeRange answered, inside its
    // METHODRESPONSE, for an ElementType of that text.
    static std::string sizeRange(const std::string& elementType)
    {
        static int serial = 0;
        const std::string file = server->run + "/range" + std::to_string(++serial) + ".xml";
        const std::string answer = servertest::cimXmlPost(
            server->origin(false) + "/cimom", 30, "admin:" + server->password, file, "GetSupportedSizeRange",
            std::string("root/vantor:Corv_VirtualProvisioningPool.InstanceID=\"") + Pool + "\"",
            std::string("<METHODCALL NAME=\"GetSupportedSizeRange\"><LOCALINSTANCEPATH><LOCALNAMESPACEPATH>"
                        "<NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"vantor\"/></LOCALNAMESPACEPATH>"
                        "<INSTANCENAME CLASSNAME=\"Corv_VirtualProvisioningPool\"><KEYBINDING NAME=\"InstanceID\">"
                        "<KEYVALUE VALUETYPE=\"string\">") +
                Pool + "</KEYVALUE></KEYBINDING></INSTANCENAME></LOCALINSTANCEPATH><PARAMVALUE "
                       "NAME=\"ElementType\" PARAMTYPE=\"uint16\"><VALUE>" +
                elementType + "</VALUE></PARAMVALUE></METHODCALL>");
        return between(answer, "<METHODRESPONSE NAME=\"GetSupportedSizeRange\">", "</METHODRESPONSE>");
    }
};

TEST_F(QumoShippedSignedNumbers, AnUnsignedParameterTakesAPlusSign)
{
    const std::string range = sizeRange("2");
    ASSERT_EQ(0u, range.find("<RETURNVALUE PARAMTYPE=\"uint32\"><VALUE>0</VALUE>\n</RETURNVALUE>")) << range;
    for (const char* same : {"+2", "0x2", "+0x2", " +2 ", "+0002"}) {
        SCOPED_TRACE(same);
        EXPECT_EQ(range, sizeRange(same));
    }
    const struct {
        const char* text;
        const char* refusal;
    } refused[] = {
        {"++2", "cannot take &quot;++2&quot;: it takes"},
        {"+-2", "cannot take &quot;+-2&quot;: it takes"},
        {"+", "cannot take &quot;+&quot;: it takes"},
        {"-2", "cannot take &quot;-2&quot;: it takes"},
        {"+65536", "cannot take &quot;+65536&quot;: it takes"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ("<ERROR CODE=\"4\" DESCRIPTION=\"One or more parameter values passed to the method are not valid. "
                  "(Parameter &apos;ElementType&apos; " +
                      std::string(r.refusal) + " a whole number from 0 to 65535 (uint16).)\"/>",
                  sizeRange(r.text));
    }
}

}  // namespace
