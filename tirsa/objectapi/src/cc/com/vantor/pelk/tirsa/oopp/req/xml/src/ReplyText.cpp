#include "com/vantor/pelk/tirsa/oopp/req/xml/ReplyText.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "CI_XmlScan.h"
#include "com/vantor/pelk/tirsa/oopp/SoftwareException.h"

namespace com::vantor::pelk::tirsa::oopp::xml {

namespace {

// What a byte asks of the writer: 0 copy it, 1 write its reference, 2 a
// control the wire cannot carry, 3 the lead of a multi-byte character.
struct Classes {
    uint8_t text[256];
    uint8_t attr[256];
    Classes()
    {
        for (int c = 0; c < 256; ++c) {
            const uint8_t k = c < 0x20 ? 2 : c >= 0x80 ? 3 : 0;
            text[c] = attr[c] = k;
        }
        for (unsigned char c : {'\t', '\n'})
            text[c] = 0;
        for (unsigned char c : {'\r', '&', '<', '>'})
            text[c] = 1;
        for (unsigned char c : {'\t', '\n', '\r', '&', '<', '"'})
            attr[c] = 1;
    }
};

const Classes CLASSES;

// The first byte from p on that the reader does not take as it stands in
// an ins: all but printable ASCII, and markup. An ins is most of a reply.
// Plain bytes are plain text for the writer too.
const char* plainRun(const char* p, const char* end)
{
    return CI_XmlScan::next<CI_XmlScan::DEL | CI_XmlScan::HIGH>(p, end);
}

// The length of the well-formed UTF-8 character at p, or 0.
std::size_t utf8Length(const unsigned char* p, const unsigned char* end)
{
    const unsigned char c = p[0];
    std::size_t n;
    uint32_t u;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        u = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        u = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        u = c & 0x07u;
    } else {
        return 0;
    }
    if (static_cast<std::size_t>(end - p) < n)
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        u = u << 6 | (p[i] & 0x3Fu);
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((n == 3 && u < 0x800) || (n == 4 && (u < 0x10000 || u > 0x10FFFF)) || (u >= 0xD800 && u <= 0xDFFF))
        return 0;
    return n;
}

// Where a text lies, for a refusal: an attribute of an element, the val of
// a property, or the content of an element.
struct Place {
    const char* attribute;
    const char* element;
    const std::string* property;

    std::string describe() const
    {
        if (attribute != nullptr)
            return std::string("attribute ") + attribute + " of element " + element;
        if (property != nullptr)
            return "property " + *property;
        return std::string("element ") + element;
    }
};

class Writer {
public:
    explicit Writer(std::string& o) : out(o) {}

    void document(const v1::oopp_type& root)
    {
        out += "<oopp xmlns=\"" OOPP_XML_NAMESPACE "\"";
        if (root.tirsaver().present())
            attribute("tirsaver", root.tirsaver().get(), "oopp");
        if (root.ver().present())
            attribute("ver", root.ver().get(), "oopp");
        if (!root.rsp().present()) {
            out += "/>";
            return;
        }
        out += '>';
        reply(root.rsp().get());
        out += "</oopp>";
        if (!refusal.empty())
            throw SoftwareException(refusal);
    }

    // The start of the reply's root, as document() writes it for a root
    // without ver and tirsaver.
    void replyStart()
    {
        out += "<oopp xmlns=\"" OOPP_XML_NAMESPACE "\">";
    }

