// The protocol bindings' reading and writing rules, one row per case over
// small documents, and the conversions of values, properties, parameters
// and exceptions to and from the prop and exp elements.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

#include <functional>
#include <string>
#include <vector>

#include <xercesc/util/PlatformUtils.hpp>

#include "com/vantor/pelk/bexl/log/Control.h"
#include "com/vantor/pelk/bexl/log/Log.h"
#include "support/FixtureClasses.h"
#include "support/FixtureInstance.h"
#include "support/FixtureSession.h"
#include "com/vantor/pelk/tirsa/api/DateTime.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/meta/QualifierDef.h"
#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"
#include "OoppDomText.h"
#include "OoppTestSupport.h"
#include "com/vantor/pelk/tirsa/oopp/SoftwareException.h"
#include "com/vantor/pelk/tirsa/oopp/req/OoppXmlOps.h"
#include "com/vantor/pelk/tirsa/oopp/req/xml/DomParser.h"
#include "com/vantor/pelk/tirsa/oopp/req/xml/ReplyText.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace meta = com::vantor::pelk::tirsa::api::meta;
namespace oopp = com::vantor::pelk::tirsa::oopp;
namespace v1 = com::vantor::pelk::tirsa::oopp::xml::v1;
using api::Type;
using api::Value;
using oopp::req::OoppXmlOps;

const std::string NS = "http://www.vantor.com/qumo/tirsa/oopp-xml/1";

::testing::Environment* const runtime = ::testing::AddGlobalTestEnvironment(new oopptest::XmlRuntime);
using oopptest::failure;

std::string doc(const std::string& body)
{
    return "<oopp xmlns=\"" + NS + "\">" + body + "</oopp>";
}

// What reading the text gives: the tree written again on one line, or the
// binding's error with the name it carries.
std::string readBack(const std::string& text)
{
    try {
        std::unique_ptr<v1::oopp_type> root = v1::oopp(
            oopp::xml::parseDocument(text.data(), text.size()),
            xml_schema::flags::dont_initialize | xml_schema::flags::dont_validate | xml_schema::flags::own_dom);
        OoppXmlOps ops;
        std::string out;
        ops.serialize(*root, out);
        return out;
    } catch (const xsd::cxx::tree::expected_attribute<char>& e) {
        return std::string(e.what()) + ": " + e.name() + (e.namespace_().empty() ? "" : " in " + e.namespace_());
    } catch (const xsd::cxx::tree::expected_element<char>& e) {
        return std::string(e.what()) + ": " + e.name() + (e.namespace_() == NS ? "" : " in " + e.namespace_());
    } catch (const xsd::cxx::tree::unexpected_element<char>& e) {
        return std::string(e.what()) + ": " + e.encountered_name() + " in '" + e.encountered_namespace() + "'";
    } catch (const std::exception& e) {
        return e.what();
    }
}

struct BindingCase {
    const char* name;
    std::string input;
    std::string expected;  // the document as written again, or the error
};

const char* const ATTR = "expected attribute not encountered: ";

std::string nested(size_t depth)
{
    std::string open, close;
    for (size_t i = 1; i < depth; ++i) {
        open += "<x>";
        close += "</x>";
    }
    return doc(open + close);
}

