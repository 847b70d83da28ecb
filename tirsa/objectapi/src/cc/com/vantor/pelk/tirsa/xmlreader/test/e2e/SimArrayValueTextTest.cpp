// A value that is not in its type's form, sent to the real qumo on the
// shipped configuration over CIM-XML, WS-Management and REST (JSON and
// Atom): the volume size of CreateOrModifyElementFromStoragePool written
// as a negative or a malformed number, and a volume's BlockSize set to -1.
// Each is refused before the array is asked, with the one text that names
// the parameter or property, what it was given and what it takes; no volume
// is made and none is changed. An empty element of an array of numbers
// (the volume's OperationalStatus, the Size of the multiple creation) is
// refused at its place in the same text over every protocol. And a NULL
// element of a volume's VantorTags, written over each protocol, keeps its
// place in the array.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SimArrayMethods.h"

namespace {

using namespace simarraye2e;

const char* const UINT64_FORM = "a whole number from 0 to 18446744073709551615 (uint64)";

std::string refusal(const std::string& what, const std::string& name, const std::string& given)
{
    return what + " '" + name + "' cannot take \"" + given + "\": it takes " + UINT64_FORM + ".";
}

// A refusal in one form for every protocol: the status (CIM-XML's code,
// else the HTTP status), the WS-Management subcode, and the client's text.
struct Refused {
    std::string status;
    std::string subcode;
    std::string text;
};

bool operator==(const Refused& a, const Refused& b)
{
    return a.status == b.status && a.subcode == b.subcode && a.text == b.text;
}

std::ostream& operator<<(std::ostream& out, const Refused& r)
{
    return out << r.status << " [" << r.subcode << "] " << r.text;
}

Refused fromCimXml(const servertest::Reply& r)
{
    const std::string e = error(r);
    const size_t blank = e.find(' ');
    Refused out{e.substr(0, blank), "", blank == std::string::npos ? "" : e.substr(blank + 1)};
    return out;
}

Refused fromWsman(const std::string& raw)
{
    const size_t line = raw.find('\n');
    return Refused{raw.substr(0, line), element(element(raw, "Subcode"), "Value"), unescaped(element(raw, "Text"))};
}

Refused fromRest(const servertest::Reply& r)
{
    const bool json = r.body.compare(0, 1, "{") == 0;
    return Refused{std::to_string(r.status), "",
                   json ? jq(r.body, ".Messages[0].en // \"\"") : unescaped(element(r.body, "Message"))};
}

std::string cimxmlRefused(const std::string& what, const std::string& name, const std::string& given)
{
    return "One or more parameter values passed to the method are not valid. (" + refusal(what, name, given) + ")";
}

class SimArrayValueText : public SharedRunTest<SimArrayValueText> {
public:
    static Options options() { return Options(); }

    // A WS-Management Put of the instance with the body's properties.
    static std::string wsmanPut(const std::string& target, const std::string& properties)
    {
        const std::string cls = classOf(target);
        std::string selectors = "<wsman:Selector Name=\"__cimnamespace\">" + std::string(NS) + "</wsman:Selector>";
        for (const auto& k : keysOf(target))
            selectors += "<wsman:Selector Name=\"" + k.first + "\">" + tirsae2e::xmlEscaped(k.second) +
                         "</wsman:Selector>";
        const std::string envelope =
            "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
            "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
            "xmlns:wsman=\"http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd\"><s:Header>"
            "<wsa:To s:mustUnderstand=\"true\">" +
            run->httpUrl() + "/wsman</wsa:To><wsman:ResourceURI s:mustUnderstand=\"true\">" + WSMAN_CLASS + cls +
            "</wsman:ResourceURI><wsa:ReplyTo><wsa:Address s:mustUnderstand=\"true\">"
            "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:Address></wsa:ReplyTo>"
            "<wsa:Action s:mustUnderstand=\"true\">http://schemas.xmlsoap.org/ws/2004/09/transfer/Put</wsa:Action>"
            "<wsman:MaxEnvelopeSize s:mustUnderstand=\"true\">512000</wsman:MaxEnvelopeSize>"
            "<wsa:MessageID>uuid:00000000-0000-4000-8000-000000000129</wsa:MessageID>"
            "<wsman:OperationTimeout>PT60.000S</wsman:OperationTimeout><wsman:SelectorSet>" +
            selectors + "</wsman:SelectorSet></s:Header><s:Body><p:" + cls + " xmlns:p=\"" + WSMAN_CLASS + cls +
            "\">" + properties + "</p:" + cls + "></s:Body></s:Envelope>";
        std::string file;
        const Reply r = run->wsman(envelope, file);
        return std::to_string(r.status) + "\n" + r.body;
    }