    // A reply of ins elements already written: its start tag as reply()
    // writes it for one without fail, then the elements, then the ends.
    void instancesReply(int64_t id, int64_t req, bool last, const std::string* const* elements,
                        std::size_t count)
    {
        replyStart();
        out += "<rsp";
        number("id", id);
        if (last != v1::rsp_type::last_default_value())
            flag("last", last);
        number("req", req);
        if (count == 0) {
            out += "/></oopp>";
            return;
        }
        out += '>';
        for (std::size_t i = 0; i < count; ++i)
            out += *elements[i];
        out += "</rsp></oopp>";
    }

private:
    void reply(const v1::rsp_type& rsp)
    {
        out += "<rsp";
        if (rsp.fail() != v1::rsp_type::fail_default_value())
            flag("fail", rsp.fail());
        number("id", rsp.id());
        if (rsp.last() != v1::rsp_type::last_default_value())
            flag("last", rsp.last());
        number("req", rsp.req());
        const bool empty = rsp.ns().empty() && rsp.cls().empty() && rsp.ins().empty() && !rsp.im_ret() &&
                           !rsp.dci_ret() && !rsp.si_ret() && !rsp.exp();
        if (empty) {
            out += "/>";
            return;
        }
        out += '>';
        for (const std::string& n : rsp.ns())
            textElement("ns", n, Place{nullptr, "ns", nullptr});
        for (const std::string& c : rsp.cls())
            textElement("cls", c, Place{nullptr, "cls", nullptr});
        for (const v1::ins_type& i : rsp.ins())
            instance(i);
        if (rsp.im_ret()) {
            out += "<im_ret>";
            for (const v1::prop_type& p : rsp.im_ret()->prop())
                property("prop", p);
            property("ret", rsp.im_ret()->ret());
            out += "</im_ret>";
        }
        if (rsp.dci_ret()) {
            out += "<dci_ret";
            if (rsp.dci_ret()->deleted() != v1::dci_ret_type::deleted_default_value())
                flag("deleted", rsp.dci_ret()->deleted());
            out += "/>";
        }
        if (rsp.si_ret())
            dropped(rsp.si_ret().get());
        if (rsp.exp())
            exception(rsp.exp().get());
        out += "</rsp>";
    }

public:
    void instance(const v1::ins_type& ins) { instance(ins, ins.cl() ? &ins.cl().get() : nullptr); }

    // The refusal of a control the text holds, empty for none.
    const std::string& refused() const { return refusal; }

    void instance(const std::string& body, const std::string* cl)
    {
        out += "<ins";
        if (cl != nullptr)
            attribute("cl", *cl, "ins");
        if (body.empty()) {
            out += "/>";
            return;
        }
        out += '>';
        escape(body, CLASSES.text, Place{nullptr, "ins", nullptr});
        out += "</ins>";
    }

private:

    void property(const char* name, const v1::prop_type& prop)
    {
        out += '<';
        out += name;
        attribute("id", prop.id(), name);
        number("ty", static_cast<int>(prop.ty()));
        if (prop.val().empty()) {
            out += "/>";
            return;
        }
        out += '>';
        for (const v1::val_type& v : prop.val()) {
            out += "<val";
            if (v.nil() != v1::val_type::nil_default_value())
                flag("nil", v.nil());
            closeText("val", v, Place{nullptr, "val", &prop.id()});
        }
        out += "</";
        out += name;
        out += '>';
    }

    void dropped(const v1::si_ret_type& ret)
    {
        out += "<si_ret";
        if (ret.why())
            attribute("why", ret.why().get(), "si_ret");
        if (ret.drop().empty()) {
            out += "/>";
            return;
        }
        out += '>';
        for (const std::string& d : ret.drop())
            textElement("drop", d, Place{nullptr, "drop", nullptr});
        out += "</si_ret>";
    }

    void exception(const v1::exp_type& e)
    {
        out += "<exp";
        number("classification", e.classification());
        attribute("detail", e.detail(), "exp");
        number("family", e.family());
        number("flags", e.flags());
        number("location", e.location());
        number("reason", e.reason());
        if (e.ins().empty()) {
            out += "/>";
            return;
        }
        out += '>';
        for (const v1::ins_type& i : e.ins())
            instance(i);
        out += "</exp>";
    }

    void textElement(const char* name, const std::string& value, const Place& place)
    {
        out += '<';
        out += name;
        closeText(name, value, place);
    }

    // The rest of an element whose start tag is written up to its
    // attributes: closed in that tag when it holds no text.
    void closeText(const char* name, const std::string& value, const Place& place)
    {
        if (value.empty()) {
            out += "/>";
            return;
        }
        out += '>';
        escape(value, CLASSES.text, place);
        out += "</";
        out += name;
        out += '>';
    }

    void attribute(const char* name, const std::string& value, const char* element)
    {
        out += ' ';
        out += name;
        out += "=\"";
        escape(value, CLASSES.attr, Place{name, element, nullptr});
        out += '"';
    }

    template <class N>
    void number(const char* name, N value)
    {
        char digits[24];
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
        out += ' ';
        out += name;
        out += "=\"";
        out.append(digits, r.ptr);
        out += '"';
    }

    void flag(const char* name, bool value)
    {
        out += ' ';
        out += name;
        out += value ? "=\"true\"" : "=\"false\"";
    }