TEST(OoppBindings, ReadingAndWritingRules)
{
    const std::string e = "<oopp xmlns=\"" + NS + "\"/>";
    const std::vector<BindingCase> cases = {
        // envelopes
        {"defaults not written", doc("<rsp id='1' req='2'/>"), doc("<rsp id=\"1\" req=\"2\"/>")},
        {"fail true and last false written", doc("<rsp id='1' req='2' fail='true' last='false'/>"),
         doc("<rsp fail=\"true\" id=\"1\" last=\"false\" req=\"2\"/>")},
        {"fail 1 is true", doc("<rsp id='1' req='2' fail='1'/>"), doc("<rsp fail=\"true\" id=\"1\" req=\"2\"/>")},
        {"fail with blanks is true", doc("<rsp id='1' req='2' fail=' true '/>"),
         doc("<rsp fail=\"true\" id=\"1\" req=\"2\"/>")},
        {"fail TRUE is false", doc("<rsp id='1' req='2' fail='TRUE'/>"), doc("<rsp id=\"1\" req=\"2\"/>")},
        {"last 0 is false", doc("<rsp id='1' req='2' last='0'/>"), doc("<rsp id=\"1\" last=\"false\" req=\"2\"/>")},
        {"req without id", doc("<req tgt='p'/>"), std::string(ATTR) + "id"},
        {"rsp without req", doc("<rsp id='1'/>"), std::string(ATTR) + "req"},
        {"rsp without id and req", doc("<rsp/>"), std::string(ATTR) + "id"},
        {"root without namespace", "<oopp/>", "unexpected element encountered: oopp in ''"},
        {"root of another name", "<oops xmlns='" + NS + "'/>", "unexpected element encountered: oops in '" + NS + "'"},
        {"req in another namespace ignored", doc("<req xmlns='urn:x' id='1'/>"), e},
        {"unknown child before req ends the walk", doc("<x/><req id='1'/>"), e},
        {"second req converted then ignored", doc("<req id='1'/><req/>"), std::string(ATTR) + "id"},
        {"second req ends the walk", doc("<req id='1'/><req id='2'/><rsp id='3' req='4'/>"), doc("<req id=\"1\"/>")},
        {"children in any order", doc("<req id='1'><trns/><gi id='x'/></req>"),
         doc("<req id=\"1\"><gi id=\"x\"/><trns/></req>")},
        {"text and comments between children", doc(" t <!-- c --><req id='1'> u <!-- d --><sd/> v </req> w "),
         doc("<req id=\"1\"><sd/></req>")},
        {"ns holding an element", doc("<rsp id='1' req='2'><ns><b/></ns></rsp>"), "expected text content"},
        {"cls holding an element", doc("<rsp id='1' req='2'><cls>a<b/></cls></rsp>"), "expected text content"},
        {"ver in a namespace not taken", "<oopp xmlns='" + NS + "' xmlns:q='urn:q' q:ver='1.0'/>", e},
        {"both envelopes, req first", doc("<rsp id='3' req='4'/><req id='1'/>"),
         doc("<req id=\"1\"/><rsp id=\"3\" req=\"4\"/>")},
        {"ver and tirsaver kept", "<oopp xmlns='" + NS + "' ver='1.0' tirsaver='4.0'><req id='-9'/></oopp>",
         "<oopp xmlns=\"" + NS + "\" tirsaver=\"4.0\" ver=\"1.0\"><req id=\"-9\"/></oopp>"},
        {"rsp texts kept in order", doc("<rsp id='1' req='2'><ns>a</ns><ns>b</ns><cls>c</cls><ins>x</ins><ins cl='n:C'>y</ins></rsp>"),
         doc("<rsp id=\"1\" req=\"2\"><ns>a</ns><ns>b</ns><cls>c</cls><ins>x</ins><ins cl=\"n:C\">y</ins></rsp>")},
        // value, instance, error and modifying elements
        {"dci_ret without attribute", doc("<rsp id='1' req='2'><dci_ret/></rsp>"),
         doc("<rsp id=\"1\" req=\"2\"><dci_ret/></rsp>")},
        {"dci_ret deleted false", doc("<rsp id='1' req='2'><dci_ret deleted='false'/></rsp>"),
         doc("<rsp id=\"1\" req=\"2\"><dci_ret deleted=\"false\"/></rsp>")},
        {"si_ret drops in order, the reason kept", doc("<rsp id='1' req='2'><si_ret why='w'><drop>a</drop><drop/><drop>b</drop></si_ret></rsp>"),
         doc("<rsp id=\"1\" req=\"2\"><si_ret why=\"w\"><drop>a</drop><drop/><drop>b</drop></si_ret></rsp>")},
        {"si_ret drop holding an element", doc("<rsp id='1' req='2'><si_ret><drop>a<b/></drop></si_ret></rsp>"),
         "expected text content"},
        {"cci defaults not written", doc("<req id='1'><cci pers='false' sess='1'><ins>i</ins></cci></req>"),
         doc("<req id=\"1\"><cci><ins>i</ins></cci></req>")},
        {"cci pers and sess written", doc("<req id='1'><cci pers='true' sess='3'/></req>"),
         doc("<req id=\"1\"><cci pers=\"true\" sess=\"3\"/></req>")},
        {"second ins of cci ends the walk", doc("<req id='1'><cci><ins>a</ins><ins>b</ins></cci></req>"),
         doc("<req id=\"1\"><cci><ins>a</ins></cci></req>")},
        {"prop with three vals and ty -1", doc("<req id='1'><sps id='i'><prop id='p' ty='-1'><val>a</val><val/><val>c</val></prop><prop id='q' ty='65'/></sps></req>"),
         doc("<req id=\"1\"><sps id=\"i\"><prop id=\"p\" ty=\"-1\"><val>a</val><val/><val>c</val></prop><prop id=\"q\" ty=\"65\"/></sps></req>")},
        {"sp without prop and id", doc("<req id='1'><sp/></req>"), "expected element not encountered: prop"},
        {"sp without id", doc("<req id='1'><sp><prop id='a' ty='5'/></sp></req>"), std::string(ATTR) + "id"},
        {"exp without attributes", doc("<rsp id='1' req='2'><exp/></rsp>"), std::string(ATTR) + "reason"},
        {"exp without detail", doc("<rsp id='1' req='2'><exp reason='1' classification='2' family='3' flags='4' location='5'/></rsp>"),
         std::string(ATTR) + "detail"},
        {"prop id with a prefix", "<oopp xmlns='" + NS + "' xmlns:q='urn:q'><req id='1'><im id='i' mid='m'><prop q:id='a' ty='5'/></im></req></oopp>",
         std::string(ATTR) + "id"},
        {"unknown element between props of ci", doc("<req id='1'><ci id='c'><prop id='a' ty='5'/><x/><prop id='b' ty='5'/><cn id='k' ty='5'/></ci></req>"),
         doc("<req id=\"1\"><ci id=\"c\"><prop id=\"a\" ty=\"5\"/></ci></req>")},
        {"cn before prop in ci", doc("<req id='1'><ci id='c'><cn id='k' ty='5'/><prop id='a' ty='5'/></ci></req>"),
         doc("<req id=\"1\"><ci id=\"c\"><prop id=\"a\" ty=\"5\"/><cn id=\"k\" ty=\"5\"/></ci></req>")},
        {"ret before prop in im_ret", doc("<rsp id='1' req='2'><im_ret><ret id='r' ty='13'><val>0</val></ret><prop id='o' ty='65'/></im_ret></rsp>"),
         doc("<rsp id=\"1\" req=\"2\"><im_ret><prop id=\"o\" ty=\"65\"/><ret id=\"r\" ty=\"13\"><val>0</val></ret></im_ret></rsp>")},
        {"second ret ends im_ret", doc("<rsp id='1' req='2'><im_ret><ret id='r' ty='13'/><ret id='s' ty='13'/><prop id='o' ty='65'/></im_ret></rsp>"),
         doc("<rsp id=\"1\" req=\"2\"><im_ret><ret id=\"r\" ty=\"13\"/></im_ret></rsp>")},
        {"im_ret without ret", doc("<rsp id='1' req='2'><im_ret><prop id='o' ty='65'/></im_ret></rsp>"),
         "expected element not encountered: ret"},
        {"nil val written with its attribute", doc("<req id='1'><sps id='i'><prop id='p' ty='-63'><val>a</val><val nil='true'/><val nil='false'>c</val><val nil='1'/></prop></sps></req>"),
         doc("<req id=\"1\"><sps id=\"i\"><prop id=\"p\" ty=\"-63\"><val>a</val><val nil=\"true\"/><val>c</val><val nil=\"true\"/></prop></sps></req>")},
        {"val keeps blanks", doc("<req id='1'><sps id='i'><prop id='p' ty='65'><val> a </val></prop></sps></req>"),
         doc("<req id=\"1\"><sps id=\"i\"><prop id=\"p\" ty=\"65\"><val> a </val></prop></sps></req>")},
        {"val joins text and CDATA, skips comments", doc("<req id='1'><sps id='i'><prop id='p' ty='65'><val>a<!--c--><![CDATA[<b>]]></val></prop></sps></req>"),
         doc("<req id=\"1\"><sps id=\"i\"><prop id=\"p\" ty=\"65\"><val>a&lt;b&gt;</val></prop></sps></req>")},
        {"ins holding an element", doc("<rsp id='1' req='2'><ins>a<b/></ins></rsp>"), "expected text content"},
        {"trns with id and props", doc("<req id='1'><gi id='x'/><trns id='t'><prop id='a' ty='6'><val>1</val></prop></trns></req>"),
         doc("<req id=\"1\"><gi id=\"x\"/><trns id=\"t\"><prop id=\"a\" ty=\"6\"><val>1</val></prop></trns></req>")},
        {"si with instances", doc("<req id='1'><si><ins>a</ins><ins>b</ins></si></req>"),
         doc("<req id=\"1\"><si><ins>a</ins><ins>b</ins></si></req>")},
        // query, delete and control elements
        {"ga lacking rrole", doc("<req id='1'><ga id='i' assc='a' asns='b' rcls='c' rcns='d' role='e'/></req>"),
         std::string(ATTR) + "rrole"},
        {"ga lacking assc and role", doc("<req id='1'><ga id='i' asns='b' rcls='c' rcns='d' rrole='f'/></req>"),
         std::string(ATTR) + "assc"},
        {"ga whole", doc("<req id='1'><ga id='i' assc='a' asns='b' rcls='c' rcns='d' role='e' rrole=''><cn id='k' ty='65'/></ga></req>"),
         doc("<req id=\"1\"><ga asns=\"b\" assc=\"a\" id=\"i\" rcls=\"c\" rcns=\"d\" role=\"e\" rrole=\"\"><cn id=\"k\" ty=\"65\"/></ga></req>")},
        {"gr lacking rescl and role", doc("<req id='1'><gr id='i' remcl='a' remns='b' resns='d'/></req>"),
         std::string(ATTR) + "rescl"},
        {"rp with neither", doc("<req id='1'><rp/></req>"), std::string(ATTR) + "id"},
        {"rp with id alone", doc("<req id='1'><rp id='p'/></req>"), std::string(ATTR) + "port"},
        {"gc without ns", doc("<req id='1'><gc id='g'/></req>"), doc("<req id=\"1\"><gc id=\"g\"/></req>")},
        {"gcc without ns", doc("<req id='1'><gcc id='g'/></req>"), std::string(ATTR) + "ns"},
        {"gis list ends at another element", doc("<req id='1'><gis id='n:C'><cn id='a' ty='5'/><x/><cn id='b' ty='5'/></gis></req>"),
         doc("<req id=\"1\"><gis id=\"n:C\"><cn id=\"a\" ty=\"5\"/></gis></req>")},
        {"gis cn without namespace", doc("<req id='1'><gis id='n:C'><cn xmlns='' id='a' ty='5'/></gis></req>"),
         doc("<req id=\"1\"><gis id=\"n:C\"/></req>")},
        {"di and dci need id", doc("<req id='1'><dci/></req>"), std::string(ATTR) + "id"},
        {"sd ignores its content", doc("<req id='1'><sd a='b'><x/>t</sd></req>"), doc("<req id=\"1\"><sd/></req>")},
        {"256 levels of elements read", nested(256), e},
        {"257 levels of elements refused", nested(257), "instance document parsing failed"},
        {"unknown attributes ignored", doc("<req id='1' zz='y'><di id='d' q='r'/></req>"),
         doc("<req id=\"1\"><di id=\"d\"/></req>")},
    };
    for (const BindingCase& c : cases)
        EXPECT_EQ(c.expected, readBack(c.input)) << c.name;
}

