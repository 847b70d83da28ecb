// The instance-data loader: the records, the walk through a file (a table of
// small files, each answer compared whole), text handed over in pieces, the
// result codes and their log lines, and files that try to reach outside.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "XMLInstanceParser.h"
#include "support/LogCapture.h"
#include "support/RequestedBytes.h"

namespace {

namespace xr = com::vantor::pelk::tirsa::xmlreader;
using xr::XMLClass;
using xr::XMLInstance;
using xr::XMLInstanceParser;
using xr::XMLProperty;

std::string fixture(const std::string& name)
{
    // The build tree links the source tree as source/.
    const char* build = std::getenv("QUMO_BUILD_DIR");
    return std::string(build != nullptr ? build : ".") +
           "/source/tirsa/objectapi/src/cc/com/vantor/pelk/tirsa/xmlreader/test/fixtures/"
           "instances/" +
           name;
}

// One line per record, every field: C<name>, I<name>|<leaf>,
// P<name>|<type>|<isKey>|<value>|[<values>...].
std::string describe(const std::vector<XMLClass>& classes)
{
    std::ostringstream out;
    for (const XMLClass& c : classes) {
        out << "C" << c.GetClassName() << "\n";
        for (const XMLInstance& i : c.GetXMLInstanceVector()) {
            out << " I" << i.GetInstanceName() << "|" << i.GetLeafClass() << "\n";
            for (const XMLProperty& p : i.GetXMLPropertyVector()) {
                out << "  P" << p.GetName() << "|" << p.GetType() << "|" << p.GetIsKey() << "|"
                    << p.GetValue() << "|[";
                const std::vector<std::string> values = p.GetValues();
                for (std::size_t k = 0; k < values.size(); ++k)
                    out << (k ? "," : "") << values[k];
                out << "]\n";
            }
        }
    }
    return out.str();
}

struct FileCase {
    const char* file;
    int code;
    const char* records;
};

class InstanceFiles : public ::testing::TestWithParam<FileCase> {
};

TEST_P(InstanceFiles, GiveTheirRecordsAndCode)
{
    const FileCase& c = GetParam();
    tirsatest::LogCapture log;
    std::vector<XMLClass> classes;
    XMLInstanceParser parser(fixture(c.file).c_str());
    EXPECT_EQ(c.code, parser.ParseXMLInstanceFile(&classes));
    EXPECT_EQ(c.records, describe(classes));
}

const std::string WS_BEFORE_END = "\n      ";

INSTANTIATE_TEST_SUITE_P(
    Table, InstanceFiles,
    ::testing::Values(
        // Instances and text outside every Class count for nothing.
        FileCase{"no_classes.xml", 0, ""},
        // Attributes left out keep the cleared defaults; an empty Value adds
        // no element; the value of an array property is the last run of its
        // own text, the white space before its end tag.
        FileCase{"records.xml", 0,
                 "CVANTOR_StorageVolume\n"
                 " Ivol-1|Corv_StorageVolume\n"
                 "  PDeviceID|string|TRUE|0001|[]\n"
                 "  PBlockSize|uint64|FALSE|512|[]\n"
                 "  POperationalStatus|uint16[]|false|\n      |[2,32768]\n"
                 "  PEmpty|string|FALSE||[]\n"
                 " Ivol-2|Farl_StorageVolume\n"
                 "  PSystemName|REFERENCE|FALSE|0|[]\n"
                 "C\n"
                 " I|\n"
                 "  P||FALSE|plain|[]\n"},
        // A Name on any element goes to the innermost open record: inside
        // a Class and outside its Instances the class (the last one wins),
        // inside an Instance the instance, inside a Property the property.
        // Text inside other elements of a Property counts; out-of-place and
        // prefixed elements make no record.
        FileCase{"placement.xml", 0,
                 "CNotInAnInstance\n"
                 " IPrefixed|L1\n"
                 "  PQ|uint8|TRUE|inner|[]\n"},
        // Entity and character references, CDATA and comments split the
        // text the parser hands over; each value stays whole.
        FileCase{"chunks.xml", 0,
                 "CVANTOR_StorageSystem\n"
                 " Isys|Corv_StorageSystem\n"
                 "  PElementName|string|FALSE|Array & Co <1> AB|[]\n"
                 "  PCaption|string|FALSE|by Corvanta & Farlight ltd|[]\n"
                 "  PNotes|string|FALSE|a<b and c|[]\n"
                 "  PTags|string[]|FALSE||[R&D,xy]\n"},
        // What was read before the error stays.
        FileCase{"broken.xml", 4, "CKept\n Ik1|Kept\n  PId|string|FALSE|1|[]\n"},
        FileCase{"empty.xml", 4, ""}, FileCase{"missing-file.xml", 4, ""}),
    [](const ::testing::TestParamInfo<FileCase>& info) {
        std::string name = info.param.file;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// ---------------------------------------------------------------- chunks

// A text far longer than the parser's buffers, with references at and
// around its block boundaries.
std::string longText()
{
    std::string text;
    for (int i = 0; i < 9000; ++i)
        text += "block" + std::to_string(i) + (i % 7 == 0 ? "&amp;" : "-");
    return text;
}

std::string unescaped(std::string text)
{
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        if (text.compare(at, 5, "&amp;") == 0) {
            out += '&';
            at += 5;
        } else {
            out += text[at++];
        }
    }
    return out;
}

TEST(InstanceChunks, LongTextsStayWholeFromFileAndMemory)
{
    const std::string text = longText();
    const std::string doc = "<L><Class Name=\"C\"><Instance Name=\"i\" LeafClass=\"C\">"
                            "<Property Name=\"S\" Type=\"string\">" +
                            text + "</Property><Property Name=\"A\" Type=\"string[]\"><Value>" +
                            text + "</Value><Value>end</Value></Property></Instance></Class></L>";
    const std::string expect = "CC\n Ii|C\n  PS|string|FALSE|" + unescaped(text) +
                               "|[]\n  PA|string[]|FALSE||[" + unescaped(text) + ",end]\n";

    char path[] = "/tmp/xmlsimlongXXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    std::ofstream(path) << doc;
    tirsatest::LogCapture log;
    std::vector<XMLClass> fromFile;
    EXPECT_EQ(0, XMLInstanceParser(path).ParseXMLInstanceFile(&fromFile));
    ::unlink(path);
    EXPECT_EQ(expect, describe(fromFile));

    std::vector<XMLClass> fromMemory;
    EXPECT_EQ(0, XMLInstanceParser("memory").ParseXMLInstanceBuffer(doc.data(), doc.size(),
                                                                     &fromMemory));
    EXPECT_EQ(expect, describe(fromMemory));
    EXPECT_EQ("", log.fresh());
}

TEST(InstanceChunks, PredefinedReferencesAreNotBoundedAsExpansions)
{
    std::string refs;
    for (int i = 0; i < 60000; ++i)
        refs += "&amp;&lt;";
    const std::string doc =
        "<r><Class Name=\"C\"><Instance><Property>" + refs + "</Property></Instance></Class></r>";
    std::vector<XMLClass> classes;
    ASSERT_EQ(0, XMLInstanceParser("m").ParseXMLInstanceBuffer(doc.data(), doc.size(), &classes));
    std::string expect;
    for (int i = 0; i < 60000; ++i)
        expect += "&<";
    EXPECT_EQ(expect, classes.at(0).GetXMLInstanceVector().at(0).GetXMLPropertyVector().at(0).GetValue());
}

TEST(InstanceChunks, ResultsAreAppendedToWhatTheListHeld)
{
    std::vector<XMLClass> classes(1);
    classes[0].SetClassName("earlier");
    const std::string doc = "<r><Class Name=\"later\"/></r>";
    EXPECT_EQ(0, XMLInstanceParser("m").ParseXMLInstanceBuffer(doc.data(), doc.size(), &classes));
    EXPECT_EQ("Cearlier\nClater\n", describe(classes));
}

// ---------------------------------------------------------------- messages

TEST(InstanceMessages, ParseErrorsAreLoggedWithFileLineAndColumn)
{
    tirsatest::LogCapture log;
    std::vector<XMLClass> classes;
    const std::string path = fixture("broken.xml");
    ASSERT_EQ(4, XMLInstanceParser(path.c_str()).ParseXMLInstanceFile(&classes));
    // Layout without fields: the severity, then the text as written.
    const std::string text = log.fresh();
    const std::string head = "ERROR : \nFatal Error at file " + path + ", line 8, char 5\n  Message: ";
    ASSERT_EQ(0u, text.find(head)) << text;
    const std::string message = text.substr(head.size());
    EXPECT_EQ("expected end of tag 'Instance'\n", message);
    EXPECT_EQ(1u, tirsatest::LogCapture::select(text, "ERROR").size()) << "one record";
}

TEST(InstanceMessages, AMissingFileIsOneFatalErrorLine)
{
    tirsatest::LogCapture log;
    std::vector<XMLClass> classes;
    const std::string path = fixture("missing-file.xml");
    ASSERT_EQ(4, XMLInstanceParser(path.c_str()).ParseXMLInstanceFile(&classes));
    const std::vector<std::string> lines = tirsatest::LogCapture::select(log.fresh(), "");
    ASSERT_EQ(3u, lines.size());
    // The parser names no system id for a document it could not open.
    EXPECT_EQ("ERROR : ", lines[0]);
    EXPECT_EQ("Fatal Error at file , line 0, char 0", lines[1]);
    EXPECT_EQ(0u, lines[2].find("  Message: ")) << lines[2];
    EXPECT_NE(std::string::npos, lines[2].find(path)) << lines[2];
}

// ---------------------------------------------------------------- outside

TEST(InstanceOutside, NoExternalEntityDtdOrSchemaIsRead)
{
    tirsatest::LogCapture log;
    std::vector<XMLClass> classes;
    const int code = XMLInstanceParser(fixture("external.xml").c_str()).ParseXMLInstanceFile(&classes);
    const std::string text = log.fresh();
    EXPECT_EQ(std::string::npos, text.find("TOP-SECRET"));
    EXPECT_EQ(std::string::npos, describe(classes).find("TOP-SECRET")) << describe(classes);
    EXPECT_EQ(4, code) << "an external entity that is not resolved is an error: " << text;
}

TEST(InstanceOutside, AnExternalDtdIsNotRead)
{
    // The DTD beside the file would give the instance a leaf class.
    tirsatest::LogCapture log;
    std::vector<XMLClass> classes;
    EXPECT_EQ(0, XMLInstanceParser(fixture("external_dtd.xml").c_str()).ParseXMLInstanceFile(&classes));
    EXPECT_EQ("CC\n Ii|\n", describe(classes));
    EXPECT_EQ("", log.fresh());
}

TEST(InstanceOutside, EntityExpansionIsBounded)
{
    tirsatest::LogCapture log;
    std::vector<XMLClass> classes;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(4, XMLInstanceParser(fixture("expansion.xml").c_str()).ParseXMLInstanceFile(&classes));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ("", describe(classes));
    const std::string text = log.fresh();
    EXPECT_NE(std::string::npos, text.find("more than '10000' entity expansions")) << text;
}

// ---------------------------------------------------------------- records

TEST(InstanceRecords, NewAndClearedRecords)
{
    XMLProperty p;
    EXPECT_EQ("initname", p.GetName());
    EXPECT_EQ("inittype", p.GetType());
    EXPECT_EQ("FALSE", p.GetIsKey());
    EXPECT_EQ("initvalue", p.GetValue());
    EXPECT_TRUE(p.GetValues().empty());
    p.SetIsKey("TRUE");
    p.SetValues({"a", "b"});
    p.Clear();
    EXPECT_EQ("|||FALSE||0", p.GetName() + "|" + p.GetType() + "||" + p.GetIsKey() + "|" +
                                 p.GetValue() + "|" + std::to_string(p.GetValues().size()));

    XMLInstance i;
    EXPECT_EQ("initname|initname", i.GetInstanceName() + "|" + i.GetLeafClass());
    i.AddProperty("N", "T", "TRUE", "V");
    i.Clear();
    EXPECT_EQ("|", i.GetInstanceName() + "|" + i.GetLeafClass());
    EXPECT_TRUE(i.GetXMLPropertyVector().empty());

    XMLClass c;
    EXPECT_EQ("initname", c.GetClassName());
    c.AddInstance(XMLInstance());
    c.Clear();
    EXPECT_EQ("", c.GetClassName());
    EXPECT_TRUE(c.GetXMLInstanceVector().empty());
}

// A record holds its values: the names, types and key texts that thousands
// of records repeat are one copy each in the process, so that a property
// asks for less than two strings and its name's length, and two records
// name a property with the same text.
TEST(InstanceRecords, RepeatedTextsAreOneCopy)
{
    const int RECORDS = 1000;
    const int PROPERTIES = 16;
    const std::string name(60, 'N');
    std::string doc = "<r><Class Name=\"C\">";
    for (int r = 0; r < RECORDS; ++r) {
        doc += "<Instance Name=\"i" + std::to_string(r) + "\" LeafClass=\"" + name + "\">";
        for (int p = 0; p < PROPERTIES; ++p)
            doc += "<Property Name=\"" + name + std::to_string(10 + p) + "\" Type=\"string\" IsKey=\"FALSE\">v</Property>";
        doc += "</Instance>";
    }
    doc += "</Class></r>";
    std::vector<XMLClass> warm;
    ASSERT_EQ(0, XMLInstanceParser("m").ParseXMLInstanceBuffer(doc.data(), doc.size(), &warm));
    std::vector<XMLClass> classes;
    const long long before = tirsatest::requestedBytes();
    ASSERT_EQ(0, XMLInstanceParser("m").ParseXMLInstanceBuffer(doc.data(), doc.size(), &classes));
    const long long perProperty = (tirsatest::requestedBytes() - before) / (RECORDS * PROPERTIES);
    EXPECT_LT(perProperty, static_cast<long long>(2 * sizeof(std::string) + name.size()));
    const std::vector<XMLInstance>& records = classes.at(0).GetXMLInstanceVector();
    ASSERT_EQ(static_cast<std::size_t>(RECORDS), records.size());
    const XMLProperty& first = records.front().GetXMLPropertyVector().at(3);
    const XMLProperty& last = records.back().GetXMLPropertyVector().at(3);
    EXPECT_EQ(name + "13", first.GetName());
    EXPECT_EQ(&first.GetName(), &last.GetName());
    EXPECT_EQ(&records.front().GetLeafClass(), &warm.at(0).GetXMLInstanceVector().back().GetLeafClass());
}

TEST(InstanceRecords, CopiesAreIndependent)
{
    XMLInstance i;
    i.SetInstanceName("one");
    i.AddProperty("N", "string", "TRUE", "v");
    XMLClass c;
    c.SetClassName("C");
    c.AddInstance(i);
    XMLClass copy(c);
    XMLClass assigned;
    assigned = c;
    i.SetInstanceName("changed");
    c.Clear();
    EXPECT_EQ("CC\n Ione|initname\n  PN|string|TRUE|v|[]\n", describe({copy}));
    EXPECT_EQ(describe({copy}), describe({assigned}));
}

TEST(InstanceRecords, ValidityAndRemoval)
{
    struct Row {
        const char* type;
        const char* value;
        bool valid;
    };
    const Row rows[] = {{"REFERENCE", "0", false},  {"REFERENCE", "00", true},
                        {"reference", "0", true},   {"REFERENCE", " 0", true},
                        {"uint32", "0", true},      {"REFERENCE", "Link=1", true}};
    for (const Row& r : rows) {
        XMLProperty p;
        p.SetType(r.type);
        p.SetValue(r.value);
        EXPECT_EQ(r.valid, p.IsValid()) << r.type << " " << r.value;
    }

    XMLInstance good;
    good.SetInstanceName("good");
    EXPECT_TRUE(good.IsValid()) << "no properties";
    good.AddProperty("Id", "string", "TRUE", "0");
    XMLInstance bad;
    bad.SetInstanceName("bad");
    bad.AddProperty("Id", "string", "TRUE", "1");
    bad.AddProperty("Owner", "REFERENCE", "FALSE", "0");
    EXPECT_FALSE(bad.IsValid());

    tirsatest::LogCapture log;
    XMLClass c;
    c.SetClassName("C");
    c.AddInstance(good);
    c.AddInstance(bad);
    c.AddInstance(good);
    c.RemoveInstance(1);
    EXPECT_EQ(std::vector<std::string>{"INFO : Error: Cannot delete the XMLInstance from XMLClass!"},
              log.lines(""));
    c.RemoveInstance(7);
    c.RemoveInstance(0);
    EXPECT_EQ("", log.fresh());
    ASSERT_EQ(2u, c.GetXMLInstanceVector().size());
    EXPECT_EQ("bad", c.GetXMLInstanceVector()[0].GetInstanceName());
    EXPECT_EQ("good", c.GetXMLInstanceVector()[1].GetInstanceName());
}

TEST(InstanceRecords, DumpWritesEveryRecord)
{
    XMLClass c;
    c.SetClassName("C");
    XMLInstance i;
    i.SetInstanceName("i");
    i.SetLeafClass("L");
    XMLProperty p;
    p.SetName("A");
    p.SetType("string[]");
    p.SetValue("v");
    p.SetValues({"x", "y"});
    i.AddProperty(p);
    c.AddInstance(i);
    std::vector<XMLClass> classes{c};
    tirsatest::LogCapture log;
    XMLInstanceParser("unused").DumpInstanceVector(&classes);
    const std::vector<std::string> expect = {
        "INFO : dumping xmlClasses vector!!", "INFO :", "INFO : ******* Class *******",
        "INFO : className   : C", "INFO :   ** Instance **", "INFO :", "INFO : ******* Instance *******",
        "INFO : instanceName: i", "INFO : leafClass   : L", "INFO :   ** Property **",
        "INFO :   name : A", "INFO :   type : string[]", "INFO :   isKey: FALSE", "INFO :   value: v",
        "INFO :   values: 2"};
    EXPECT_EQ(expect, log.lines(""));
}

}  // namespace
