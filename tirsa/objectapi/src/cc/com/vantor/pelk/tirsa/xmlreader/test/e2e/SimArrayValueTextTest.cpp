// A value that is not in its type's form, sent to the real qumo on the
// shipped configuration over CIM-XML, WS-Management and REST (JSON and
// Atom): the volume size of CreateOrModifyElementFromStoragePool written
// as a negative or a malformed number, and a volume's BlockSize set to -1.
// Each is refused before the array is asked, with the one text that names
// the parameter or property, what it was given and what it takes; no volume
// is made and none is changed. An empty element of an array of numbers
// (the volume's OperationalStatus, the Size of the multiple creation) is
// refused at its place in the same text over every protocol. A NULL
// element of a volume's VantorTags, written over each protocol, keeps its
// place in the array, in process and through the provider host; a NULL
// element of a method's numbers is refused at its place.
#include <gtest/gtest.h>

#include <functional>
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

// A method call made over CIM-XML, WS-Management and REST, its arguments in
// each protocol's form, refused by each as an invalid parameter in the
// array's words.
void expectInvokeRefused(const Methods& methods, const std::string& target, const char* method,
                         const std::string& cimxml, const std::string& wsman, const std::string& rest,
                         const std::string& words)
{
    const Reply invoked = methods.invoke(target, method, cimxml);
    EXPECT_EQ((Refused{"4", "", "One or more parameter values passed to the method are not valid. (" + words + ")"}),
              fromCimXml(invoked))
        << invoked.body.substr(0, 3000);
    const std::string wsmanInvoked = methods.wsmanInvoke(target, method, wsman);
    EXPECT_EQ((Refused{"400", "wsman:InvalidParameter", words}), fromWsman(wsmanInvoked))
        << wsmanInvoked.substr(0, 3000);
    std::string file;
    const Reply action = methods.restInvoke(target, method, rest, file);
    EXPECT_EQ((Refused{"400", "", words}), fromRest(action)) << action.body;
}

// The suite's runs: in process, as shipped, and through the provider host.
template <bool OutOfProcess>
class ValueTextSuite : public SharedRunTest<ValueTextSuite<OutOfProcess>> {
public:
    static Options options()
    {
        Options o;
        o.outOfProcess = OutOfProcess;
        return o;
    }

    // An Atom entry whose content is the instance of the class with the
    // given property elements.
    static std::string atomEntry(const std::string& cls, const std::string& properties)
    {
        return "<entry xmlns=\"http://www.w3.org/2005/Atom\"><content type=\"application/xml\"><q:" + cls +
               " xmlns:q=\"" + TAVRA_SCHEMA + cls + "\">" + properties + "</q:" + cls + "></content></entry>";
    }
};

