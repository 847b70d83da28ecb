// The bridge in the real server over both object-layer test providers: the
// out-of-process item provider (root/oopptest, in the host OoppHost) and
// the framework provider (root/fwtest, in the server's process). Every
// operation goes through wbemcli and curl over HTTP: enumerations of
// 10,000 instances of each checked row by row (and over HTTPS), names, single instances with and
// without property lists, creation, modification, deletion, properties,
// methods with in and out parameters, the four association operations and
// the pulled forms. A second server serves the item provider in its own
// process; both answer every request alike. Every CIM-XML answer is valid
// by the CIM DTD. The errors: unknown instances, the provider's failures of
// each family with their message form, the server's own codes; and a
// server without TirsaProvider.conf names the path in its log and serves
// its other providers.
#include <algorithm>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <thread>

#include "TirsaE2EHarness.h"

namespace {

using namespace tirsae2e;

// ---- a small reader of the server's CIM-XML answers

struct Node {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attrs;
    std::vector<Node> kids;
    std::string text;

    std::string attr(const std::string& n) const
    {
        for (const auto& a : attrs)
            if (a.first == n)
                return a.second;
        return std::string();
    }
    bool has(const std::string& n) const
    {
        for (const auto& a : attrs)
            if (a.first == n)
                return true;
        return false;
    }
    const Node* child(const std::string& n) const
    {
        for (const Node& k : kids)
            if (k.name == n)
                return &k;
        return nullptr;
    }
    // Every element of that name below, in document order.
    void collect(const std::string& n, std::vector<const Node*>& out) const
    {
        for (const Node& k : kids) {
            if (k.name == n)
                out.push_back(&k);
            else
                k.collect(n, out);
        }
    }
};

std::string unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const size_t semi = s.find(';', i);
        const std::string ent = s.substr(i + 1, semi - i - 1);
        if (ent == "lt") out += '<';
        else if (ent == "gt") out += '>';
        else if (ent == "amp") out += '&';
        else if (ent == "quot") out += '"';
        else if (ent == "apos") out += '\'';
        else if (!ent.empty() && ent[0] == '#')
            out += static_cast<char>(ent[1] == 'x' ? std::stoi(ent.substr(2), nullptr, 16) : std::stoi(ent.substr(1)));
        i = semi;
    }
    return out;
}

// The server writes plain XML: elements, attributes in double quotes,
// character data, the declaration.
Node parseXml(const std::string& doc)
{
    Node root;
    std::vector<Node*> open{&root};
    size_t i = 0;
    while (i < doc.size()) {
        if (doc[i] != '<') {
            const size_t lt = doc.find('<', i);
            open.back()->text += unescape(doc.substr(i, lt - i));
            i = lt == std::string::npos ? doc.size() : lt;
            continue;
        }
        if (doc.compare(i, 2, "<?") == 0 || doc.compare(i, 2, "<!") == 0) {
            i = doc.find('>', i) + 1;
            continue;
        }
        if (doc.compare(i, 2, "</") == 0) {
            if (open.size() > 1)
                open.pop_back();
            i = doc.find('>', i) + 1;
            continue;
        }
        Node n;
        size_t j = i + 1;
        while (j < doc.size() && !isspace(static_cast<unsigned char>(doc[j])) && doc[j] != '>' && doc[j] != '/')
            ++j;
        n.name = doc.substr(i + 1, j - i - 1);
        for (;;) {
            while (j < doc.size() && isspace(static_cast<unsigned char>(doc[j])))
                ++j;
            if (j >= doc.size() || doc[j] == '>' || doc[j] == '/')
                break;
            const size_t eq = doc.find('=', j);
            const size_t q1 = doc.find('"', eq);
            const size_t q2 = doc.find('"', q1 + 1);
            std::string key = doc.substr(j, eq - j);
            while (!key.empty() && isspace(static_cast<unsigned char>(key.back())))
                key.pop_back();
            n.attrs.emplace_back(key, unescape(doc.substr(q1 + 1, q2 - q1 - 1)));
            j = q2 + 1;
        }
        const bool empty = doc[j] == '/';
        i = doc.find('>', j) + 1;
        open.back()->kids.push_back(n);
        if (!empty)
            open.push_back(&open.back()->kids.back());
    }
    return root;
}

std::string renderName(const Node& name);

std::string renderValue(const Node* holder)
{
    if (holder == nullptr)
        return "NULL";
    if (const Node* v = holder->child("VALUE"))
        return v->text;
    if (const Node* a = holder->child("VALUE.ARRAY")) {
        std::string t = "[";
        for (const Node& e : a->kids)
            t += (t.size() > 1 ? "," : "") + e.text;
        return t + "]";
    }
    if (const Node* r = holder->child("VALUE.REFERENCE")) {
        std::vector<const Node*> names;
        r->collect("INSTANCENAME", names);
        return names.empty() ? "REF?" : "->" + renderName(*names[0]);
    }
    return "NULL";
}

// "Class.Key=value,..." in the answer's key order.
std::string renderName(const Node& name)
{
    std::string t = name.attr("CLASSNAME");
    char sep = '.';
    for (const Node& k : name.kids) {
        if (k.name != "KEYBINDING")
            continue;
        t += sep + k.attr("NAME") + "=";
        if (const Node* kv = k.child("KEYVALUE"))
            t += kv->text;
        else
            t += renderValue(&k);
        sep = ',';
    }
    return t;
}

// "Class{Name=value;...}" in the answer's property order.
std::string renderInstance(const Node& inst)
{
    std::string t = inst.attr("CLASSNAME") + "{";
    for (const Node& p : inst.kids) {
        if (p.name.compare(0, 8, "PROPERTY") != 0)
            continue;
        t += p.attr("NAME") + "=" + renderValue(&p) + ";";
    }
    return t + "}";
}