// Every document kind, filled, written and read back into an equal tree.
TEST(OoppBindings, WriteAndReadBackGiveAnEqualTree)
{
    v1::oopp_type root;
    root.ver("1.0");
    root.tirsaver("4.0");
    v1::req_type req(42);
    req.tgt("provider-1");
    req.ns("n");
    req.gc(v1::gc_type("g"));
    req.gcc(v1::gcc_type("g", "n"));
    v1::gi_type gi("ns:Disk.Id=1");
    gi.cn().push_back(v1::prop_type("c", 65));
    req.gi(gi);
    req.gis(v1::gis_type("ns:Disk"));
    req.ga(v1::ga_type("i", "a", "b", "c", "d", "e", "f"));
    req.gr(v1::gr_type("i", "a", "b", "c", "d", "e"));
    v1::ci_type ci("ns:Disk");
    ci.prop().push_back(v1::prop_type("Id", 14));
    ci.prop().back().val().push_back("7");
    ci.cn().push_back(v1::prop_type("k", -63));
    ci.cn().back().val().push_back("a");
    v1::val_type nil;
    nil.nil(true);
    ci.cn().back().val().push_back(nil);
    req.ci(ci);
    req.di(v1::di_type("d"));
    req.im(v1::im_type("i", "m"));
    req.sp(v1::sp_type(v1::prop_type("x", 5), "s"));
    req.sps(v1::sps_type("s"));
    v1::cci_type cci;
    cci.ins(v1::ins_type("text"));
    cci.pers(true);
    cci.sess(3);
    req.cci(cci);
    req.dci(v1::dci_type("d"));
    req.gcs(v1::gcs_type("ns:Disk"));
    v1::si_type si;
    si.ins().push_back(v1::ins_type("a"));
    req.si(si);
    req.rp(v1::rp_type("p", "1234"));
    req.sd(v1::sd_type());
    v1::trns_type trns;
    trns.id("t");
    req.trns(trns);
    root.req(req);
    v1::rsp_type rsp(7, 42);
    rsp.fail(true);
    rsp.last(false);
    rsp.ns().push_back("a");
    rsp.cls().push_back("b");
    v1::ins_type ins("marshalled");
    ins.cl("ns:Disk");
    rsp.ins().push_back(ins);
    rsp.im_ret(v1::im_ret_type(v1::prop_type("InvokeMethodReturnValue", 14)));
    v1::dci_ret_type dret;
    dret.deleted(false);
    rsp.dci_ret(dret);
    v1::si_ret_type sret;
    sret.drop().push_back("id-1");
    sret.why("w");
    rsp.si_ret(sret);
    rsp.exp(v1::exp_type(1, 2, 3, 4, 5, "d"));
    root.rsp(rsp);

    OoppXmlOps ops;
    std::string text;
    ops.serialize(root, text);
    std::unique_ptr<v1::oopp_type> back;
    ops.deserialize(text, back);
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == root) << text;
    std::string again;
    ops.serialize(*back, again);
    EXPECT_EQ(text, again);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.rfind("<oopp xmlns=\"" + NS + "\"", 0), 0u) << text;
}

// Every character the wire carries, markup and references among them.
std::string everyCharacter()
{
    std::string s = "\t\n\r";
    for (int c = 0x20; c < 0x80; ++c)
        s += static_cast<char>(c);
    return s + "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80 ]]> &amp; end";
}

struct ReplyCase {
    const char* name;
    std::function<void(v1::rsp_type&)> fill;
};

const std::vector<ReplyCase>& replyCases()
{
    static const std::string all = everyCharacter();
    static const std::vector<ReplyCase> cases = {
        {"empty", [](v1::rsp_type&) {}},
        {"negative numbers, fail and last", [](v1::rsp_type& r) {
             r.id(-9223372036854775807LL - 1);
             r.req(9223372036854775807LL);
             r.fail(true);
             r.last(false);
         }},
        {"defaults set explicitly", [](v1::rsp_type& r) {
             r.fail(false);
             r.last(true);
         }},
        {"instances with and without class", [](v1::rsp_type& r) {
             v1::ins_type a("VTRSAAECAwQ=");
             a.cl("root/cimv2:CIM_Disk");
             r.ins().push_back(a);
             r.ins().push_back(v1::ins_type("VTRSBQYH"));
             r.ins().push_back(v1::ins_type(""));
             v1::ins_type b("");
             b.cl("x");
             r.ins().push_back(b);
         }},
        {"every character in every place", [](v1::rsp_type& r) {
             r.ns().push_back(all);
             r.ns().push_back("");
             r.cls().push_back(all);
             v1::ins_type i(all);
             i.cl(all);
             r.ins().push_back(i);
             v1::prop_type ret(all, -128);
             ret.val().push_back(all);
             ret.val().push_back("");
             v1::val_type nil;
             nil.nil(true);
             ret.val().push_back(nil);
             v1::im_ret_type im(ret);
             im.prop().push_back(v1::prop_type("a", 127));
             im.prop().push_back(ret);
             r.im_ret(im);
             v1::exp_type e(-1, 2, -3, 4, 2147483647, all);
             e.ins().push_back(v1::ins_type(all));
             r.exp(e);
         }},
        {"deletion kept and refused", [](v1::rsp_type& r) {
             v1::dci_ret_type d;
             d.deleted(false);
             r.dci_ret(d);
             r.exp(v1::exp_type(0, 0, 0, 0, 0, ""));
         }},
        {"deletion done", [](v1::rsp_type& r) { r.dci_ret(v1::dci_ret_type()); }},
        {"drops named with their reason", [](v1::rsp_type& r) {
             v1::si_ret_type d;
             d.drop().push_back(all);
             d.drop().push_back("");
             d.why(all);
             r.si_ret(d);
         }},
        {"no drops and no reason", [](v1::rsp_type& r) { r.si_ret(v1::si_ret_type()); }},
    };
    return cases;
}

// Replies are written directly; the text is the DOM serializer's, byte for
// byte, and reads back to the same tree.
TEST(OoppReplies, WrittenAsTheDomSerializerWritesThem)
{
    OoppXmlOps ops;
    for (const ReplyCase& c : replyCases()) {
        for (bool versions : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (versions ? " with versions" : ""));
            v1::oopp_type root;
            if (versions) {
                root.ver("1.0");
                root.tirsaver(everyCharacter());
            }
            v1::rsp_type rsp(1, 2);
            c.fill(rsp);
            root.rsp(rsp);
            std::string text, dom;
            ops.serialize(root, text);
            ASSERT_TRUE(oopptest::domText(root, dom));
            EXPECT_EQ(dom, text);
            std::unique_ptr<v1::oopp_type> back;
            ops.deserialize(text, back);
            ASSERT_TRUE(back);
            EXPECT_TRUE(*back == root) << text;
        }
    }
}

// A reply of instances written from their ins elements, each written once
// on its own, is the text serialize writes for the same tree, byte for
// byte; what serialize refuses is refused element by element, leaving the
// text as it was.
TEST(OoppReplies, OfInstancesWrittenFromTheirElementsAsSerializeWritesThem)
{
    OoppXmlOps ops;
    struct Ins {
        std::string text;
        const char* cl;
    };
    const std::string all = everyCharacter();
    const std::vector<std::pair<const char*, std::vector<Ins>>> replies = {
        {"no instance", {}},
        {"one plain", {{"VTRSAAECAwQ=", nullptr}}},
        {"with classes, empty texts", {{"a", "root/cimv2:CIM_Disk"}, {"", nullptr}, {"", "x"}, {"b", nullptr}}},
        {"markup, line ends and tabs", {{"a<b>&c\r\n\td\"e'f", "n:C&<\"\t\n\r>"}}},
        {"every character", {{all, all.c_str()}, {all, nullptr}}},
        {"multi-byte characters", {{"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\xc3\xa9"}}},
        {"twenty-five", std::vector<Ins>(25, Ins{std::string(400, 'v'), nullptr})},
    };
    for (const auto& r : replies)
        for (bool last : {false, true}) {
            SCOPED_TRACE(std::string(r.first) + (last ? ", last" : ""));
            v1::rsp_type rsp(4294967296, 17);
            rsp.last(last);
            std::vector<std::string> elements;
            for (const Ins& i : r.second) {
                v1::ins_type ins(i.text);
                if (i.cl != nullptr)
                    ins.cl(std::string(i.cl));
                rsp.ins().push_back(ins);
                std::string element = "kept";
                const std::string cl = i.cl != nullptr ? i.cl : "";
                ASSERT_TRUE(oopp::xml::writeInstance(i.text, i.cl != nullptr ? &cl : nullptr, element));
                elements.push_back(element.substr(4));
            }
            std::vector<const std::string*> parts;
            for (const std::string& e : elements)
                parts.push_back(&e);
            v1::oopp_type root;
            root.rsp(rsp);
            std::string expected, text = "queued";
            ops.serialize(root, expected);
            oopp::xml::writeInstancesReply(4294967296, 17, last, parts.data(), parts.size(), text);
            EXPECT_EQ("queued" + expected, text);
        }
    const std::string cl = "n:C";
    const std::vector<std::pair<std::string, std::string>> refused = {
        {std::string("x\x04"), cl},  {std::string("\xff"), cl},       {std::string("a\0b", 3), cl},
        {"plain", std::string("a\x02")}, {"plain", std::string("\xc3\x28")}, {"plain", std::string("\0", 1)},
        {std::string("\xe2\x82"), cl},
    };
    for (const auto& r : refused) {
        std::string out = "untouched";
        EXPECT_FALSE(oopp::xml::writeInstance(r.first, &r.second, out)) << r.first << " " << r.second;
        EXPECT_EQ("untouched", out);
    }
}

