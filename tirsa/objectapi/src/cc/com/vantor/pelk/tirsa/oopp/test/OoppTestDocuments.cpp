#include "OoppTestDocuments.h"

#include <cstdint>

#include "com/vantor/pelk/tirsa/api/DateTime.h"

namespace oopptest {

using api::Type;
using api::Value;

const std::vector<std::string>& awkwardTexts()
{
    static const std::vector<std::string> texts = {
        "a\tb", "a\nb", "a\rb", "a\r\nb", "  both ends  ", "&<>\"'", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xf0\x90\x8d\x88",
        "\r\n\t mixed \xf0\x9f\x98\x80 &amp; ]]> \r", "",
    };
    return texts;
}

namespace {

Value array(Type::TypeE type, std::vector<Value> items)
{
    Value v(type);
    v.getArray() = std::move(items);
    return v;
}

}  // namespace

const std::vector<std::pair<std::string, Value>>& testValues()
{
    static const std::vector<std::pair<std::string, Value>> values = [] {
        const api::DateTime stamp(1797683696123456LL, false);
        const api::DateTime interval(93784000005LL, true);
        std::vector<std::pair<std::string, Value>> v = {
            {"Boolean", Value(true, Type::TYPE_BOOLEAN)},
            {"Sint8", Value(int8_t(-128), Type::TYPE_SINT8)},
            {"Uint8", Value(uint8_t(255), Type::TYPE_UINT8)},
            {"Sint16", Value(int16_t(-32768), Type::TYPE_SINT16)},
            {"Uint16", Value(uint16_t(65535), Type::TYPE_UINT16)},
            {"Sint32", Value(int32_t(INT32_MIN), Type::TYPE_SINT32)},
            {"Uint32", Value(uint32_t(UINT32_MAX), Type::TYPE_UINT32)},
            {"Real32", Value(-1.5f, Type::TYPE_REAL32)},
            {"Sint64Low", Value(Value::sint64(INT64_MIN), Type::TYPE_SINT64)},
            {"Sint64High", Value(Value::sint64(INT64_MAX), Type::TYPE_SINT64)},
            {"Uint64Low", Value(Value::uint64(0), Type::TYPE_UINT64)},
            {"Uint64High", Value(Value::uint64(UINT64_MAX), Type::TYPE_UINT64)},
            {"Real64", Value(0.1, Type::TYPE_REAL64)},
            {"Char16", Value(api::char16(10), Type::TYPE_CHAR16)},
            {"Char16Euro", Value(api::char16(0x20ac), Type::TYPE_CHAR16)},
            {"DateTime", Value(stamp, Type::TYPE_DATETIME)},
            {"Interval", Value(interval, Type::TYPE_DATETIME)},
            {"NullString", Value(Type::TYPE_STRING)},
            {"NullArray", Value(Type::TYPE_UINT32_ARRAY)},
            {"BooleanArray", array(Type::TYPE_BOOLEAN_ARRAY, {Value(false, Type::TYPE_BOOLEAN), Value(true, Type::TYPE_BOOLEAN)})},
            {"Sint8Array", array(Type::TYPE_SINT8_ARRAY, {Value(int8_t(127), Type::TYPE_SINT8)})},
            {"Uint8Array", array(Type::TYPE_UINT8_ARRAY, {Value(uint8_t(0), Type::TYPE_UINT8)})},
            {"Sint16Array", array(Type::TYPE_SINT16_ARRAY, {Value(int16_t(-1), Type::TYPE_SINT16)})},
            {"Uint16Array", array(Type::TYPE_UINT16_ARRAY, {Value(uint16_t(80), Type::TYPE_UINT16)})},
            {"Sint32Array", array(Type::TYPE_SINT32_ARRAY, {Value(int32_t(INT32_MAX), Type::TYPE_SINT32)})},
            {"Uint32Array", array(Type::TYPE_UINT32_ARRAY, {Value(uint32_t(0), Type::TYPE_UINT32)})},
            {"Real32Array", array(Type::TYPE_REAL32_ARRAY, {Value(0.25f, Type::TYPE_REAL32)})},
            {"Sint64Array", array(Type::TYPE_SINT64_ARRAY, {Value(Value::sint64(INT64_MIN), Type::TYPE_SINT64), Value(Value::sint64(INT64_MAX), Type::TYPE_SINT64)})},
            {"Uint64Array", array(Type::TYPE_UINT64_ARRAY, {Value(Value::uint64(UINT64_MAX), Type::TYPE_UINT64)})},
            {"Real64Array", array(Type::TYPE_REAL64_ARRAY, {Value(2.5, Type::TYPE_REAL64)})},
            {"Char16Array", array(Type::TYPE_CHAR16_ARRAY, {Value(api::char16('\\'), Type::TYPE_CHAR16), Value(api::char16(9), Type::TYPE_CHAR16)})},
            {"DateTimeArray", array(Type::TYPE_DATETIME_ARRAY, {Value(stamp, Type::TYPE_DATETIME), Value(interval, Type::TYPE_DATETIME)})},
            {"EmptyStringArray", array(Type::TYPE_STRING_ARRAY, {})},
            {"NullsInStringArray", array(Type::TYPE_STRING_ARRAY, {Value(Type::TYPE_STRING), Value("", Type::TYPE_STRING), Value(Type::TYPE_STRING)})},
            {"NullInUint16Array", array(Type::TYPE_UINT16_ARRAY, {Value(uint16_t(2), Type::TYPE_UINT16), Value(Type::TYPE_UINT16)})},
        };
        std::vector<Value> strings;
        int n = 0;
        for (const std::string& t : awkwardTexts()) {
            v.emplace_back("String" + std::to_string(n++), Value(t, Type::TYPE_STRING));
            strings.emplace_back(t, Type::TYPE_STRING);
        }
        v.emplace_back("StringArray", array(Type::TYPE_STRING_ARRAY, strings));
        return v;
    }();
    return values;
}

std::vector<std::unique_ptr<v1::oopp_type>> testDocuments(const com::vantor::pelk::tirsa::oopp::req::OoppXmlOps& ops)
{
    std::vector<std::unique_ptr<v1::oopp_type>> docs;
    auto request = [&](long long id) -> v1::req_type& {
        docs.emplace_back(new v1::oopp_type);
        docs.back()->ver("1.0");
        docs.back()->tirsaver("4.0");
        docs.back()->req(v1::req_type(id));
        docs.back()->req()->tgt("provider:" + std::to_string(id));
        return docs.back()->req().get();
    };
    auto response = [&](long long id) -> v1::rsp_type& {
        docs.emplace_back(new v1::oopp_type);
        docs.back()->rsp(v1::rsp_type(id, id + 1000));
        return docs.back()->rsp().get();
    };
    const std::vector<std::string>& texts = awkwardTexts();
    long long id = 1;

    // The values, through the conversion, in a set-properties request.
    {
        v1::sps_type sps("ns:Disk.Id=1");
        for (const auto& v : testValues())
            sps.prop().push_back(ops.convertProperty(v.first, v.second));
        request(id++).sps(sps);
    }
    // The awkward texts as values, instance texts and attributes.
    for (const std::string& t : texts) {
        v1::rsp_type& r = response(id++);
        r.ins().push_back(v1::ins_type(t));
        r.ins().back().cl(t);
        r.exp(v1::exp_type(1, 2, 3, 4, 5, t));
        v1::req_type& q = request(id++);
        v1::im_type im(t, t);
        v1::prop_type p(t, 65);
        p.val().push_back(t);
        im.prop().push_back(p);
        q.im(im);
        q.tgt(t);
    }
    // One of every other kind.
    request(id++).gi(v1::gi_type("ns:Disk.Id=2"));
    {
        v1::gis_type gis("ns:Disk");
        gis.cn().push_back(ops.convertProperty("AssurePopulated", Value(true, Type::TYPE_BOOLEAN)));
        request(id++).gis(gis);
    }
    request(id++).gcs(v1::gcs_type("ns:Disk"));
    request(id++).ga(v1::ga_type("ns:Disk.Id=3", "Link", "ns", "Disk", "ns", "Antecedent", "Dependent"));
    request(id++).gr(v1::gr_type("ns:Disk.Id=3", "Link", "ns", "Disk", "ns", "Antecedent"));
    {
        v1::ci_type ci("ns:Disk");
        ci.prop().push_back(ops.convertProperty("Id", Value(uint32_t(9), Type::TYPE_UINT32)));
        ci.cn().push_back(ops.convertProperty("Depth", Value(uint8_t(2), Type::TYPE_UINT8)));
        request(id++).ci(ci);
    }
    request(id++).di(v1::di_type("ns:Disk.Id=4"));
    request(id++).sp(v1::sp_type(ops.convertProperty("Label", Value("x", Type::TYPE_STRING)), "ns:Disk.Id=5"));
    {
        v1::cci_type cci;
        cci.ins(v1::ins_type("VTRSabc"));
        cci.pers(true);
        cci.sess(3);
        request(id++).cci(cci);
        request(id++).cci(v1::cci_type());
    }
    request(id++).dci(v1::dci_type("ns:Disk.Id=6"));
    {
        v1::si_type si;
        si.ins().push_back(v1::ins_type("VTRS1"));
        si.ins().push_back(v1::ins_type("VTRS2"));
        request(id++).si(si);
    }
    request(id++).rp(v1::rp_type("provider-1", "40123"));
    request(id++).sd(v1::sd_type());
    request(id++).gc(v1::gc_type("g"));
    request(id++).gcc(v1::gcc_type("g", "n"));
    {
        v1::req_type& q = request(id++);
        q.gi(v1::gi_type("ns:Disk.Id=7"));
        v1::trns_type trns;
        trns.id("tx-1");
        trns.prop().push_back(ops.convertProperty("Operation", Value("GetInstance", Type::TYPE_STRING)));
        q.trns(trns);
    }
    {
        v1::rsp_type& r = response(id++);
        r.last(false);
        r.ns().push_back("a");
        r.cls().push_back("b");
        r.ins().push_back(v1::ins_type("VTRS3"));
    }
    {
        v1::rsp_type& r = response(id++);
        v1::im_ret_type ret(ops.convertProperty("InvokeMethodReturnValue", Value(uint32_t(0), Type::TYPE_UINT32)));
        ret.prop().push_back(ops.convertProperty("Out", Value("o", Type::TYPE_STRING)));
        r.im_ret(ret);
    }
    {
        v1::rsp_type& r = response(id++);
        v1::dci_ret_type d;
        d.deleted(false);
        r.dci_ret(d);
    }
    {
        v1::rsp_type& r = response(id++);
        v1::si_ret_type dropped;
        dropped.drop().push_back("VANTOR:1");
        dropped.drop().push_back("VANTOR:2");
        dropped.why("could not be converted");
        r.si_ret(dropped);
    }
    {
        v1::rsp_type& r = response(id++);
        r.fail(true);
        r.exp(ops.convertException(api::Exception(12, api::ErrorClass(3), api::ErrorFamily(6), 1, 7, "x")));
    }
    return docs;
}

std::unique_ptr<v1::oopp_type> largeDocument(std::size_t bytes)
{
    std::unique_ptr<v1::oopp_type> d(new v1::oopp_type);
    d->rsp(v1::rsp_type(1, 2));
    const std::string chunk(1000, 'x');
    for (std::size_t n = 0; n < bytes; n += chunk.size() + 11)
        d->rsp()->ins().push_back(v1::ins_type(chunk));
    return d;
}

}  // namespace oopptest