// What an answer holds: its error, or its objects rendered in order.
struct Cim {
    int http = 0;
    std::string error;  // "<code> <description>", empty when none
    std::vector<std::string> items;
    std::string returnValue;
    std::vector<std::string> outParams;  // "Name=value"
    std::string enumerationContext;
    std::string endOfSequence;
    std::string body;
};

Cim read(const Reply& r)
{
    Cim c;
    c.http = r.status;
    c.body = r.body;
    const Node doc = parseXml(r.body);
    std::vector<const Node*> found;
    doc.collect("ERROR", found);
    if (!found.empty()) {
        c.error = found[0]->attr("CODE") + " " + found[0]->attr("DESCRIPTION");
        return c;
    }
    std::vector<const Node*> returns;
    doc.collect("IRETURNVALUE", returns);
    doc.collect("RETURNVALUE", returns);
    for (const Node* ret : returns) {
        if (ret->name == "RETURNVALUE") {
            c.returnValue = renderValue(ret);
            continue;
        }
        for (const Node& k : ret->kids) {
            if (k.name == "INSTANCE")
                c.items.push_back(renderInstance(k));
            else if (k.name == "INSTANCENAME")
                c.items.push_back(renderName(k));
            else if (k.name == "VALUE.NAMEDINSTANCE" || k.name == "VALUE.OBJECTWITHPATH" ||
                     k.name == "VALUE.INSTANCEWITHPATH") {
                std::vector<const Node*> names, insts;
                k.collect("INSTANCENAME", names);
                k.collect("INSTANCE", insts);
                c.items.push_back((names.empty() ? std::string() : renderName(*names[0]) + " ") +
                                  (insts.empty() ? std::string() : renderInstance(*insts[0])));
            } else if (k.name == "INSTANCEPATH" || k.name == "OBJECTPATH" || k.name == "VALUE.OBJECTPATH") {
                std::vector<const Node*> names;
                k.collect("INSTANCENAME", names);
                if (!names.empty())
                    c.items.push_back(renderName(*names[0]));
            } else if (k.name == "VALUE") {
                c.items.push_back(k.text);
            }
        }
    }
    std::vector<const Node*> params;
    doc.collect("PARAMVALUE", params);
    doc.collect("IPARAMVALUE", params);
    for (const Node* p : params) {
        const std::string name = p->attr("NAME");
        if (name == "EnumerationContext")
            c.enumerationContext = renderValue(p);
        else if (name == "EndOfSequence")
            c.endOfSequence = renderValue(p);
        else
            c.outParams.push_back(name + "=" + renderValue(p));
    }
    return c;
}

std::string show(const Cim& c)
{
    std::string t = "HTTP " + std::to_string(c.http) + (c.error.empty() ? "" : " ERROR " + c.error) + "\n";
    for (size_t i = 0; i < c.items.size() && i < 20; ++i)
        t += "  " + c.items[i] + "\n";
    if (c.items.size() > 20)
        t += "  ... " + std::to_string(c.items.size()) + " in all\n";
    if (!c.returnValue.empty())
        t += "  returned " + c.returnValue + "\n";
    for (const std::string& p : c.outParams)
        t += "  out " + p + "\n";
    return t;
}

std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// ---- what the providers hold (TirsaProvider.conf: 10,000 items in 10
// groups; 10,000 framework items, 20 disks in 4 pools)

const unsigned ITEMS = 10000;
const unsigned GROUPS = 10;
const unsigned FW_ITEMS = 10000;
const unsigned POOLS = 4;

// 2026-01-01T00:00:00Z plus i seconds, as CIM writes a date-time.
std::string stamp(unsigned i)
{
    char text[32];
    std::snprintf(text, sizeof text, "2026%02u%02u%02u%02u%02u.000000+000", 1u, 1u + i / 86400, i / 3600 % 24,
                  i / 60 % 60, i % 60);
    return text;
}

std::string item(unsigned i)
{
    const std::string n = std::to_string(i);
    return "TEST_OoppItem{Id=item" + n + ";Interval=" + std::to_string(i % 1000) + ";Pattern=pattern-" + n +
           ";SequenceNumber=" + n + ";TimeStamp=" + stamp(i) + ";}";
}

std::string fwItem(unsigned i)
{
    return "FW_Item{ItemID=I" + std::to_string(i) + ";}";
}

std::string disk(unsigned i)
{
    const std::string id = "D" + std::to_string(i);
    return "FW_Disk{DeviceID=" + id + ";Label=disk " + id + ";Size=1024;}";
}

// ---- the two servers

class TirsaEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Both start at once: the second run serves the item provider in
        // its own process.
        std::thread second([] {
            Options o;
            o.serving = Serving::InProcess;
            local = new QumoRun(o);
        });
        remote = new QumoRun();
        second.join();
    }
    static void TearDownTestSuite()
    {
        delete remote;
        delete local;
        remote = local = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(remote->started) << remote->diagnostics();
        ASSERT_TRUE(local->started) << local->diagnostics();
    }

    // The request on both servers: the answers must be equal and valid;
    // the out-of-process one is returned.
    static Cim both(const std::function<Reply(const QumoRun&)>& request)
    {
        const Reply a = request(*remote);
        const Reply b = request(*local);
        EXPECT_EQ(200, a.status) << a.headers;
        // Not EXPECT_EQ: a diff of two answers of megabytes takes more
        // memory than the machine has.
        if (a.body != b.body) {
            const size_t at = static_cast<size_t>(
                std::mismatch(a.body.begin(), a.body.begin() + std::min(a.body.size(), b.body.size()), b.body.begin())
                    .first -
                a.body.begin());
            const size_t from = at < 2000 ? 0 : at - 2000;
            ADD_FAILURE() << "the answers (" << a.body.size() << " and " << b.body.size()
                          << " bytes) differ from byte " << at << "; out of process:\n"
                          << a.body.substr(from, 4000) << "\nin process:\n" << b.body.substr(from, 4000);
        }
        EXPECT_EQ("", dtdErrors(a.body)) << a.body.substr(0, 4000);
        return read(a);
    }

    static QumoRun* remote;
    static QumoRun* local;
};