// The direct reader takes replies of instances in the writer's form and
// declines everything else; what it takes it reads as the DOM parser and
// the bindings do.
TEST(OoppReplies, ReadDirectlyOnlyInTheWritersForm)
{
    const std::string o = "<oopp xmlns=\"" + NS + "\"";
    const std::string ins = "<ins cl=\"n:C\">VTRSAAEC</ins>";
    struct Row {
        const char* name;
        std::string text;
        bool direct;
    };
    const std::vector<Row> rows = {
        {"instances", o + "><rsp id=\"1\" req=\"2\">" + ins + "<ins>QQ==</ins></rsp></oopp>", true},
        {"no instance", o + "><rsp id=\"1\" req=\"2\"/></oopp>", true},
        {"empty instances", o + "><rsp id=\"1\" req=\"2\"><ins/><ins cl=\"a\"/><ins></ins></rsp></oopp>", true},
        {"every attribute, quotes of both kinds, any order",
         o + " ver='1.0' tirsaver=\"4.0\"><rsp last='false' req=\"-2\" fail=\"true\" id='0'>" + ins + "</rsp></oopp>",
         true},
        {"markup characters the reader keeps", o + "><rsp id=\"1\" req=\"2\"><ins cl=\"a>b'c\">x'\"y</ins></rsp></oopp>",
         true},
        {"a reference", o + "><rsp id=\"1\" req=\"2\"><ins>a&amp;b</ins></rsp></oopp>", false},
        {"a CR reference", o + "><rsp id=\"1\" req=\"2\"><ins cl=\"&#xD;\">a</ins></rsp></oopp>", false},
        {"a greater-than in text", o + "><rsp id=\"1\" req=\"2\"><ins>a>b</ins></rsp></oopp>", false},
        {"non-ASCII text", o + "><rsp id=\"1\" req=\"2\"><ins>\xc3\xa9</ins></rsp></oopp>", false},
        {"a TAB in an attribute", o + "><rsp id=\"1\" req=\"2\"><ins cl=\"a\tb\">x</ins></rsp></oopp>", false},
        {"a blank between tags", o + "><rsp id=\"1\" req=\"2\"> " + ins + "</rsp></oopp>", false},
        {"a comment", o + "><rsp id=\"1\" req=\"2\"><!-- c -->" + ins + "</rsp></oopp>", false},
        {"a declaration", "<?xml version=\"1.0\"?>" + o + "><rsp id=\"1\" req=\"2\"/></oopp>", false},
        {"another namespace", "<oopp xmlns=\"urn:x\"><rsp id=\"1\" req=\"2\"/></oopp>", false},
        {"a prefix", "<o:oopp xmlns:o=\"" + NS + "\"><o:rsp id=\"1\" req=\"2\"/></o:oopp>", false},
        {"no namespace", "<oopp><rsp id=\"1\" req=\"2\"/></oopp>", false},
        {"numbers the writer does not give",
         o + "><rsp id=\"+1\" req=\"2\"/></oopp>", false},
        {"a leading zero", o + "><rsp id=\"01\" req=\"2\"/></oopp>", false},
        {"minus zero", o + "><rsp id=\"-0\" req=\"2\"/></oopp>", false},
        {"nineteen digits", o + "><rsp id=\"1234567890123456789\" req=\"2\"/></oopp>", false},
        {"a boolean as a digit", o + "><rsp id=\"1\" req=\"2\" last=\"0\"/></oopp>", false},
        {"a blank in a number", o + "><rsp id=\" 1\" req=\"2\"/></oopp>", false},
        {"no req", o + "><rsp id=\"1\"/></oopp>", false},
        {"a repeated attribute", o + "><rsp id=\"1\" id=\"1\" req=\"2\"/></oopp>", false},
        {"an unknown attribute", o + "><rsp id=\"1\" req=\"2\" x=\"y\"/></oopp>", false},
        {"another element", o + "><rsp id=\"1\" req=\"2\"><ns>a</ns></rsp></oopp>", false},
        {"a failure", o + "><rsp fail=\"true\" id=\"1\" req=\"2\"><exp classification=\"1\" detail=\"d\" family=\"1\" "
                          "flags=\"0\" location=\"0\" reason=\"1\"/></rsp></oopp>", false},
        {"a request", o + "><req id=\"1\"/></oopp>", false},
        {"a root alone", o + "/>", false},
        {"text after the root", o + "><rsp id=\"1\" req=\"2\"/></oopp> ", false},
        {"an unclosed instance", o + "><rsp id=\"1\" req=\"2\"><ins>QQ==</rsp></oopp>", false},
        {"cut short", o + "><rsp id=\"1\" req=\"2\">" + ins, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<v1::oopp_type> direct;
        EXPECT_EQ(r.direct, oopp::xml::readReply(r.text, direct));
        EXPECT_EQ(r.direct, static_cast<bool>(direct));
        if (!direct)
            continue;
        const std::unique_ptr<v1::oopp_type> general = oopptest::domTree(r.text);
        EXPECT_TRUE(*direct == *general) << r.text;
    }
}

// Instance texts are written and read many bytes at a time: a text of any
// length is read whole, a byte the reader does not take is refused
// wherever it stands (the first and the last of a run of sixteen
// included), and the writer writes every text as the DOM serializer does.
TEST(OoppXml, InstanceTextsOfAnyLengthAndAnOtherByteAnywhere)
{
    OoppXmlOps ops;
    const auto written = [&ops](const std::string& text) {
        v1::oopp_type root;
        v1::rsp_type rsp(1, 2);
        rsp.ins().push_back(v1::ins_type(text));
        root.rsp(rsp);
        std::string direct, dom;
        ops.serialize(root, direct);
        EXPECT_TRUE(oopptest::domText(root, dom));
        EXPECT_EQ(dom, direct);
    };
    const std::string o = "<oopp xmlns=\"" + NS + "\"><rsp id=\"1\" req=\"2\"><ins>";
    const std::string close = "</ins></rsp></oopp>";
    std::string printable;
    for (int c = 0x20; c < 0x7f; ++c)
        if (c != '<' && c != '&' && c != '>')
            printable += static_cast<char>(c);
    for (std::size_t length = 0; length <= 70; ++length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i)
            text += printable[(i * 7) % printable.size()];
        std::unique_ptr<v1::oopp_type> read;
        ASSERT_TRUE(oopp::xml::readReply(o + text + close, read)) << length;
        ASSERT_EQ(1u, read->rsp()->ins().size());
        EXPECT_EQ(text, static_cast<const std::string&>(read->rsp()->ins()[0]));
        written(text);
        for (const char other : {'&', '>', '<', '\t', '\x1f', '\x7f', '\x80', '\xff'}) {
            for (std::size_t at = 0; at < length; ++at) {
                std::string bad = text;
                bad[at] = other;
                std::unique_ptr<v1::oopp_type> refused;
                EXPECT_FALSE(oopp::xml::readReply(o + bad + close, refused))
                    << length << " " << at << " " << static_cast<int>(other);
            }
        }
        for (const char* other : {"&", ">", "<", "\t", "\n", "\r", "\x7f", "\xc3\xa9"}) {
            for (std::size_t at = 0; at < length; at += 3) {
                SCOPED_TRACE(std::to_string(length) + " " + std::to_string(at));
                written(text.substr(0, at) + other + text.substr(at));
            }
        }
    }
}

TEST(OoppBindings, DefaultValues)
{
    EXPECT_FALSE(v1::rsp_type::fail_default_value());
    EXPECT_TRUE(v1::rsp_type::last_default_value());
    EXPECT_TRUE(v1::dci_ret_type::deleted_default_value());
    EXPECT_FALSE(v1::cci_type::pers_default_value());
    EXPECT_EQ(1, v1::cci_type::sess_default_value());
    v1::cci_type cci;
    EXPECT_FALSE(cci.pers());
    EXPECT_EQ(1, cci.sess());
}