    // A REST PUT of the instance; the body a JSON or Atom document.
    static Reply restPut(const std::string& target, const std::string& type, const std::string& body)
    {
        static int n = 0;
        const std::string file = run->dir + "/rest-put" + std::to_string(++n);
        cimomtest::writeFile(file + ".in", body);
        const std::string command =
            "curl -s --max-time 120 -X PUT -u " + servertest::quoted(run->credentials()) + " -H " +
            servertest::quoted("Accept: " + type) + " -H " + servertest::quoted("Content-Type: " + type) +
            " --data-binary @" + servertest::quoted(file + ".in") + " -o " + servertest::quoted(file) +
            " -w '%{http_code}' " +
            servertest::quoted(run->httpUrl() + "/qumo/tavra/" + NS + Methods::restPath(target)) + " 2>/dev/null";
        Reply r;
        r.status = atoi(servertest::run(command).c_str());
        r.body = wxn_test::readFile(file);
        return r;
    }

    // An Atom entry whose content is the instance of the class with the
    // given property elements.
    static std::string atomEntry(const std::string& cls, const std::string& properties)
    {
        return "<entry xmlns=\"http://www.w3.org/2005/Atom\"><content type=\"application/xml\"><q:" + cls +
               " xmlns:q=\"" + TAVRA_SCHEMA + cls + "\">" + properties + "</q:" + cls + "></content></entry>";
    }
};

TEST_F(SimArrayValueText, ASizeThatIsNoUnsignedNumberMakesNoVolumeOverAnyProtocol)
{
    const Methods methods(*run);
    const std::string service = methods.service();
    const std::string pool = methods.pool();
    ASSERT_FALSE(service.empty() || pool.empty()) << run->diagnostics();
    // The array's volumes and its jobs: a call that is taken starts a job
    // that makes its volume later.
    const auto state = [&] {
        std::vector<std::string> names = methods.names("CIM_StorageVolume");
        for (const std::string& job : methods.names("CIM_ConcreteJob"))
            names.push_back(job);
        return names;
    };
    const std::vector<std::string> before = state();
    ASSERT_FALSE(before.empty()) << run->diagnostics();

    for (const char* given : {"-1073741824", "-1", "--5", "0-5"}) {
        SCOPED_TRACE(given);
        const std::string text = given;
        const std::string name = "negative " + text;
        const Reply cimxml = methods.invoke(service, CREATE,
                                            reference("InPool", pool) +
                                                tirsae2e::param("ElementName", "string", name) +
                                                tirsae2e::param("Size", "uint64", text));
        EXPECT_EQ((Refused{"4", "", cimxmlRefused("Parameter", "Size", text)}), fromCimXml(cimxml))
            << cimxml.body.substr(0, 3000);

        const std::string wsman = methods.wsmanInvoke(
            service, CREATE,
            "<p:ElementName>" + tirsae2e::xmlEscaped(name) + "</p:ElementName><p:InPool>" +
                Methods::wsmanReference(pool) + "</p:InPool><p:Size>" + text + "</p:Size>");
        EXPECT_EQ((Refused{"400", "wsman:InvalidParameter", refusal("Parameter", "Size", text)}), fromWsman(wsman))
            << wsman.substr(0, 3000);

        // A JSON number where the text is one, else a JSON string: neither
        // is a number the type takes.
        const bool jsonNumber = text == "-1" || text == "-1073741824";
        std::string file;
        const Reply rest = methods.restInvoke(service, CREATE,
                                              "\"ElementName\":" + Methods::jsonText(name) +
                                                  ",\"InPool\":" + Methods::jsonReference(pool) + ",\"Size\":" +
                                                  (jsonNumber ? text : Methods::jsonText(text)),
                                              file);
        EXPECT_EQ((Refused{"400", "", refusal("Parameter", "Size", text)}), fromRest(rest)) << rest.body;
    }
    EXPECT_EQ(before, state());
}

TEST_F(SimArrayValueText, ABlockSizeOfMinusOneIsRefusedForItsValueBeforeItIsFoundReadOnly)
{
    const Methods methods(*run);
    const std::string volume = methods.only("Corv_StorageVolume");
    ASSERT_FALSE(volume.empty()) << run->diagnostics();
    const std::string stored = methods.get(volume).body;
    const std::string blockSize = property(stored, "BlockSize");
    ASSERT_FALSE(blockSize.empty()) << stored.substr(0, 3000);

    const std::string wsman = wsmanPut(volume, "<p:BlockSize>-1</p:BlockSize>");
    EXPECT_EQ((Refused{"400", "wxf:InvalidRepresentation", refusal("Property", "BlockSize", "-1")}),
              fromWsman(wsman))
        << wsman.substr(0, 3000);

    const Reply cimxml = run->intrinsic(
        "ModifyInstance",
        tirsae2e::iparam("ModifiedInstance",
                         "<VALUE.NAMEDINSTANCE>" + volume + "<INSTANCE CLASSNAME=\"Corv_StorageVolume\">" +
                             "<PROPERTY NAME=\"BlockSize\" TYPE=\"uint64\"><VALUE>-1</VALUE></PROPERTY>" +
                             "</INSTANCE></VALUE.NAMEDINSTANCE>") +
            tirsae2e::iparam("PropertyList", "<VALUE.ARRAY><VALUE>BlockSize</VALUE></VALUE.ARRAY>"));
    EXPECT_EQ((Refused{"4", "", cimxmlRefused("Property", "BlockSize", "-1")}), fromCimXml(cimxml))
        << cimxml.body.substr(0, 3000);

    const Reply json = restPut(volume, "application/json",
                               "{\"content\":{\"@type\":" + Methods::jsonText(TAVRA_SCHEMA + classOf(volume)) +
                                   ",\"BlockSize\":-1}}");
    EXPECT_EQ((Refused{"400", "", refusal("Property", "BlockSize", "-1")}), fromRest(json)) << json.body;
    const Reply atom = restPut(volume, "application/atom+xml",
                               atomEntry(classOf(volume), "<q:BlockSize>-1</q:BlockSize>"));
    EXPECT_EQ((Refused{"400", "", refusal("Property", "BlockSize", "-1")}), fromRest(atom)) << atom.body;

    EXPECT_EQ(blockSize, property(methods.get(volume).body, "BlockSize"));
}

// An empty element is no number, and no NULL: each protocol refuses it in
// one text that names its place in the array, before the array is asked.
TEST_F(SimArrayValueText, AnEmptyElementOfANumberArrayIsRefusedAtItsPlaceOverEveryProtocol)
{
    const Methods methods(*run);
    const std::string volume = methods.only("Corv_StorageVolume");
    const std::string service = methods.service();
    const std::string pool = methods.pool();
    ASSERT_FALSE(volume.empty() || service.empty() || pool.empty()) << run->diagnostics();
    const auto state = [&] {
        std::vector<std::string> names = methods.names("CIM_StorageVolume");
        for (const std::string& job : methods.names("CIM_ConcreteJob"))
            names.push_back(job);
        names.push_back(property(methods.get(volume).body, "OperationalStatus"));
        return names;
    };
    const std::vector<std::string> before = state();

    const std::string status =
        "Property 'OperationalStatus' cannot take \"\" at index 1: it takes an array, each element a whole number "
        "from 0 to 65535 (uint16).";
    const Reply cimxml = run->intrinsic(
        "ModifyInstance",
        tirsae2e::iparam("ModifiedInstance",
                         "<VALUE.NAMEDINSTANCE>" + volume + "<INSTANCE CLASSNAME=\"Corv_StorageVolume\">" +
                             "<PROPERTY.ARRAY NAME=\"OperationalStatus\" TYPE=\"uint16\"><VALUE.ARRAY><VALUE>2"
                             "</VALUE><VALUE></VALUE></VALUE.ARRAY></PROPERTY.ARRAY></INSTANCE></VALUE.NAMEDINSTANCE>") +
            tirsae2e::iparam("PropertyList", "<VALUE.ARRAY><VALUE>OperationalStatus</VALUE></VALUE.ARRAY>"));
    EXPECT_EQ((Refused{"4", "", "One or more parameter values passed to the method are not valid. (" + status + ")"}),
              fromCimXml(cimxml))
        << cimxml.body.substr(0, 3000);
    const std::string wsman =
        wsmanPut(volume, "<p:OperationalStatus>2</p:OperationalStatus><p:OperationalStatus></p:OperationalStatus>");
    EXPECT_EQ((Refused{"400", "wxf:InvalidRepresentation", status}), fromWsman(wsman)) << wsman.substr(0, 3000);
    const Reply json = restPut(volume, "application/json",
                               "{\"content\":{\"@type\":" + Methods::jsonText(TAVRA_SCHEMA + classOf(volume)) +
                                   ",\"OperationalStatus\":[2,\"\"]}}");
    EXPECT_EQ((Refused{"400", "", status}), fromRest(json)) << json.body;
    const Reply atom = restPut(volume, "application/atom+xml",
                               atomEntry(classOf(volume), "<q:OperationalStatus><q:OperationalStatus>2</q:OperationalStatus>"
                                                          "<q:OperationalStatus></q:OperationalStatus></q:OperationalStatus>"));
    EXPECT_EQ((Refused{"400", "", status}), fromRest(atom)) << atom.body;

    const char* const multiple = "VantorCreateMultipleTypeElementsFromStoragePool";
    const std::string size = "Parameter 'Size' cannot take \"\" at index 0: it takes an array, each element a whole "
                             "number from 0 to 18446744073709551615 (uint64).";
    const Reply invoked = methods.invoke(
        service, multiple,
        references("InPool", {pool}) +
            "<PARAMVALUE NAME=\"ElementNames\" PARAMTYPE=\"string\"><VALUE.ARRAY><VALUE>empty size</VALUE>"
            "</VALUE.ARRAY></PARAMVALUE><PARAMVALUE NAME=\"Size\" PARAMTYPE=\"uint64\"><VALUE.ARRAY><VALUE/>"
            "</VALUE.ARRAY></PARAMVALUE><PARAMVALUE NAME=\"VantorNumberOfDeviceForEachConfig\" PARAMTYPE=\"uint32\">"
            "<VALUE.ARRAY><VALUE>1</VALUE></VALUE.ARRAY></PARAMVALUE>");
    EXPECT_EQ((Refused{"4", "", "One or more parameter values passed to the method are not valid. (" + size + ")"}),
              fromCimXml(invoked))
        << invoked.body.substr(0, 3000);
    const std::string wsmanInvoked = methods.wsmanInvoke(
        service, multiple,
        "<p:InPool>" + Methods::wsmanReference(pool) +
            "</p:InPool><p:ElementNames>empty size</p:ElementNames><p:Size></p:Size>"
            "<p:VantorNumberOfDeviceForEachConfig>1</p:VantorNumberOfDeviceForEachConfig>");
    EXPECT_EQ((Refused{"400", "wsman:InvalidParameter", size}), fromWsman(wsmanInvoked)) << wsmanInvoked.substr(0, 3000);
    std::string file;
    const Reply action = methods.restInvoke(service, multiple,
                                            "\"InPool\":[" + Methods::jsonReference(pool) +
                                                "],\"ElementNames\":[\"empty size\"],\"Size\":[\"\"],"
                                                "\"VantorNumberOfDeviceForEachConfig\":[1]",
                                            file);
    EXPECT_EQ((Refused{"400", "", size}), fromRest(action)) << action.body;

    EXPECT_EQ(before, state());
}

// The VantorTags of a volume as a CIM-XML GetInstance gives them, from the
// PROPERTY.ARRAY start tag to its end tag.
std::string tagsOf(const std::string& instance)
{
    const size_t start = instance.find("<PROPERTY.ARRAY NAME=\"VantorTags\"");
    const size_t end = instance.find("</PROPERTY.ARRAY>", start);
    return start == std::string::npos || end == std::string::npos ? std::string()
                                                                   : instance.substr(start, end - start);
}

std::string tagsArray(const std::vector<std::string>& elements)
{
    std::string out = "<PROPERTY.ARRAY NAME=\"VantorTags\" TYPE=\"string\"><VALUE.ARRAY>\n";
    for (const std::string& e : elements)
        out += e + "\n";
    return out + "</VALUE.ARRAY>\n";
}

// A NULL among a volume's VantorTags keeps its place through the object
// layer, written over CIM-XML, WS-Management and REST and read back whole
// over CIM-XML and REST.
TEST_F(SimArrayValueText, ANullTagKeepsItsPlaceOverEveryProtocol)
{
    const Methods methods(*run);
    const std::string volume = methods.only("Corv_StorageVolume");
    ASSERT_FALSE(volume.empty()) << run->diagnostics();
    const std::string original = tagsOf(methods.get(volume).body);
    ASSERT_FALSE(original.empty()) << methods.get(volume).body.substr(0, 3000);

    const Reply cimxml = run->intrinsic(
        "ModifyInstance",
        tirsae2e::iparam("ModifiedInstance",
                         "<VALUE.NAMEDINSTANCE>" + volume + "<INSTANCE CLASSNAME=\"Corv_StorageVolume\">" +
                             "<PROPERTY.ARRAY NAME=\"VantorTags\" TYPE=\"string\"><VALUE.ARRAY><VALUE>a</VALUE>"
                             "<VALUE.NULL/><VALUE>c</VALUE></VALUE.ARRAY></PROPERTY.ARRAY>" +
                             "</INSTANCE></VALUE.NAMEDINSTANCE>") +
            tirsae2e::iparam("PropertyList", "<VALUE.ARRAY><VALUE>VantorTags</VALUE></VALUE.ARRAY>"));
    EXPECT_EQ("0", error(cimxml)) << cimxml.body.substr(0, 3000);
    EXPECT_EQ(tagsArray({"<VALUE>a</VALUE>", "<VALUE.NULL/>", "<VALUE>c</VALUE>"}), tagsOf(methods.get(volume).body));

    const std::string wsman =
        wsmanPut(volume, "<p:VantorTags xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:nil=\"true\"/>"
                         "<p:VantorTags>x</p:VantorTags><p:VantorTags>y</p:VantorTags>");
    EXPECT_EQ("200", wsman.substr(0, wsman.find('\n'))) << wsman.substr(0, 3000);
    EXPECT_EQ(tagsArray({"<VALUE.NULL/>", "<VALUE>x</VALUE>", "<VALUE>y</VALUE>"}), tagsOf(methods.get(volume).body));

    const Reply json = restPut(volume, "application/json",
                               "{\"content\":{\"@type\":" + Methods::jsonText(TAVRA_SCHEMA + classOf(volume)) +
                                   ",\"VantorTags\":[\"p\",\"q\",null]}}");
    EXPECT_EQ(200, json.status) << json.body;
    EXPECT_EQ(tagsArray({"<VALUE>p</VALUE>", "<VALUE>q</VALUE>", "<VALUE.NULL/>"}), tagsOf(methods.get(volume).body));
    std::string file;
    const Reply read = run->rest(Methods::restPath(volume), "application/json", file);
    EXPECT_EQ("[\"p\",\"q\",null]", jq(read.body, ".entries[0].content[\"i$VantorTags\"]|tojson")) << read.body;
}

}  // namespace