QumoRun* TirsaEndToEnd::remote = nullptr;
QumoRun* TirsaEndToEnd::local = nullptr;

TEST_F(TirsaEndToEnd, SharedFilesArePresent)
{
    if (dtdPath().empty())
        GTEST_SKIP() << "../shared is absent: the answers are not checked against the CIM DTD";
    struct stat st;
    EXPECT_EQ(0, ::stat(dtdPath().c_str(), &st)) << dtdPath();
}

TEST_F(TirsaEndToEnd, TenThousandInstancesOverCurlRowByRow)
{
    struct Case {
        const char* ns;
        const char* cls;
        std::function<std::string(unsigned)> expected;
        unsigned count;
    } const cases[] = {{OOPP_NS, "TEST_OoppItem", item, ITEMS}, {FW_NS, "FW_Item", fwItem, FW_ITEMS}};
    for (const Case& c : cases) {
        const Cim got = both([&](const QumoRun& r) {
            return r.intrinsic(c.ns, "EnumerateInstances", iparam("ClassName", className(c.cls)));
        });
        ASSERT_EQ("", got.error) << c.cls;
        std::vector<std::string> expected;
        for (unsigned i = 0; i < c.count; ++i)
            expected.push_back(std::string(c.cls == std::string("FW_Item") ? "FW_Item.ItemID=I" : "TEST_OoppItem.Id=item") +
                               std::to_string(i) + " " + c.expected(i));
        EXPECT_EQ(sorted(expected), sorted(got.items)) << c.cls;
    }
}

// wbemcli's line of an instance: its path (with the server's address) and
// its properties; the address left out here.
std::vector<std::string> wbemLines(const Answer& a)
{
    std::vector<std::string> out;
    for (std::string line : lines(a.out)) {
        const size_t slash = line.find('/');
        out.push_back(slash == std::string::npos ? line : line.substr(slash));
    }
    return out;
}

// The same over HTTPS, on the out-of-process server alone.
TEST_F(TirsaEndToEnd, TenThousandInstancesOverHttpsRowByRow)
{
    std::vector<std::string> items, fwItems;
    for (unsigned i = 0; i < ITEMS; ++i)
        items.push_back("TEST_OoppItem.Id=item" + std::to_string(i) + " " + item(i));
    for (unsigned i = 0; i < FW_ITEMS; ++i)
        fwItems.push_back("FW_Item.ItemID=I" + std::to_string(i) + " " + fwItem(i));
    const struct {
        const char* ns;
        const char* cls;
        const std::vector<std::string>& expected;
    } cases[] = {{OOPP_NS, "TEST_OoppItem", items}, {FW_NS, "FW_Item", fwItems}};
    for (const auto& c : cases) {
        const Reply r = remote->intrinsic(c.ns, "EnumerateInstances", iparam("ClassName", className(c.cls)), true);
        ASSERT_EQ(200, r.status) << r.headers;
        EXPECT_EQ("", dtdErrors(r.body));
        const Cim got = read(r);
        EXPECT_EQ(sorted(c.expected), sorted(got.items)) << c.cls;
    }
}

std::string wbemItem(unsigned i)
{
    const std::string n = std::to_string(i);
    return "/root/oopptest:TEST_OoppItem.Id=\"item" + n + "\" Id=\"item" + n + "\",Interval=" + std::to_string(i % 1000) +
           ",Pattern=\"pattern-" + n + "\",SequenceNumber=" + n + ",TimeStamp=" + stamp(i);
}

std::string wbemFwItem(unsigned i)
{
    const std::string id = "I" + std::to_string(i);
    return "/root/fwtest:FW_Item.ItemID=\"" + id + "\" ItemID=\"" + id + "\"";
}

TEST_F(TirsaEndToEnd, TenThousandInstancesOverWbemcliRowByRow)
{
    struct Case {
        const char* path;
        std::function<std::string(unsigned)> expected;
        unsigned count;
    } const cases[] = {{"{url}/root/oopptest:TEST_OoppItem", wbemItem, ITEMS},
                       {"{url}/root/fwtest:FW_Item", wbemFwItem, FW_ITEMS}};
    for (const Case& c : cases) {
        const Answer a = remote->wbemcli({"ei", c.path});
        ASSERT_EQ(0, a.status) << c.path << "\n" << a.err << a.out.substr(0, 2000);
        std::vector<std::string> expected;
        for (unsigned i = 0; i < c.count; ++i)
            expected.push_back(c.expected(i));
        EXPECT_EQ(sorted(expected), sorted(wbemLines(a))) << c.path;
    }
}

TEST_F(TirsaEndToEnd, InstanceNamesWithoutNamespacePath)
{
    std::vector<std::string> groups, pools, wbemGroups;
    for (unsigned g = 0; g < GROUPS; ++g) {
        groups.push_back("TEST_OoppGroup.Id=group" + std::to_string(g));
        wbemGroups.push_back("/root/oopptest:TEST_OoppGroup.Id=\"group" + std::to_string(g) + "\"");
    }
    for (unsigned p = 0; p < POOLS; ++p)
        pools.push_back("FW_Pool.PoolID=P" + std::to_string(p));
    const struct {
        const char* ns;
        const char* cls;
        std::vector<std::string> expected;
    } cases[] = {{OOPP_NS, "TEST_OoppGroup", groups}, {FW_NS, "FW_Pool", pools}};
    for (const auto& c : cases) {
        const Cim got = both([&](const QumoRun& r) {
            return r.intrinsic(c.ns, "EnumerateInstanceNames", iparam("ClassName", className(c.cls)));
        });
        EXPECT_EQ(c.expected, sorted(got.items)) << show(got);
    }
    const Answer a = remote->wbemcli({"ein", "{url}/root/oopptest:TEST_OoppGroup"});
    EXPECT_EQ(0, a.status) << a.err;
    EXPECT_EQ(wbemGroups, sorted(wbemLines(a)));
}