// A class and a method whose definitions carry the qualifiers the
// conversion looks at: "Required" on arrays, "EmbeddedInstance" on
// references.
struct HolderClass {
    meta::QualifierDef embeddedDef{"EmbeddedInstance", Type::TYPE_STRING, 0, nullptr, 0};
    meta::Qualifier key{api::getKeyQualifierDef(), Value(true, Type::TYPE_BOOLEAN), nullptr};
    meta::Qualifier required{api::getRequiredQualifierDef(), Value(true, Type::TYPE_BOOLEAN), nullptr};
    meta::Qualifier embedded{embeddedDef, Value("ns:Disk", Type::TYPE_STRING), nullptr};
    meta::Qualifier preq{api::getRequiredQualifierDef(), Value(true, Type::TYPE_BOOLEAN), nullptr};
    meta::Qualifier pemb{embeddedDef, Value("ns:Disk", Type::TYPE_STRING), nullptr};
    meta::PropertyDef ref{"Ref", Type::TYPE_REFERENCE, nullptr, nullptr, nullptr, Value(Type::TYPE_REFERENCE)};
    meta::PropertyDef emb{"Emb", Type::TYPE_REFERENCE, &embedded, &ref, nullptr, Value(Type::TYPE_REFERENCE)};
    meta::PropertyDef plain{"Plain", Type::TYPE_STRING_ARRAY, nullptr, &emb, nullptr, Value(Type::TYPE_STRING_ARRAY)};
    meta::PropertyDef tags{"Tags", Type::TYPE_STRING_ARRAY, &required, &plain, nullptr, Value(Type::TYPE_STRING_ARRAY)};
    meta::PropertyDef id{"Id", Type::TYPE_STRING, &key, &tags, nullptr, Value(Type::TYPE_STRING)};
    meta::ParameterDef pRef{"Ref", Type::TYPE_REFERENCE, nullptr, nullptr};
    meta::ParameterDef pEmb{"Emb", Type::TYPE_REFERENCE, &pemb, &pRef};
    meta::ParameterDef pList{"List", Type::TYPE_UINT32_ARRAY, &preq, &pEmb};
    meta::ParameterDef pIn{"In", Type::TYPE_UINT32, nullptr, &pList};
    meta::MethodDef run{"Run", Type::TYPE_UINT32, nullptr, &pIn, nullptr};
    meta::ClassDef cls{nullptr, "ns:Holder", nullptr, &id, &run, nullptr, nullptr,
                       &tirsatest::FixtureInstance::make, nullptr, 0};
};

const HolderClass& holder()
{
    static const HolderClass h;
    return h;
}

// How vals shows, and prop takes, a nil val.
const char* const NIL = "(nil)";

std::vector<std::string> vals(const v1::prop_type& p)
{
    std::vector<std::string> texts;
    for (const v1::val_type& v : p.val())
        texts.push_back(v.nil() ? NIL + std::string(v) : std::string(v));
    return texts;
}

v1::prop_type prop(const std::string& id, int ty, const std::vector<std::string>& items)
{
    v1::prop_type p(id, static_cast<signed char>(ty));
    for (const std::string& v : items) {
        const bool nil = v.compare(0, std::strlen(NIL), NIL) == 0;
        v1::val_type item(nil ? v.substr(std::strlen(NIL)) : v);
        item.nil(nil);
        p.val().push_back(item);
    }
    return p;
}

Value array(Type::TypeE type, const std::vector<Value>& items)
{
    Value v(type);
    v.getArray() = items;
    return v;
}

struct ValueCase {
    const char* name;
    Value value;
    int ty;
    std::vector<std::string> vals;
    bool roundTrip;  // reads back without class into an equal value
};

TEST(OoppValues, EveryTypeToTheWireAndBack)
{
    const api::DateTime stamp(1797683696123456LL, false);
    const api::DateTime early(-1000000LL, false);
    const api::DateTime justBefore(-1LL, false);
    // 0001-01-01 00:00:00 and 9999-12-31 23:59:59.999999, UTC.
    const api::DateTime firstYear(-62135596800000000LL, false);
    const api::DateTime lastYear(253402300799999999LL, false);
    const api::DateTime longest(((99999999LL * 24 + 23) * 3600 + 59 * 60 + 59) * 1000000LL + 999999, true);
    const api::DateTime interval(((24LL * 3600 + 2 * 3600 + 3 * 60 + 4) * 1000000LL) + 5, true);
    const std::vector<ValueCase> cases = {
        {"boolean", Value(true, Type::TYPE_BOOLEAN), 80, {"true"}, true},
        {"boolean array", array(Type::TYPE_BOOLEAN_ARRAY, {Value(true, Type::TYPE_BOOLEAN), Value(false, Type::TYPE_BOOLEAN)}), -48, {"true", "false"}, true},
        {"sint8", Value(int8_t(-128), Type::TYPE_SINT8), 5, {"-128"}, true},
        {"sint8 array", array(Type::TYPE_SINT8_ARRAY, {Value(int8_t(127), Type::TYPE_SINT8)}), -123, {"127"}, true},
        {"uint8", Value(uint8_t(255), Type::TYPE_UINT8), 6, {"255"}, true},
        {"uint8 array", array(Type::TYPE_UINT8_ARRAY, {Value(uint8_t(0), Type::TYPE_UINT8)}), -122, {"0"}, true},
        {"sint16", Value(int16_t(-32768), Type::TYPE_SINT16), 9, {"-32768"}, true},
        {"sint16 array", array(Type::TYPE_SINT16_ARRAY, {Value(int16_t(32767), Type::TYPE_SINT16)}), -119, {"32767"}, true},
        {"uint16", Value(uint16_t(7), Type::TYPE_UINT16), 10, {"7"}, true},
        {"uint16 array", array(Type::TYPE_UINT16_ARRAY, {Value(uint16_t(65535), Type::TYPE_UINT16)}), -118, {"65535"}, true},
        {"sint32", Value(int32_t(INT32_MIN), Type::TYPE_SINT32), 13, {"-2147483648"}, true},
        {"sint32 array", array(Type::TYPE_SINT32_ARRAY, {Value(int32_t(INT32_MAX), Type::TYPE_SINT32)}), -115, {"2147483647"}, true},
        {"uint32", Value(uint32_t(UINT32_MAX), Type::TYPE_UINT32), 14, {"4294967295"}, true},
        {"uint32 array", array(Type::TYPE_UINT32_ARRAY, {Value(uint32_t(1), Type::TYPE_UINT32)}), -114, {"1"}, true},
        {"real32", Value(1.5f, Type::TYPE_REAL32), 15, {"1.5"}, true},
        {"real32 array", array(Type::TYPE_REAL32_ARRAY, {Value(-0.25f, Type::TYPE_REAL32), Value(0.1f, Type::TYPE_REAL32), Value(3.4028235e38f, Type::TYPE_REAL32), Value(1e-45f, Type::TYPE_REAL32)}), -113, {"-0.25", "0.1", "3.4028235e+38", "1e-45"}, true},
        {"sint64 lowest", Value(Value::sint64(INT64_MIN), Type::TYPE_SINT64), 17, {"-9223372036854775808"}, true},
        {"sint64 array", array(Type::TYPE_SINT64_ARRAY, {Value(Value::sint64(INT64_MAX), Type::TYPE_SINT64), Value(Value::sint64(INT64_MIN), Type::TYPE_SINT64)}), -111, {"9223372036854775807", "-9223372036854775808"}, true},
        {"uint64 highest", Value(Value::uint64(UINT64_MAX), Type::TYPE_UINT64), 18, {"18446744073709551615"}, true},
        {"uint64 array", array(Type::TYPE_UINT64_ARRAY, {Value(Value::uint64(0), Type::TYPE_UINT64)}), -110, {"0"}, true},
        {"real64", Value(0.1, Type::TYPE_REAL64), 19, {"0.1"}, true},
        {"real64 tiny", Value(1e-9, Type::TYPE_REAL64), 19, {"1e-09"}, true},
        {"real64 array", array(Type::TYPE_REAL64_ARRAY, {Value(2.0, Type::TYPE_REAL64), Value(0.1 + 0.2, Type::TYPE_REAL64), Value(-1.7976931348623157e308, Type::TYPE_REAL64), Value(5e-324, Type::TYPE_REAL64), Value(123456789.125, Type::TYPE_REAL64)}), -109, {"2", "0.30000000000000004", "-1.7976931348623157e+308", "5e-324", "123456789.125"}, true},
        {"real64 infinite", Value(-HUGE_VAL, Type::TYPE_REAL64), 19, {"-inf"}, true},
        {"string", Value("a b", Type::TYPE_STRING), 65, {"a b"}, true},
        {"string array, middle empty", array(Type::TYPE_STRING_ARRAY, {Value("a", Type::TYPE_STRING), Value("", Type::TYPE_STRING), Value("c", Type::TYPE_STRING)}), -63, {"a", "", "c"}, true},
        {"string array, middle NULL", array(Type::TYPE_STRING_ARRAY, {Value("a", Type::TYPE_STRING), Value(Type::TYPE_STRING), Value("c", Type::TYPE_STRING)}), -63, {"a", NIL, "c"}, true},
        {"uint16 array, NULL last", array(Type::TYPE_UINT16_ARRAY, {Value(uint16_t(2), Type::TYPE_UINT16), Value(Type::TYPE_UINT16)}), -118, {"2", NIL}, true},
        {"boolean array, NULL only", array(Type::TYPE_BOOLEAN_ARRAY, {Value(Type::TYPE_BOOLEAN)}), -48, {NIL}, true},
        {"datetime array, NULL first", array(Type::TYPE_DATETIME_ARRAY, {Value(Type::TYPE_DATETIME), Value(interval, Type::TYPE_DATETIME)}), -54, {NIL, "00000001020304.000005:000"}, true},
        {"reference array, NULL between empty ones", array(Type::TYPE_REFERENCE_ARRAY, {Value(api::InstanceRef(), Type::TYPE_REFERENCE), Value(Type::TYPE_REFERENCE), Value(api::InstanceRef(), Type::TYPE_REFERENCE)}), -53, {"", NIL, ""}, false},
        {"char16 printable", Value(api::char16('A'), Type::TYPE_CHAR16), 72, {"A"}, true},
        {"char16 line feed", Value(api::char16(10), Type::TYPE_CHAR16), 72, {"\\u000a"}, true},
        {"char16 array", array(Type::TYPE_CHAR16_ARRAY, {Value(api::char16(0x20ac), Type::TYPE_CHAR16)}), -56, {"\\u20ac"}, true},
        {"datetime", Value(stamp, Type::TYPE_DATETIME), 74, {"20261219123456.123456+000"}, true},
        {"datetime before 1970", Value(early, Type::TYPE_DATETIME), 74, {"19691231235959.000000+000"}, true},
        {"datetime array, first and last years", array(Type::TYPE_DATETIME_ARRAY, {Value(justBefore, Type::TYPE_DATETIME), Value(firstYear, Type::TYPE_DATETIME), Value(lastYear, Type::TYPE_DATETIME)}), -54, {"19691231235959.999999+000", "00010101000000.000000+000", "99991231235959.999999+000"}, true},
        {"longest interval", Value(longest, Type::TYPE_DATETIME), 74, {"99999999235959.999999:000"}, true},
        {"interval", Value(interval, Type::TYPE_DATETIME), 74, {"00000001020304.000005:000"}, true},
        {"datetime array", array(Type::TYPE_DATETIME_ARRAY, {Value(interval, Type::TYPE_DATETIME)}), -54, {"00000001020304.000005:000"}, true},
        {"null", Value(Type::TYPE_UINT32), 14, {}, true},
        {"null array", Value(Type::TYPE_STRING_ARRAY), -63, {}, true},
        {"empty array", array(Type::TYPE_STRING_ARRAY, {}), -63, {}, false},
        {"void array", Value(Type::TYPE_ARRAY), -128, {}, true},
    };
    OoppXmlOps ops;
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        v1::prop_type p = ops.convertProperty(std::string("P_") + c.name, c.value);
        EXPECT_EQ(std::string("P_") + c.name, p.id());
        EXPECT_EQ(c.ty, p.ty());
        EXPECT_EQ(c.vals, vals(p));
        if (c.roundTrip) {
            api::Property back = ops.convertProperty(p, api::SessionRef());
            EXPECT_TRUE(back.getValue() == c.value) << back.getValue().toString();
        }
    }
}