using SimArrayValueText = ValueTextSuite<false>;
using SimArrayValueTextOutOfProcess = ValueTextSuite<true>;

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
        // A JSON number where the text is one, else a JSON string: neither
        // is a number the type takes.
        const bool jsonNumber = text == "-1" || text == "-1073741824";
        expectInvokeRefused(methods, service, CREATE,
                            reference("InPool", pool) + tirsae2e::param("ElementName", "string", name) +
                                tirsae2e::param("Size", "uint64", text),
                            "<p:ElementName>" + tirsae2e::xmlEscaped(name) + "</p:ElementName><p:InPool>" +
                                Methods::wsmanReference(pool) + "</p:InPool><p:Size>" + text + "</p:Size>",
                            "\"ElementName\":" + Methods::jsonText(name) + ",\"InPool\":" +
                                Methods::jsonReference(pool) + ",\"Size\":" +
                                (jsonNumber ? text : Methods::jsonText(text)),
                            refusal("Parameter", "Size", text));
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

    const std::string wsman = methods.wsmanPut(volume, "<p:BlockSize>-1</p:BlockSize>");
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

    const Reply json = methods.restPut(volume, "application/json",
                               "{\"content\":{\"@type\":" + Methods::jsonText(TAVRA_SCHEMA + classOf(volume)) +
                                   ",\"BlockSize\":-1}}");
    EXPECT_EQ((Refused{"400", "", refusal("Property", "BlockSize", "-1")}), fromRest(json)) << json.body;
    const Reply atom = methods.restPut(volume, "application/atom+xml",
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
        methods.wsmanPut(volume, "<p:OperationalStatus>2</p:OperationalStatus><p:OperationalStatus></p:OperationalStatus>");
    EXPECT_EQ((Refused{"400", "wxf:InvalidRepresentation", status}), fromWsman(wsman)) << wsman.substr(0, 3000);
    const Reply json = methods.restPut(volume, "application/json",
                               "{\"content\":{\"@type\":" + Methods::jsonText(TAVRA_SCHEMA + classOf(volume)) +
                                   ",\"OperationalStatus\":[2,\"\"]}}");
    EXPECT_EQ((Refused{"400", "", status}), fromRest(json)) << json.body;
    const Reply atom = methods.restPut(volume, "application/atom+xml",
                               atomEntry(classOf(volume), "<q:OperationalStatus><q:OperationalStatus>2</q:OperationalStatus>"
                                                          "<q:OperationalStatus></q:OperationalStatus></q:OperationalStatus>"));
    EXPECT_EQ((Refused{"400", "", status}), fromRest(atom)) << atom.body;

    const char* const multiple = "VantorCreateMultipleTypeElementsFromStoragePool";
    const std::string size = "Parameter 'Size' cannot take \"\" at index 0: it takes an array, each element a whole "
                             "number from 0 to 18446744073709551615 (uint64).";
    expectInvokeRefused(
        methods, service, multiple,
        references("InPool", {pool}) +
            "<PARAMVALUE NAME=\"ElementNames\" PARAMTYPE=\"string\"><VALUE.ARRAY><VALUE>empty size</VALUE>"
            "</VALUE.ARRAY></PARAMVALUE><PARAMVALUE NAME=\"Size\" PARAMTYPE=\"uint64\"><VALUE.ARRAY><VALUE/>"
            "</VALUE.ARRAY></PARAMVALUE><PARAMVALUE NAME=\"VantorNumberOfDeviceForEachConfig\" PARAMTYPE=\"uint32\">"
            "<VALUE.ARRAY><VALUE>1</VALUE></VALUE.ARRAY></PARAMVALUE>",
        "<p:InPool>" + Methods::wsmanReference(pool) +
            "</p:InPool><p:ElementNames>empty size</p:ElementNames><p:Size></p:Size>"
            "<p:VantorNumberOfDeviceForEachConfig>1</p:VantorNumberOfDeviceForEachConfig>",
        "\"InPool\":[" + Methods::jsonReference(pool) +
            "],\"ElementNames\":[\"empty size\"],\"Size\":[\"\"],\"VantorNumberOfDeviceForEachConfig\":[1]",
        size);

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

// A REST JSON answer's body through jq's filter.
std::string restJson(const SimRun& run, const std::string& path, const std::string& filter)
{
    std::string file;
    return jq(run.rest(path, "application/json", file).body, filter);
}

// A NULL among a volume's VantorTags keeps its place through the object
// layer, in process and through the provider host: written over CIM-XML,
// WS-Management and REST, and read back whole over CIM-XML and REST. A
// NULL among the numbers a method takes is no number: it is refused at its
// place over each protocol, as an empty element is, and nothing changes.
void expectNullsKeepTheirPlace(SimRun& run, bool outOfProcess)
{
    if (outOfProcess) {
        ASSERT_TRUE(cimomtest::waitUntil([&] { return run.hosts().size() == 1; }, 60)) << run.diagnostics();
    }
    const Methods methods(run);
    const std::string volume = methods.only("Corv_StorageVolume");
    const std::string statistics = methods.only("Corv_BlockStatisticsService");
    ASSERT_FALSE(volume.empty() || statistics.empty()) << run.diagnostics();
    ASSERT_FALSE(tagsOf(methods.get(volume).body).empty()) << methods.get(volume).body.substr(0, 3000);

    const char* const nil = "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:nil=\"true\"";
    const struct {
        const char* protocol;
        std::function<std::string()> write;  // what the write answered: "0" or 200 for success
        std::vector<std::string> tags;       // as CIM-XML gives them back
        const char* json;                    // as REST gives them back
    } writes[] = {
        {"CIM-XML",
         [&] {
             return error(run.intrinsic(
                 "ModifyInstance",
                 tirsae2e::iparam("ModifiedInstance",
                                  "<VALUE.NAMEDINSTANCE>" + volume + "<INSTANCE CLASSNAME=\"Corv_StorageVolume\">" +
                                      "<PROPERTY.ARRAY NAME=\"VantorTags\" TYPE=\"string\"><VALUE.ARRAY><VALUE>a"
                                      "</VALUE><VALUE.NULL/><VALUE>c</VALUE></VALUE.ARRAY></PROPERTY.ARRAY>" +
                                      "</INSTANCE></VALUE.NAMEDINSTANCE>") +
                     tirsae2e::iparam("PropertyList", "<VALUE.ARRAY><VALUE>VantorTags</VALUE></VALUE.ARRAY>")));
         },
         {"<VALUE>a</VALUE>", "<VALUE.NULL/>", "<VALUE>c</VALUE>"}, "[\"a\",null,\"c\"]"},
        {"WS-Management",
         [&] {
             const std::string put = methods.wsmanPut(volume, "<p:VantorTags " + std::string(nil) +
                                                                  "/><p:VantorTags>x</p:VantorTags>"
                                                                  "<p:VantorTags>y</p:VantorTags>");
             return put.substr(0, put.find('\n'));
         },
         {"<VALUE.NULL/>", "<VALUE>x</VALUE>", "<VALUE>y</VALUE>"}, "[null,\"x\",\"y\"]"},
        {"REST",
         [&] {
             return std::to_string(
                 methods
                     .restPut(volume, "application/json",
                              "{\"content\":{\"@type\":" + Methods::jsonText(TAVRA_SCHEMA + classOf(volume)) +
                                  ",\"VantorTags\":[\"p\",\"q\",null]}}")
                     .status);
         },
         {"<VALUE>p</VALUE>", "<VALUE>q</VALUE>", "<VALUE.NULL/>"}, "[\"p\",\"q\",null]"},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.protocol);
        const std::string answered = w.write();
        EXPECT_TRUE(answered == "0" || answered == "200") << answered << "\n" << run.diagnostics();
        EXPECT_EQ(tagsArray(w.tags), tagsOf(methods.get(volume).body));
        EXPECT_EQ(w.json, restJson(run, Methods::restPath(volume), ".entries[0].content[\"i$VantorTags\"]|tojson"));
    }

    // The array's volumes and jobs, whole, as REST gives them.
    const auto state = [&] {
        return restJson(run, "/types/CIM_StorageVolume/instances", "[.entries[].content]") +
               restJson(run, "/types/CIM_ConcreteJob/instances", "[.entries[].content]");
    };
    const std::string before = state();
    // The array's refusal, in the object layer's form of its family.
    const std::string types = "Invalid parameter: Parameter 'ElementTypes' cannot take NULL at index 1: it takes an "
                              "array, each element a whole number from 0 to 65535 (uint16).";
    const char* const method = "GetStatisticsCollection";
    expectInvokeRefused(
        methods, statistics, method,
        "<PARAMVALUE NAME=\"ElementTypes\" PARAMTYPE=\"uint16\"><VALUE.ARRAY><VALUE>2</VALUE><VALUE.NULL/>"
        "</VALUE.ARRAY></PARAMVALUE><PARAMVALUE NAME=\"StatisticsFormat\" PARAMTYPE=\"uint16\"><VALUE>2</VALUE>"
        "</PARAMVALUE>",
        "<p:ElementTypes>2</p:ElementTypes><p:ElementTypes " + std::string(nil) +
            "/><p:StatisticsFormat>2</p:StatisticsFormat>",
        "\"ElementTypes\":[2,null],\"StatisticsFormat\":2", types);
    EXPECT_EQ(before, state());
}

TEST_F(SimArrayValueText, NullsKeepTheirPlaceOverEveryProtocol)
{
    expectNullsKeepTheirPlace(*run, false);
}

TEST_F(SimArrayValueTextOutOfProcess, NullsKeepTheirPlaceOverEveryProtocol)
{
    expectNullsKeepTheirPlace(*run, true);
}

}  // namespace