TEST_F(TirsaEndToEnd, GetInstanceWithAndWithoutPropertyList)
{
    const std::string item7 = instanceName("TEST_OoppItem", {{"Id", "item7"}});
    const std::string pool1 = instanceName("FW_Pool", {{"PoolID", "P1"}});
    const std::string disk5 = instanceName("FW_Disk", {{"DeviceID", "D5"}});
    const struct {
        const char* ns;
        std::string params;
        std::vector<std::string> expected;
    } cases[] = {
        {OOPP_NS, iparam("InstanceName", item7), {item(7)}},
        {OOPP_NS, iparam("InstanceName", item7) + propertyList({"Pattern", "Interval"}),
         {"TEST_OoppItem{Pattern=pattern-7;Interval=7;}"}},
        {OOPP_NS, iparam("InstanceName", item7) + propertyList({}), {"TEST_OoppItem{}"}},
        {FW_NS, iparam("InstanceName", disk5), {disk(5)}},
        {FW_NS, iparam("InstanceName", disk5) + propertyList({"Size"}), {"FW_Disk{Size=1024;}"}},
        {FW_NS, iparam("InstanceName", pool1) + propertyList({"PoolID", "Capacity"}),
         {"FW_Pool{PoolID=P1;Capacity=4096;}"}},
    };
    for (const auto& c : cases) {
        const Cim got = both([&](const QumoRun& r) { return r.intrinsic(c.ns, "GetInstance", c.params); });
        EXPECT_EQ(c.expected, got.items) << c.params << "\n" << show(got);
    }
    const Answer full = remote->wbemcli({"gi", "{url}/root/oopptest:TEST_OoppItem.Id=\"item7\""});
    EXPECT_EQ(std::vector<std::string>{wbemItem(7)}, wbemLines(full)) << full.err;
    const Answer some = remote->wbemcli({"gi", "{url}/root/oopptest:TEST_OoppItem.Id=\"item7\"", "Pattern"});
    EXPECT_EQ(std::vector<std::string>{"/root/oopptest:TEST_OoppItem.Id=\"item7\" Pattern=\"pattern-7\""},
              wbemLines(some))
        << some.err;
}

std::string newItem(const std::string& id, const std::string& pattern, unsigned interval)
{
    return "<INSTANCE CLASSNAME=\"TEST_OoppItem\">"
           "<PROPERTY NAME=\"Id\" TYPE=\"string\"><VALUE>" + id + "</VALUE></PROPERTY>"
           "<PROPERTY NAME=\"SequenceNumber\" TYPE=\"uint64\"><VALUE>42</VALUE></PROPERTY>"
           "<PROPERTY NAME=\"Interval\" TYPE=\"uint32\"><VALUE>" + std::to_string(interval) + "</VALUE></PROPERTY>"
           "<PROPERTY NAME=\"Pattern\" TYPE=\"string\"><VALUE>" + xmlEscaped(pattern) + "</VALUE></PROPERTY>"
           "</INSTANCE>";
}

std::string namedItem(const std::string& id, const std::string& pattern, unsigned interval)
{
    return "<VALUE.NAMEDINSTANCE>" + instanceName("TEST_OoppItem", {{"Id", id}}) +
           newItem(id, pattern, interval) + "</VALUE.NAMEDINSTANCE>";
}