TEST(OoppValues, ReadingTextsWithoutClass)
{
    OoppXmlOps ops;
    auto read = [&](int ty, const std::vector<std::string>& items) {
        return ops.convertProperty(prop("R", ty, items), api::SessionRef()).getValue();
    };
    EXPECT_TRUE(read(80, {"TRUE"}) == Value(true, Type::TYPE_BOOLEAN));
    EXPECT_TRUE(read(80, {"False"}) == Value(false, Type::TYPE_BOOLEAN));
    EXPECT_EQ("Invalid boolean encoding.", failure([&] { read(80, {"yes"}); }));
    EXPECT_TRUE(read(72, {"\\n"}) == Value(api::char16(10), Type::TYPE_CHAR16));
    EXPECT_TRUE(read(72, {"\\t"}) == Value(api::char16(9), Type::TYPE_CHAR16));
    EXPECT_TRUE(read(72, {"\\q"}) == Value(api::char16('q'), Type::TYPE_CHAR16));
    EXPECT_TRUE(read(72, {"\\U00e9"}) == Value(api::char16(0xe9), Type::TYPE_CHAR16));
    EXPECT_TRUE(read(72, {""}) == Value(api::char16(0), Type::TYPE_CHAR16));
    EXPECT_EQ("Invalid character format.", failure([&] { read(72, {"ab"}); }));
    EXPECT_TRUE(read(13, {"010"}) == Value(int32_t(8), Type::TYPE_SINT32));
    EXPECT_TRUE(read(13, {"0x10"}) == Value(int32_t(16), Type::TYPE_SINT32));
    EXPECT_TRUE(read(13, {""}) == Value(int32_t(0), Type::TYPE_SINT32));
    EXPECT_NE("no exception", failure([&] { read(13, {"12a"}); }));
    EXPECT_NE("no exception", failure([&] { read(6, {"256"}); }));
    EXPECT_TRUE(read(19, {"0.000000"}) == Value(0.0, Type::TYPE_REAL64));
    EXPECT_TRUE(read(19, {"1e-09"}) == Value(1e-9, Type::TYPE_REAL64));
    EXPECT_TRUE(read(15, {"0.1"}) == Value(0.1f, Type::TYPE_REAL32));
    EXPECT_TRUE(read(15, {"1.500000"}) == Value(1.5f, Type::TYPE_REAL32));
    EXPECT_TRUE(read(15, {"inf"}) == Value(HUGE_VALF, Type::TYPE_REAL32));
    EXPECT_TRUE(std::isnan(read(19, {"nan"}).getReal64()));
    EXPECT_TRUE(read(19, {""}) == Value(0.0, Type::TYPE_REAL64));
    EXPECT_NE("no exception", failure([&] { read(19, {"1.5x"}); }));
    EXPECT_TRUE(read(74, {"19691231235959.000000+000"}) == Value(api::DateTime(-1000000LL, false), Type::TYPE_DATETIME));
    EXPECT_TRUE(read(-63, {}) == Value(Type::TYPE_STRING_ARRAY));
    EXPECT_TRUE(read(-63, {}).isNull());
    EXPECT_TRUE(read(65, {"first", "second"}) == Value("first", Type::TYPE_STRING));
    // Two names alike, two types: one definition, each value its own type.
    api::Property a = ops.convertProperty(prop("SameName", 10, {"7"}), api::SessionRef());
    api::Property b = ops.convertProperty(prop("SameName", 65, {"x"}), api::SessionRef());
    EXPECT_EQ(&a.getDefinition(), &b.getDefinition());
    EXPECT_EQ(Type::TYPE_UINT16, a.getDefinition().getType());
    EXPECT_EQ(Type::TYPE_UINT16, a.getValue().getType());
    EXPECT_EQ(Type::TYPE_STRING, b.getValue().getType());
    EXPECT_EQ("SoftwareException: cannot convert value to InstanceRef, session not provided: ",
              failure([&] { read(75, {""}); }));
    EXPECT_EQ("SoftwareException: cannot convert value to InstanceRef, session not provided: ns:Disk.Id=1",
              failure([&] { read(75, {"ns:Disk.Id=1"}); }));
}