    // Copies the clean runs whole; references for the markup characters
    // and for CR (and, in attributes, TAB and LF, which a reader would turn
    // into blanks).
    void escape(const std::string& s, const uint8_t* classes, const Place& place)
    {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
        const unsigned char* const end = p + s.size();
        const bool text = classes == CLASSES.text;
        while (p < end) {
            const unsigned char* run = p;
            for (;;) {
                if (text)
                    p = reinterpret_cast<const unsigned char*>(plainRun(
                        reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(end)));
                if (p == end || classes[*p] != 0)
                    break;
                ++p;
            }
            out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
            if (p == end)
                return;
            switch (classes[*p]) {
            case 1:
                reference(*p);
                ++p;
                break;
            case 2:
                if (refusal.empty())
                    refuseControl(*p, place);
                ++p;
                break;
            default: {
                const std::size_t n = utf8Length(p, end);
                if (n == 0)
                    throw SoftwareException("oopp-xml cannot carry text that is not valid UTF-8");
                out.append(reinterpret_cast<const char*>(p), n);
                p += n;
                break;
            }
            }
        }
    }

    void reference(unsigned char c)
    {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\t':
            out += "&#x9;";
            break;
        case '\n':
            out += "&#xA;";
            break;
        default:
            out += "&#xD;";
            break;
        }
    }

    // The first control found is the one refused, once the whole text has
    // been seen to be UTF-8.
    void refuseControl(unsigned char c, const Place& place)
    {
        static const char hex[] = "0123456789ABCDEF";
        refusal = "oopp-xml cannot carry control character U+00";
        refusal += hex[(c >> 4) & 0xf];
        refusal += hex[c & 0xf];
        refusal += " in " + place.describe();
    }

    std::string& out;
    std::string refusal;
};

// What a reply in the writer's form holds, as views into its text.
struct ReplyShape {
    bool has_ver = false;
    bool has_tirsaver = false;
    std::string_view ver;
    std::string_view tirsaver;
    int64_t id = 0;
    int64_t req = 0;
    bool has_fail = false;
    bool fail = false;
    bool has_last = false;
    bool last = false;
    std::vector<InstanceText>* ins = nullptr;
};

// A cursor over a reply in the form the writer gives.
class Reader {
public:
    explicit Reader(const std::string& text) : p(text.data()), end(text.data() + text.size()) {}

    // The reply's parts into shape (its ins appended to *shape.ins); false
    // for a text of any other form.
    bool document(ReplyShape& shape)
    {
        if (!literal("<oopp"))
            return false;
        bool xmlns = false;
        bool closed = false;
        std::string_view name, value;
        for (;;) {
            const int got = attribute(name, value);
            if (got == END_EMPTY || got == FAILED)
                return false;  // a root without a reply is not this form
            if (got == END)
                break;
            if (name == "xmlns" && !xmlns && value == OOPP_XML_NAMESPACE) {
                xmlns = true;
            } else if (name == "ver" && !shape.has_ver) {
                shape.has_ver = true;
                shape.ver = value;
            } else if (name == "tirsaver" && !shape.has_tirsaver) {
                shape.has_tirsaver = true;
                shape.tirsaver = value;
            } else {
                return false;
            }
        }
        if (!xmlns || !literal("<rsp"))
            return false;
        bool id = false, req = false;
        for (;;) {
            const int got = attribute(name, value);
            if (got == FAILED)
                return false;
            if (got == END_EMPTY) {
                closed = true;
                break;
            }
            if (got == END)
                break;
            if (name == "id" && !id && number(value, shape.id)) {
                id = true;
            } else if (name == "req" && !req && number(value, shape.req)) {
                req = true;
            } else if (name == "fail" && !shape.has_fail && boolean(value, shape.fail)) {
                shape.has_fail = true;
            } else if (name == "last" && !shape.has_last && boolean(value, shape.last)) {
                shape.has_last = true;
            } else {
                return false;
            }
        }
        if (!id || !req)
            return false;
        while (!closed && literal("<ins")) {
            InstanceText ins;
            bool empty = false;
            for (;;) {
                const int got = attribute(name, value);
                if (got == FAILED)
                    return false;
                if (got == END_EMPTY) {
                    empty = true;
                    break;
                }
                if (got == END)
                    break;
                if (name != "cl" || ins.has_class)
                    return false;
                ins.has_class = true;
                ins.cl = value;
            }
            if (!empty) {
                const char* start = p;
                p = plainRun(p, end);
                ins.text = std::string_view(start, static_cast<std::size_t>(p - start));
                if (!literal("</ins>"))
                    return false;
            }
            shape.ins->push_back(ins);
        }
        if (!closed && !literal("</rsp>"))
            return false;
        return literal("</oopp>") && p == end;
    }

private:
    enum { FAILED, ATTRIBUTE, END, END_EMPTY };