// Create, read, modify with and without a property list, set a property,
// delete: each answer on both servers alike.
TEST_F(TirsaEndToEnd, ChangesOfAnInstance)
{
    const std::string name = instanceName("TEST_OoppItem", {{"Id", "made1"}});
    const auto get = [&](const QumoRun& r) { return r.intrinsic(OOPP_NS, "GetInstance", iparam("InstanceName", name)); };
    // The item as an enumeration gives it: an answer may reuse what was
    // made of an unchanged instance, never of a changed one. Two of its
    // properties keep the 10,000 rows short.
    const auto enumerated = [&] {
        const Cim all = both([](const QumoRun& r) {
            return r.intrinsic(OOPP_NS, "EnumerateInstances",
                               iparam("ClassName", className("TEST_OoppItem")) + propertyList({"Interval", "Pattern"}));
        });
        EXPECT_EQ("", all.error);
        std::vector<std::string> found;
        const std::string prefix = "TEST_OoppItem.Id=made1 ";
        for (const std::string& line : all.items)
            if (line.compare(0, prefix.size(), prefix) == 0)
                found.push_back(line.substr(prefix.size()));
        return found;
    };
    const auto step = [&](const char* what, const std::function<Reply(const QumoRun&)>& request,
                          const std::vector<std::string>& answer, const std::string& after,
                          const std::string& listed = std::string()) {
        const Cim got = both(request);
        EXPECT_EQ(answer, got.items) << what << "\n" << show(got);
        EXPECT_EQ("", got.error) << what;
        const Cim now = both(get);
        EXPECT_EQ(std::vector<std::string>{after}, now.items) << what << "\n" << show(now);
        if (!listed.empty()) {
            EXPECT_EQ(std::vector<std::string>{listed}, enumerated()) << what;
        }
    };
    step("create",
         [&](const QumoRun& r) { return r.intrinsic(OOPP_NS, "CreateInstance", iparam("NewInstance", newItem("made1", "first", 5))); },
         {"TEST_OoppItem.Id=made1"},
         "TEST_OoppItem{Id=made1;Interval=5;Pattern=first;SequenceNumber=42;}", "TEST_OoppItem{Interval=5;Pattern=first;}");
    // The provider itself served the creation, once.
    const Cim created = both([](const QumoRun& r) {
        return r.extrinsic(OOPP_NS, "TEST_OoppItem.Id=\"item1\"", instanceName("TEST_OoppItem", {{"Id", "item1"}}),
                           "CreatedCount", "");
    });
    EXPECT_EQ(std::vector<std::string>{"Count=1"}, created.outParams) << show(created);
    step("modify without a list",
         [&](const QumoRun& r) {
             return r.intrinsic(OOPP_NS, "ModifyInstance", iparam("ModifiedInstance", namedItem("made1", "second", 6)));
         },
         {}, "TEST_OoppItem{Id=made1;Interval=6;Pattern=second;SequenceNumber=42;}", "TEST_OoppItem{Interval=6;Pattern=second;}");
    step("modify with a list",
         [&](const QumoRun& r) {
             return r.intrinsic(OOPP_NS, "ModifyInstance",
                                iparam("ModifiedInstance", namedItem("made1", "third", 9)) + propertyList({"Interval"}));
         },
         {}, "TEST_OoppItem{Id=made1;Interval=9;Pattern=second;SequenceNumber=42;}");
    step("set a property",
         [&](const QumoRun& r) {
             return r.intrinsic(OOPP_NS, "SetProperty",
                                iparam("InstanceName", name) + iparam("PropertyName", "<VALUE>Pattern</VALUE>") +
                                    iparam("NewValue", "<VALUE>fourth</VALUE>"));
         },
         {}, "TEST_OoppItem{Id=made1;Interval=9;Pattern=fourth;SequenceNumber=42;}", "TEST_OoppItem{Interval=9;Pattern=fourth;}");
    const Cim deleted = both([&](const QumoRun& r) { return r.intrinsic(OOPP_NS, "DeleteInstance", iparam("InstanceName", name)); });
    EXPECT_EQ("", deleted.error);
    // Not found, each run in its own words (see Errors).
    for (const QumoRun* r : {remote, local}) {
        const Cim gone = read(get(*r));
        EXPECT_EQ(0u, gone.error.find("6 The requested object cannot be found. ("))
            << show(gone);
    }

    // wbemcli makes, changes and removes one too.
    const std::string path = "{url}/root/oopptest:TEST_OoppItem.Id=\"made2\"";
    Answer a = remote->wbemcli({"ci", path, "Id=made2,Pattern=by wbemcli,Interval=3"});
    EXPECT_EQ(0, a.status) << a.err;
    a = remote->wbemcli({"mi", path, "Id=made2,Pattern=changed,Interval=4"});
    EXPECT_EQ(0, a.status) << a.err;
    a = remote->wbemcli({"sp", path, "Interval=8"});
    EXPECT_EQ(0, a.status) << a.err;
    a = remote->wbemcli({"gi", path});
    EXPECT_EQ(std::vector<std::string>{"/root/oopptest:TEST_OoppItem.Id=\"made2\" Id=\"made2\",Interval=8,Pattern=\"changed\""},
              wbemLines(a))
        << a.err;
    a = remote->wbemcli({"di", path});
    EXPECT_EQ(0, a.status) << a.err;
    a = remote->wbemcli({"gi", path});
    EXPECT_NE(0, a.status) << a.out;
}

std::string namedDisk(const std::string& id, const std::string& label, unsigned size)
{
    return "<VALUE.NAMEDINSTANCE>" + instanceName("FW_Disk", {{"DeviceID", id}}) +
           "<INSTANCE CLASSNAME=\"FW_Disk\"><PROPERTY NAME=\"DeviceID\" TYPE=\"string\"><VALUE>" + id +
           "</VALUE></PROPERTY><PROPERTY NAME=\"Label\" TYPE=\"string\"><VALUE>" + label +
           "</VALUE></PROPERTY><PROPERTY NAME=\"Size\" TYPE=\"uint64\"><VALUE>" + std::to_string(size) +
           "</VALUE></PROPERTY></INSTANCE></VALUE.NAMEDINSTANCE>";
}

// The framework provider's disks: a property set, modifications with and
// without a property list, a deletion.
TEST_F(TirsaEndToEnd, ChangesOfFrameworkInstances)
{
    const auto name = [](const char* id) { return instanceName("FW_Disk", {{"DeviceID", id}}); };
    const struct {
        const char* what;
        const char* disk;
        const char* op;
        std::string params;
        std::string after;
    } cases[] = {
        {"set a property", "D7", "SetProperty",
         iparam("InstanceName", name("D7")) + iparam("PropertyName", "<VALUE>Label</VALUE>") +
             iparam("NewValue", "<VALUE>relabelled</VALUE>"),
         "FW_Disk{DeviceID=D7;Label=relabelled;Size=1024;}"},
        {"modify without a list", "D8", "ModifyInstance", iparam("ModifiedInstance", namedDisk("D8", "changed", 1024)),
         "FW_Disk{DeviceID=D8;Label=changed;Size=1024;}"},
        {"modify with a list", "D9", "ModifyInstance",
         iparam("ModifiedInstance", namedDisk("D9", "listed", 2048)) + propertyList({"Label"}),
         "FW_Disk{DeviceID=D9;Label=listed;Size=1024;}"},
    };
    // An enumeration before and after each change: the answer to an enumeration
    // may reuse what it made of an unchanged instance, never of a changed one.
    const auto enumerated = [&](const char* id) {
        const Cim all = both([](const QumoRun& r) { return r.intrinsic(FW_NS, "EnumerateInstances", iparam("ClassName", className("FW_Disk"))); });
        EXPECT_EQ("", all.error);
        std::vector<std::string> found;
        const std::string prefix = std::string("FW_Disk.DeviceID=") + id + " ";
        for (const std::string& line : all.items)
            if (line.compare(0, prefix.size(), prefix) == 0)
                found.push_back(line.substr(prefix.size()));
        return found;
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::vector<std::string>{disk(std::stoi(c.disk + 1))}, enumerated(c.disk)) << c.what;
        const Cim done = both([&](const QumoRun& r) { return r.intrinsic(FW_NS, c.op, c.params); });
        EXPECT_EQ("", done.error) << c.what;
        const Cim now =
            both([&](const QumoRun& r) { return r.intrinsic(FW_NS, "GetInstance", iparam("InstanceName", name(c.disk))); });
        EXPECT_EQ(std::vector<std::string>{c.after}, now.items) << c.what << "\n" << show(now);
        EXPECT_EQ(std::vector<std::string>{c.after}, enumerated(c.disk)) << c.what;
    }
    const Cim deleted =
        both([&](const QumoRun& r) { return r.intrinsic(FW_NS, "DeleteInstance", iparam("InstanceName", name("D10"))); });
    EXPECT_EQ("", deleted.error);
    const Cim gone =
        both([&](const QumoRun& r) { return r.intrinsic(FW_NS, "GetInstance", iparam("InstanceName", name("D10"))); });
    EXPECT_EQ(0u, gone.error.find("6 ")) << show(gone);
}