TEST(OoppValues, AgainstClassAndMethod)
{
    OoppXmlOps ops;
    api::SessionRef session = tirsatest::FixtureSession::standard();
    const HolderClass& h = holder();
    // Required arrays without val are empty, others null; scalars null.
    EXPECT_TRUE(ops.convertProperty(prop("Tags", -63, {}), h.cls, session).getValue() == array(Type::TYPE_STRING_ARRAY, {}));
    EXPECT_FALSE(ops.convertProperty(prop("Tags", -63, {}), h.cls, session).getValue().isNull());
    EXPECT_TRUE(ops.convertProperty(prop("Plain", -63, {}), h.cls, session).getValue().isNull());
    EXPECT_TRUE(ops.convertProperty(prop("Id", 65, {}), h.cls, session).getValue().isNull());
    // The type comes from ty, not from the definition.
    EXPECT_EQ(Type::TYPE_UINT8, ops.convertProperty(prop("Id", 6, {"3"}), h.cls, session).getValue().getType());
    // A name the class lacks stops the set; what came before stays.
    v1::sps_type sps("i");
    sps.prop().push_back(prop("Id", 65, {"a"}));
    sps.prop().push_back(prop("Nope", 65, {"b"}));
    sps.prop().push_back(prop("Plain", -63, {"c"}));
    api::PropertySet set;
    EXPECT_EQ("SoftwareException: no meta data found for property: Nope",
              failure([&] { ops.convertProperties(sps.prop(), set, h.cls, session); }));
    ASSERT_EQ(1u, set.size());
    EXPECT_TRUE(set.get("Id").getValue() == Value("a", Type::TYPE_STRING));
    // Parameters.
    EXPECT_TRUE(ops.convertParam(prop("List", -114, {}), h.run, session).getValue() == array(Type::TYPE_UINT32_ARRAY, {}));
    EXPECT_TRUE(ops.convertParam(prop("In", 14, {}), h.run, session).getValue().isNull());
    EXPECT_EQ("SoftwareException: no meta data found for parameter: Out",
              failure([&] { ops.convertParam(prop("Out", 14, {"1"}), h.run, session); }));
    api::ParameterSet params;
    params.add(api::Parameter(h.pIn, Value(uint32_t(5), Type::TYPE_UINT32)));
    params.add(api::Parameter(h.pList, array(Type::TYPE_UINT32_ARRAY, {Value(uint32_t(1), Type::TYPE_UINT32)})));
    OoppXmlOps::prop_sequence seq;
    ops.convertParams(params, seq);
    ASSERT_EQ(2u, seq.size());
    api::ParameterSet back;
    ops.convertParams(seq, back, h.run, session);
    ASSERT_EQ(2u, back.size());
    // References: by name, embedded, and empty.
    api::PropertySet keys;
    keys.insert(tirsatest::classes::disk().getProperty("Id")) = Value(uint32_t(4), Type::TYPE_UINT32);
    keys.insert(tirsatest::classes::disk().getProperty("System")) = Value("sys & <co>", Type::TYPE_STRING);
    keys.insert(tirsatest::classes::disk().getProperty("Label")) = Value("L\tx", Type::TYPE_STRING);
    api::InstanceRef disk = session->createInstance(tirsatest::classes::disk(), keys, api::PropertySet::EMPTY);
    const std::string name = api::InstanceName::encode(disk);
    v1::prop_type byName = ops.convertProperty(api::Property(h.ref, Value(disk, Type::TYPE_REFERENCE)));
    EXPECT_EQ(std::vector<std::string>{name}, vals(byName));
    api::Property named = ops.convertProperty(byName, h.cls, session);
    EXPECT_EQ(disk.get(), named.getValue().getReference().get());
    v1::prop_type empty = ops.convertProperty(api::Property(h.ref, Value(api::InstanceRef(), Type::TYPE_REFERENCE)));
    EXPECT_EQ(std::vector<std::string>{""}, vals(empty));
    EXPECT_FALSE(ops.convertProperty(empty, h.cls, session).getValue().getReference());
    v1::prop_type embedded = ops.convertProperty(api::Property(h.emb, Value(disk, Type::TYPE_REFERENCE)));
    ASSERT_EQ(1u, embedded.val().size());
    EXPECT_EQ(0u, embedded.val()[0].rfind("VTRS", 0)) << embedded.val()[0];
    api::Property rebuilt = ops.convertProperty(embedded, h.cls, session);
    ASSERT_TRUE(rebuilt.getValue().getReference());
    EXPECT_TRUE(rebuilt.getValue().getReference()->equals(*disk, api::Instance::COMPARE_ALL_PROPS));
    // A method's output reference by name is the instance the session
    // holds as an input, but only named as an output: a read of it may
    // change what it names (a job advances when it is read).
    OoppXmlOps::prop_sequence refs;
    refs.push_back(prop("Ref", static_cast<int>(Type::TYPE_REFERENCE), {name}));
    api::ParameterSet read;
    ops.convertParams(refs, read, h.run, session);
    EXPECT_EQ(disk.get(), read.find("Ref")->getValue().getReference().get());
    session->deleteInstance(name);
    EXPECT_NE("no exception", failure([&] { ops.convertParams(refs, read, h.run, session); }));
    api::ParameterSet outputs;
    ops.convertOutputParams(refs, outputs, h.run, session);
    ASSERT_EQ(1u, outputs.size());
    const api::InstanceRef output = outputs.find("Ref")->getValue().getReference();
    ASSERT_TRUE(output);
    EXPECT_EQ(name, api::InstanceName::encode(output));
    EXPECT_EQ(&tirsatest::classes::disk(), &output->getClass());
    // Without a class the name-only definition never embeds.
    EXPECT_EQ(std::vector<std::string>{name}, vals(ops.convertProperty("Anything", Value(disk, Type::TYPE_REFERENCE))));
    // A NULL element keeps its place, read against a class and method too.
    const Value tags = array(Type::TYPE_STRING_ARRAY, {Value(Type::TYPE_STRING), Value("b", Type::TYPE_STRING)});
    const v1::prop_type nullFirst = ops.convertProperty(api::Property(h.plain, tags));
    EXPECT_EQ((std::vector<std::string>{NIL, "b"}), vals(nullFirst));
    EXPECT_TRUE(ops.convertProperty(nullFirst, h.cls, session).getValue() == tags);
    const Value list = array(Type::TYPE_UINT32_ARRAY, {Value(uint32_t(1), Type::TYPE_UINT32), Value(Type::TYPE_UINT32)});
    EXPECT_TRUE(ops.convertParam(prop("List", -114, {"1", NIL}), h.run, session).getValue() == list);
    const api::Property embeddedRefs = ops.convertProperty(prop("Emb", -53, {NIL, vals(embedded)[0]}), h.cls, session);
    ASSERT_EQ(2u, embeddedRefs.getValue().getArray().size());
    EXPECT_TRUE(embeddedRefs.getValue().getArray()[0].isNull());
    EXPECT_TRUE(embeddedRefs.getValue().getArray()[1].getReference()->equals(*disk, api::Instance::COMPARE_ALL_PROPS));
    // A NULL item holds no text.
    EXPECT_EQ("SoftwareException: oopp-xml: a NULL item of property Plain holds text",
              failure([&] { ops.convertProperty(prop("Plain", -63, {"a", std::string(NIL) + "b"}), h.cls, session); }));
    EXPECT_EQ("SoftwareException: oopp-xml: a NULL item of property P holds text",
              failure([&] { ops.convertProperty(prop("P", 65, {std::string(NIL) + " "}), api::SessionRef()); }));
    EXPECT_TRUE(ops.convertProperty(prop("P", 65, {NIL}), api::SessionRef()).getValue().isNull());
}