    bool literal(const char* s)
    {
        const std::size_t n = std::strlen(s);
        if (static_cast<std::size_t>(end - p) < n || std::memcmp(p, s, n) != 0)
            return false;
        p += n;
        return true;
    }

    // The next attribute of a start tag (one blank, a lower-case name, a
    // quoted value of plain characters), or the tag's end.
    int attribute(std::string_view& name, std::string_view& value)
    {
        if (literal(">"))
            return END;
        if (literal("/>"))
            return END_EMPTY;
        if (!literal(" "))
            return FAILED;
        const char* start = p;
        while (p < end && *p >= 'a' && *p <= 'z')
            ++p;
        if (p == start || p + 2 > end || *p != '=' || (p[1] != '"' && p[1] != '\''))
            return FAILED;
        name = std::string_view(start, static_cast<std::size_t>(p - start));
        const char quote = p[1];
        p += 2;
        start = p;
        while (p < end && *p >= 0x20 && *p < 0x7f && *p != quote && *p != '<' && *p != '&')
            ++p;
        if (p == end || *p != quote)
            return FAILED;
        value = std::string_view(start, static_cast<std::size_t>(p - start));
        ++p;
        return ATTRIBUTE;
    }

    // A long as the writer gives it: no sign but minus, no leading zero,
    // few enough digits never to overflow.
    static bool number(std::string_view s, int64_t& n)
    {
        const std::size_t sign = !s.empty() && s[0] == '-' ? 1 : 0;
        const std::size_t digits = s.size() - sign;
        if (digits == 0 || digits > 18)
            return false;
        if (s[sign] == '0' && (digits != 1 || sign != 0))
            return false;
        const std::from_chars_result r = std::from_chars(s.data(), s.data() + s.size(), n);
        return r.ec == std::errc() && r.ptr == s.data() + s.size();
    }

    static bool boolean(std::string_view s, bool& b)
    {
        if (s == "true")
            b = true;
        else if (s == "false")
            b = false;
        else
            return false;
        return true;
    }

    const char* p;
    const char* const end;
};

}  // namespace

void writeReply(const v1::oopp_type& root, std::string& out)
{
    Writer(out).document(root);
}

bool writeInstance(const std::string& text, const std::string* cl, std::string& out)
{
    if (text.find('\0') != std::string::npos || (cl != nullptr && cl->find('\0') != std::string::npos))
        return false;
    const std::size_t from = out.size();
    Writer writer(out);
    try {
        writer.instance(text, cl);
    } catch (const SoftwareException&) {
        out.resize(from);
        return false;
    }
    if (!writer.refused().empty()) {
        out.resize(from);
        return false;
    }
    return true;
}

void writeInstancesReply(int64_t id, int64_t req, bool last, const std::string* const* elements,
                         std::size_t count, std::string& out)
{
    Writer(out).instancesReply(id, req, last, elements, count);
}

bool readReply(const std::string& text, std::unique_ptr<v1::oopp_type>& root)
{
    std::vector<InstanceText> ins;
    ReplyShape shape;
    shape.ins = &ins;
    if (!Reader(text).document(shape))
        return false;
    std::unique_ptr<v1::oopp_type> made(new v1::oopp_type);
    if (shape.has_ver)
        made->ver(std::string(shape.ver));
    if (shape.has_tirsaver)
        made->tirsaver(std::string(shape.tirsaver));
    std::unique_ptr<v1::rsp_type> rsp(new v1::rsp_type(shape.id, shape.req));
    if (shape.has_fail)
        rsp->fail(shape.fail);
    if (shape.has_last)
        rsp->last(shape.last);
    for (const InstanceText& i : ins) {
        std::unique_ptr<v1::ins_type> element(new v1::ins_type(std::string(i.text)));
        if (i.has_class)
            element->cl(std::string(i.cl));
        rsp->ins().push_back(std::move(element));
    }
    made->rsp(std::move(rsp));
    root = std::move(made);
    return true;
}

bool readInstances(const std::string& text, bool& last, std::vector<InstanceText>& ins)
{
    const std::size_t before = ins.size();
    ReplyShape shape;
    shape.ins = &ins;
    if (!Reader(text).document(shape) || shape.fail) {
        ins.resize(before);
        return false;
    }
    last = shape.has_last ? shape.last : v1::rsp_type::last_default_value();
    return true;
}

}  // namespace com::vantor::pelk::tirsa::oopp::xml