TEST_F(TirsaEndToEnd, MethodsWithInAndOutParameters)
{
    const std::string item3 = instanceName("TEST_OoppItem", {{"Id", "item3"}});
    const Cim transformed = both([&](const QumoRun& r) {
        return r.extrinsic(OOPP_NS, "TEST_OoppItem.Id=\"item3\"", item3, "Transform",
                           param("Factor", "uint32", "5") + param("Text", "string", "replaced"));
    });
    EXPECT_EQ("", transformed.error) << show(transformed);
    EXPECT_EQ("0", transformed.returnValue) << show(transformed);
    EXPECT_EQ(sorted({"Product=15", "Text=pattern-3"}), sorted(transformed.outParams)) << show(transformed);
    const Cim after = both([&](const QumoRun& r) {
        return r.intrinsic(OOPP_NS, "GetInstance", iparam("InstanceName", item3) + propertyList({"Pattern"}));
    });
    EXPECT_EQ(std::vector<std::string>{"TEST_OoppItem{Pattern=replaced;}"}, after.items);

    // The framework provider's method makes a disk in the pool.
    const std::string pool2 = instanceName("FW_Pool", {{"PoolID", "P2"}});
    const Cim created = both([&](const QumoRun& r) {
        return r.extrinsic(FW_NS, "FW_Pool.PoolID=\"P2\"", pool2, "CreateDisk",
                           param("DeviceID", "string", "Dnew") + param("Label", "string", "new disk"));
    });
    EXPECT_EQ("", created.error) << show(created);
    EXPECT_EQ("0", created.returnValue);
    EXPECT_EQ(std::vector<std::string>{}, created.outParams);
    const Cim made = both([&](const QumoRun& r) {
        return r.intrinsic(FW_NS, "GetInstance", iparam("InstanceName", instanceName("FW_Disk", {{"DeviceID", "Dnew"}})));
    });
    EXPECT_EQ(std::vector<std::string>{"FW_Disk{DeviceID=Dnew;Label=new disk;Size=1024;}"}, made.items);

    const Answer a = remote->wbemcli({"cm", "{url}/root/oopptest:TEST_OoppItem.Id=\"item4\"", "Transform.Factor=3,Text=w"});
    EXPECT_EQ(0, a.status) << a.err;
    EXPECT_EQ(std::vector<std::string>{"/root/oopptest:TEST_OoppItem.Id=\"item4\" Transform: 0, Text (string): "
                                       "pattern-4, Product (uint64): 12"},
              wbemLines(a));
}

TEST_F(TirsaEndToEnd, Associations)
{
    const std::string item7 = instanceName("TEST_OoppItem", {{"Id", "item7"}});
    const std::string disk5 = instanceName("FW_Disk", {{"DeviceID", "D5"}});
    const std::string memberName = "TEST_OoppMember.Group=->TEST_OoppGroup.Id=group7,Item=->TEST_OoppItem.Id=item7";
    const std::string linkName = "FW_DiskInPool.Disk=->FW_Disk.DeviceID=D5,Pool=->FW_Pool.PoolID=P1";
    const struct {
        const char* ns;
        const char* op;
        std::string params;
        std::vector<std::string> expected;
    } cases[] = {
        {OOPP_NS, "AssociatorNames", iparam("ObjectName", item7), {"TEST_OoppGroup.Id=group7"}},
        {OOPP_NS, "Associators", iparam("ObjectName", item7),
         {"TEST_OoppGroup.Id=group7 TEST_OoppGroup{Id=group7;Name=group number 7;}"}},
        {OOPP_NS, "Associators",
         iparam("ObjectName", item7) + iparam("AssocClass", className("TEST_OoppMember")) +
             iparam("ResultClass", className("TEST_OoppGroup")) + iparam("Role", "<VALUE>Item</VALUE>") +
             iparam("ResultRole", "<VALUE>Group</VALUE>") + propertyList({"Name"}),
         {"TEST_OoppGroup.Id=group7 TEST_OoppGroup{Name=group number 7;}"}},
        {OOPP_NS, "AssociatorNames", iparam("ObjectName", item7) + iparam("Role", "<VALUE>Group</VALUE>"), {}},
        {OOPP_NS, "ReferenceNames", iparam("ObjectName", item7), {memberName}},
        {OOPP_NS, "References", iparam("ObjectName", item7) + iparam("ResultClass", className("TEST_OoppMember")),
         {memberName + " TEST_OoppMember{Group=->TEST_OoppGroup.Id=group7;Item=->TEST_OoppItem.Id=item7;}"}},
        {FW_NS, "AssociatorNames", iparam("ObjectName", disk5), {"FW_Pool.PoolID=P1"}},
        {FW_NS, "Associators", iparam("ObjectName", disk5) + propertyList({"PoolID"}),
         {"FW_Pool.PoolID=P1 FW_Pool{PoolID=P1;}"}},
        {FW_NS, "ReferenceNames", iparam("ObjectName", disk5), {linkName}},
        {FW_NS, "References", iparam("ObjectName", disk5),
         {linkName + " FW_DiskInPool{Disk=->FW_Disk.DeviceID=D5;Pool=->FW_Pool.PoolID=P1;}"}},
    };
    for (const auto& c : cases) {
        const Cim got = both([&](const QumoRun& r) { return r.intrinsic(c.ns, c.op, c.params); });
        EXPECT_EQ("", got.error) << c.op << " " << c.params;
        EXPECT_EQ(c.expected, got.items) << c.op << " " << c.params << "\n" << show(got);
    }
    const Answer a = remote->wbemcli({"ain", "-ac", "TEST_OoppMember", "{url}/root/oopptest:TEST_OoppItem.Id=\"item7\""});
    EXPECT_EQ(std::vector<std::string>{"/root/oopptest:TEST_OoppGroup.Id=\"group7\""}, wbemLines(a)) << a.err;
    const Answer r = remote->wbemcli({"rin", "{url}/root/fwtest:FW_Disk.DeviceID=\"D5\""});
    EXPECT_EQ(1u, wbemLines(r).size()) << r.out << r.err;
}