TEST(OoppValues, ExceptionsBothWays)
{
    OoppXmlOps ops;
    api::Exception e(12, api::ErrorClass(3), api::ErrorFamily(6), 1, 7, "x");
    v1::exp_type x = ops.convertException(e);
    EXPECT_EQ(12, x.reason());
    EXPECT_EQ(3, x.classification());
    EXPECT_EQ(6, x.family());
    EXPECT_EQ(1, x.flags());
    EXPECT_EQ(7, x.location());
    EXPECT_EQ("x", x.detail());
    EXPECT_TRUE(x.ins().empty());
    api::Exception back = ops.convertException(x);
    EXPECT_EQ(12u, back.reason());
    EXPECT_EQ(api::ErrorClass(3), back.classification());
    EXPECT_EQ(api::ErrorFamily(6), back.family());
    EXPECT_EQ(1, back.flags());
    EXPECT_EQ(7u, back.location());
    EXPECT_STREQ("x", back.detail());
    // A derived exception's own detail, and flags of all sixteen bits.
    oopp::SoftwareException s("boom");
    EXPECT_EQ("SoftwareException: boom", ops.convertException(s).detail());
    EXPECT_EQ(4, ops.convertException(s).classification());
    v1::exp_type wide(0, 1, 1, 0x18001, 0, "w");
    EXPECT_EQ(0x8001, ops.convertException(wide).flags());
}

TEST(OoppDocuments, ReadFailuresAndLayout)
{
    OoppXmlOps ops;
    std::unique_ptr<v1::oopp_type> root;
    const std::string prefix = "SoftwareException: internal error: oopp-xml de-serialization failed unexpectedly: ";
    EXPECT_EQ(prefix + "instance document parsing failed", failure([&] { ops.deserialize("not xml", root); }));
    EXPECT_EQ(prefix + "instance document parsing failed", failure([&] { ops.deserialize("", root); }));
    EXPECT_EQ(prefix + "expected attribute not encountered", failure([&] { ops.deserialize(doc("<req/>"), root); }));
    EXPECT_EQ(prefix + "unexpected element encountered", failure([&] { ops.deserialize("<oopp/>", root); }));
    EXPECT_FALSE(root);
    // One line, no declaration, default namespace.
    v1::oopp_type d;
    d.rsp(v1::rsp_type(1, 2));
    std::string text;
    ops.serialize(d, text);
    EXPECT_EQ(doc("<rsp id=\"1\" req=\"2\"/>"), text);
    // The layout was chosen at the first write; TRACE now changes nothing.
    com::vantor::pelk::bexl::log::Control& control = com::vantor::pelk::bexl::log::com_vantor_pelk_bexl_log_control;
    const com::vantor::pelk::bexl::log::Severity was = control.getSeverity();
    control.setSeverity(com::vantor::pelk::bexl::log::Severity_TRACE);
    std::string later;
    ops.serialize(d, later);
    control.setSeverity(was);
    EXPECT_EQ(text, later);
}

// Text the wire cannot carry is refused before anything is written.
TEST(OoppDocuments, ControlCharactersRefused)
{
    OoppXmlOps ops;
    struct Row {
        std::function<void(v1::oopp_type&)> fill;
        std::string error;
    };
    const std::string pre = "SoftwareException: oopp-xml cannot carry control character ";
    const std::vector<Row> rows = {
        {[](v1::oopp_type& d) {
             v1::req_type r(1);
             v1::sps_type s("i");
             s.prop().push_back(prop("Label", 65, {std::string("a\x01" "b")}));
             r.sps(s);
             d.req(r);
         },
         pre + "U+0001 in property Label"},
        {[](v1::oopp_type& d) {
             v1::rsp_type r(1, 2);
             r.ins().push_back(v1::ins_type(std::string("x\x04")));
             d.rsp(r);
         },
         pre + "U+0004 in element ins"},
        {[](v1::oopp_type& d) {
             v1::rsp_type r(1, 2);
             r.exp(v1::exp_type(0, 0, 0, 0, 0, std::string("\x1f")));
             d.rsp(r);
         },
         pre + "U+001F in attribute detail of element exp"},
        {[](v1::oopp_type& d) { d.req(v1::req_type(1)); d.req()->tgt(std::string("\x7f\x00", 2)); },
         pre + "U+0000 in attribute tgt of element req"},
        {[](v1::oopp_type& d) { v1::rsp_type r(1, 2); r.exp(v1::exp_type(0, 0, 0, 0, 0, std::string("a\0b", 3))); d.rsp(r); },
         pre + "U+0000 in attribute detail of element exp"},
        {[](v1::oopp_type& d) { v1::req_type r(1); v1::ci_type c("n:C"); c.cn().push_back(prop("K", 65, {std::string("\0", 1)})); r.ci(c); d.req(r); },
         pre + "U+0000 in property K"},
        {[](v1::oopp_type& d) { d.req(v1::req_type(1)); d.req()->tgt(std::string("\xff\xfe")); },
         "SoftwareException: oopp-xml cannot carry text that is not valid UTF-8"},
        {[](v1::oopp_type& d) {
             v1::rsp_type r(1, 2);
             r.im_ret(v1::im_ret_type(prop("Ret", 8, {"1", std::string("\x0b")})));
             d.rsp(r);
         },
         pre + "U+000B in property Ret"},
        {[](v1::oopp_type& d) { v1::rsp_type r(1, 2); r.ns().push_back("\x1b"); d.rsp(r); }, pre + "U+001B in element ns"},
        {[](v1::oopp_type& d) {
             v1::rsp_type r(1, 2);
             v1::ins_type i("x");
             i.cl(std::string("a\x02"));
             r.ins().push_back(i);
             d.rsp(r);
         },
         pre + "U+0002 in attribute cl of element ins"},
        // A reply's text is checked whole: the UTF-8 fault comes first
        // wherever the control lies.
        {[](v1::oopp_type& d) {
             v1::rsp_type r(1, 2);
             r.ins().push_back(v1::ins_type(std::string("\x01")));
             r.ins().push_back(v1::ins_type(std::string("\xff")));
             d.rsp(r);
         },
         "SoftwareException: oopp-xml cannot carry text that is not valid UTF-8"},
        // Not UTF-8 in a reply: a bad continuation, an overlong form, a
        // surrogate, past U+10FFFF, cut short.
        {[](v1::oopp_type& d) { v1::rsp_type r(1, 2); r.ins().push_back(v1::ins_type(std::string("\xc3\x28"))); d.rsp(r); },
         "SoftwareException: oopp-xml cannot carry text that is not valid UTF-8"},
        {[](v1::oopp_type& d) { v1::rsp_type r(1, 2); r.ins().push_back(v1::ins_type(std::string("\xc0\x80"))); d.rsp(r); },
         "SoftwareException: oopp-xml cannot carry text that is not valid UTF-8"},
        {[](v1::oopp_type& d) { v1::rsp_type r(1, 2); r.ns().push_back(std::string("\xed\xa0\x80")); d.rsp(r); },
         "SoftwareException: oopp-xml cannot carry text that is not valid UTF-8"},
        {[](v1::oopp_type& d) { v1::rsp_type r(1, 2); r.cls().push_back(std::string("\xf4\x90\x80\x80")); d.rsp(r); },
         "SoftwareException: oopp-xml cannot carry text that is not valid UTF-8"},
        {[](v1::oopp_type& d) { v1::rsp_type r(1, 2); r.exp(v1::exp_type(0, 0, 0, 0, 0, std::string("a\xe2\x82"))); d.rsp(r); },
         "SoftwareException: oopp-xml cannot carry text that is not valid UTF-8"},
    };
    for (const Row& r : rows) {
        v1::oopp_type d;
        r.fill(d);
        std::string out = "untouched";
        EXPECT_EQ(r.error, failure([&] { ops.serialize(d, out); }));
        EXPECT_EQ("untouched", out);
    }
}

// The cache of name-only definitions stops growing at its bound; what it
// made stays usable. Alone in its suite: it fills the process's cache.
TEST(OoppPropertyDefsBound, TooManyNames)
{
    OoppXmlOps ops;
    const Value v(uint8_t(1), Type::TYPE_UINT8);
    api::Property first = ops.convertProperty(prop("name0", 6, {"1"}), api::SessionRef());
    std::string error;
    size_t made = 1;
    for (; made <= OoppXmlOps::MAX_PROPERTY_DEFS; ++made) {
        error = failure([&] { ops.convertProperty("name" + std::to_string(made), v); });
        if (error != "no exception")
            break;
    }
    EXPECT_EQ("SoftwareException: too many distinct property names", error);
    EXPECT_LE(made, OoppXmlOps::MAX_PROPERTY_DEFS);
    EXPECT_EQ("no exception", failure([&] { ops.convertProperty("name0", v); }));
    EXPECT_EQ("name0", first.getDefinition().getName());
    EXPECT_EQ("SoftwareException: too many distinct property names",
              failure([&] { ops.convertProperty(prop("another", 6, {"1"}), api::SessionRef()); }));
}

}  // namespace