// An open and its pulls of at most max objects until the end of the
// sequence: every object in order, and how many requests it took.
struct Pulled {
    std::vector<std::string> items;
    unsigned requests = 0;
    std::string error;
};

Pulled pullAll(const QumoRun& run, const std::string& ns, const std::string& open, const std::string& params,
               const std::string& pull, unsigned max)
{
    Pulled p;
    const std::string maxCount = iparam("MaxObjectCount", "<VALUE>" + std::to_string(max) + "</VALUE>");
    Cim c = read(run.intrinsic(ns, open, params + maxCount));
    for (;;) {
        ++p.requests;
        EXPECT_EQ("", dtdErrors(c.body)) << open;
        if (!c.error.empty()) {
            p.error = c.error;
            return p;
        }
        p.items.insert(p.items.end(), c.items.begin(), c.items.end());
        if (c.endOfSequence == "TRUE" || c.endOfSequence == "true" || p.requests > 100)
            return p;
        c = read(run.intrinsic(ns, pull,
                               iparam("EnumerationContext", "<VALUE>" + xmlEscaped(c.enumerationContext) + "</VALUE>") +
                                   maxCount));
    }
}

TEST_F(TirsaEndToEnd, PulledForms)
{
    const std::string item7 = instanceName("TEST_OoppItem", {{"Id", "item7"}});
    const std::string disk5 = instanceName("FW_Disk", {{"DeviceID", "D5"}});
    std::vector<std::string> groups, groupNames;
    for (unsigned g = 0; g < GROUPS; ++g) {
        const std::string n = std::to_string(g);
        groupNames.push_back("TEST_OoppGroup.Id=group" + n);
        groups.push_back(groupNames.back() + " TEST_OoppGroup{Id=group" + n + ";Name=group number " + n + ";}");
    }
    const struct {
        const char* ns;
        const char* open;
        std::string params;
        const char* pull;
        std::vector<std::string> expected;
    } cases[] = {
        {OOPP_NS, "OpenEnumerateInstances", iparam("ClassName", className("TEST_OoppGroup")), "PullInstancesWithPath",
         groups},
        {OOPP_NS, "OpenEnumerateInstancePaths", iparam("ClassName", className("TEST_OoppGroup")),
         "PullInstancePaths", groupNames},
        {OOPP_NS, "OpenAssociatorInstances", iparam("InstanceName", item7), "PullInstancesWithPath",
         {groups[7]}},
        {OOPP_NS, "OpenReferenceInstancePaths", iparam("InstanceName", item7), "PullInstancePaths",
         {"TEST_OoppMember.Group=->TEST_OoppGroup.Id=group7,Item=->TEST_OoppItem.Id=item7"}},
        {FW_NS, "OpenAssociatorInstancePaths", iparam("InstanceName", disk5), "PullInstancePaths",
         {"FW_Pool.PoolID=P1"}},
        {FW_NS, "OpenReferenceInstances", iparam("InstanceName", disk5), "PullInstancesWithPath",
         {"FW_DiskInPool.Disk=->FW_Disk.DeviceID=D5,Pool=->FW_Pool.PoolID=P1 "
          "FW_DiskInPool{Disk=->FW_Disk.DeviceID=D5;Pool=->FW_Pool.PoolID=P1;}"}},
    };
    for (const auto& c : cases) {
        const Pulled a = pullAll(*remote, c.ns, c.open, c.params, c.pull, 3);
        const Pulled b = pullAll(*local, c.ns, c.open, c.params, c.pull, 3);
        EXPECT_EQ("", a.error) << c.open;
        EXPECT_EQ(sorted(c.expected), sorted(a.items)) << c.open;
        EXPECT_EQ(a.items, b.items) << c.open;
        // At most three a request: ten groups take four requests or five.
        const unsigned least = static_cast<unsigned>((c.expected.size() + 2) / 3);
        EXPECT_LE(std::max(least, 1u), a.requests) << c.open;
        EXPECT_GE(least + 1, a.requests) << c.open;
    }
}

// The status and description of failures: the provider's own (a method
// raising each family), the bridge's and the server's.
TEST_F(TirsaEndToEnd, Errors)
{
    const std::string item1 = instanceName("TEST_OoppItem", {{"Id", "item1"}});
    const auto fail = [&](unsigned family, const std::string& message) {
        return [=](const QumoRun& r) {
            return r.extrinsic(OOPP_NS, "TEST_OoppItem.Id=\"item1\"", item1, "Fail",
                               param("Family", "uint32", std::to_string(family)) + param("Message", "string", message));
        };
    };
    const struct {
        const char* what;
        std::function<Reply(const QumoRun&)> request;
        std::string error;
    } cases[] = {
        {"family 4", fail(4, "bad input"),
         "4 One or more parameter values passed to the method are not valid. ("
         "Invalid parameter: bad input)"},
        {"family 1", fail(1, "logic slip"),
         "1 A general error occurred that is not covered by a more specific error code. ("
         "logic slip)"},
        {"family 6", fail(6, "gone"),
         "6 The requested object cannot be found. (Not found: gone)"},
        // No such property: a bad parameter of the method, with the detail.
        {"family 12", fail(12, "no such thing"),
         "4 One or more parameter values passed to the method are not valid. ("
         "Invalid parameter: no such thing)"},
        // A method the class does not define: named with its class, and
        // nothing of where in the object layer's code it was looked for.
        {"unknown method",
         [&](const QumoRun& r) {
             return r.extrinsic(OOPP_NS, "TEST_OoppItem.Id=\"item1\"", item1, "NoSuchMethod",
                                param("Factor", "uint32", "5"));
         },
         "17 The specified extrinsic method does not exist. ("
         "Operation not found: Method \"NoSuchMethod\" is not a method of class TEST_OoppItem.)"},
        {"unknown class",
         [](const QumoRun& r) { return r.intrinsic(OOPP_NS, "EnumerateInstances", iparam("ClassName", className("TEST_Nothing"))); },
         "5 "},
        {"unknown namespace",
         [](const QumoRun& r) { return r.intrinsic("root/nothing", "EnumerateInstances", iparam("ClassName", className("TEST_OoppItem"))); },
         "3 "},
    };
    // The object is looked for before the provider is asked: in process
    // the bridge names the path it did not find, out of process the
    // provider in the host answers the proxy's search with its own text;
    // both name the object as the client did, never in the object layer's
    // encoding of it.
    const auto unknown = [](const QumoRun& r) {
        return r.intrinsic(OOPP_NS, "GetInstance", iparam("InstanceName", instanceName("TEST_OoppItem", {{"Id", "nosuch"}})));
    };
    const Reply far = unknown(*remote);
    const Reply near = unknown(*local);
    EXPECT_EQ("", dtdErrors(far.body));
    EXPECT_EQ("6 The requested object cannot be found. (Not found: Object "
              "not found 'TEST_OoppItem.Id=\"nosuch\"'.)",
              read(far).error);
    EXPECT_EQ("6 The requested object cannot be found. (Not found: "
              "TEST_OoppItem.Id=\"nosuch\")",
              read(near).error);
    for (const auto& c : cases) {
        const Cim got = both(c.request);
        if (c.error.size() == 2)
            EXPECT_EQ(0u, got.error.find(c.error)) << c.what << ": " << got.error;
        else
            EXPECT_EQ(c.error, got.error) << c.what;
    }
}

// No TirsaProvider.conf: the bridge's start-up fails naming the paths it
// tried; the server's other providers serve on.
TEST(TirsaEndToEndStartup, MissingConfigurationFailsTheBridgeOnly)
{
    Options o;
    o.serving = Serving::NoConf;
    QumoRun run(o);
    ASSERT_TRUE(run.started) << run.diagnostics();
    // The start-up lines of the two bridge providers, without time and
    // thread: each names the three directories of PluginDir it tried.
    std::vector<std::string> started;
    for (const std::string& line : lines(run.serverLog())) {
        const size_t mark = line.find("- ", 24);
        if (mark != std::string::npos && contains(line, "TirsaProvider") && !contains(line, "Skipping"))
            started.push_back(line.substr(mark - 1));
    }
    // The codes in the bridge's own line only: the server's is the
    // exception's message, the reason in words.
    const std::string codes = "C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_NOT_FOUND X:ERROR_FLAG_LOGICAL ";
    const std::string tried = run.pluginDir() + "/TirsaProvider.conf, " + run.dir + "/providers/TirsaProvider.conf, " +
                              servertest::buildDir() + "/lib/TirsaProvider.conf";
    std::vector<std::string> expected;
    for (const char* p : {"TirsaProvider:FwTest", "TirsaProvider:OoppTest"}) {
        expected.push_back(std::string("I- WexaProviderPluginManager::_startProvider: Starting provider ") + p);
        expected.push_back("E- TirsaProvider: " + codes + tried);
        expected.push_back(std::string("E- CIMOM: An exception occured starting the provider ") + p);
        expected.push_back("E- CIMOM: WexaBaseException detail: Provider TirsaProvider TirsaProvider Not found: " +
                           tried);
        expected.push_back(std::string("I- WexaProviderPluginManager::_startProvider: Provider ") + p +
                           " startup method returned with status=false");
    }
    EXPECT_EQ(expected, started);
    const Cim item = read(run.intrinsic(OOPP_NS, "EnumerateInstanceNames", iparam("ClassName", className("TEST_OoppGroup"))));
    EXPECT_EQ("1 A general error occurred that is not covered by a more specific error code. (All providers that "
              "service the class TEST_OoppGroup could not be loaded by the CIMOM. )",
              item.error);
    const Cim repository = read(run.intrinsic(
        "root/vantor/qumo", "GetInstance",
        iparam("InstanceName", instanceName("QUMO_Repository", {{"serviceID", "QUMO Repository Provider"}}))));
    EXPECT_EQ("", repository.error) << show(repository);
    EXPECT_EQ(1u, repository.items.size()) << show(repository);
    EXPECT_EQ("", dtdErrors(repository.body));
}

}  // namespace
