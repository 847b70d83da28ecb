// A storage administrator's day with the simulated Corvanta array through
// the real qumo on the shipped configuration (instances kept on disk), a
// volume's creation taking two seconds, as an account of the role
// "administrator": the pools listed and their size range; a volume made by
// its job, read as it runs, and one by a job nobody reads; a host's
// hardware identifier, its three masking groups and a view masking the
// volume; a replica of the volume and the changes of its synchronization;
// forced failures; a restart; and the deletion of all of it. A listener
// subscribed in "interop" records every indication, each checked against
// the CIM-XML DTD, and each step's indications arrive once, after the
// step before's. One driver runs the steps over CIM-XML (wbemcli reads,
// curl method calls), over WS-Management (its method calls and
// enumerations) and over REST (its method calls, feeds and reads of one
// instance), in process and with the bridge out of process, once with its
// host killed while DeleteGroup waits.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "SimArrayMasking.h"

namespace {

using namespace simarraye2e;
using tirsae2e::className;
using tirsae2e::iparam;

const char* const PLUS80 = "-+-";
const char* const ADMIN = "storadmin";
const char* const ADMIN_PASSWORD = "Storage-Admin-1";
const char* const REPLICATION = "Corv_ReplicationService";
const char* const SYNCHRONIZED = "CIM_StorageSynchronized";
const char* const JOB_STARTED = "4096 Job=QX_ConcreteJob";
const char* const NODE_ID = "20000000C9A1B2C3";
const char* const STORAGE_ID = "10000000C9A1B2C3";

enum class Protocol { CimXml, WsMan, Rest };
enum class Process { InProcess, OutOfProcess, HostKilled };

struct Way {
    const char* name;
    Protocol protocol;
    Process process;
};

// ---- a method's input, sent in the form of each protocol

struct Arg {
    std::string name;
    std::string type;                 // CIM type of a value; "ref" for references
    std::vector<std::string> values;  // the value, or a reference array's INSTANCENAMEs
    bool array = false;
};
Arg value(const std::string& name, const std::string& type, const std::string& v)
{
    return {name, type, {v}, false};
}
Arg ref(const std::string& name, const std::string& instanceNameXml)
{
    return {name, "ref", {instanceNameXml}, false};
}
Arg refs(const std::string& name, const std::vector<std::string>& instanceNames)
{
    return {name, "ref", instanceNames, true};
}

// Where the next element of that name opens at or after from (not one of
// a longer name), or npos.
size_t opening(const std::string& text, const std::string& tag, size_t from)
{
    for (size_t at = text.find("<" + tag, from); at != std::string::npos; at = text.find("<" + tag, at + 1)) {
        const char after = at + tag.size() + 1 < text.size() ? text[at + tag.size() + 1] : '\0';
        if (after == ' ' || after == '>')
            return at;
    }
    return std::string::npos;
}

// The element of that name opening at or after from, nested ones of its
// name included; from moves past its end (empty when there is none).
std::string whole(const std::string& text, const std::string& tag, size_t& from)
{
    const size_t open = opening(text, tag, from);
    if (open == std::string::npos)
        return std::string();
    int depth = 1;
    size_t at = open + 1;
    while (depth > 0) {
        const size_t nextOpen = opening(text, tag, at);
        const size_t nextClose = text.find("</" + tag + ">", at);
        if (nextClose == std::string::npos)
            return std::string();
        if (nextOpen != std::string::npos && nextOpen < nextClose) {
            ++depth;
            at = nextOpen + 1;
        } else {
            --depth;
            at = nextClose + tag.size() + 3;
        }
    }
    from = at;
    return text.substr(open, at - open);
}

// A key of an INSTANCENAME: a value, or a reference to another one.
struct Key {
    std::string name;
    std::string value;
    std::string reference;  // the INSTANCENAME a reference key names
};

// The keys of an INSTANCENAME in their order, references included.
std::vector<Key> keyBindings(const std::string& instanceNameXml)
{
    std::vector<Key> keys;
    static const std::regex start("<KEYBINDING NAME=\"([^\"]*)\">\\s*<(KEYVALUE|VALUE\\.REFERENCE)");
    size_t from = 0;
    std::smatch m;
    while (std::regex_search(instanceNameXml.begin() + static_cast<long>(from), instanceNameXml.end(), m, start)) {
        const size_t at = from + static_cast<size_t>(m.position(0));
        Key k;
        k.name = m[1].str();
        size_t next = at + m.length(0) - m[2].length() - 1;
        if (m[2].str() == "KEYVALUE") {
            const size_t open = instanceNameXml.find('>', next) + 1;
            const size_t close = instanceNameXml.find("</KEYVALUE>", open);
            k.value = unescaped(instanceNameXml.substr(open, close - open));
            next = close;
        } else {
            const std::vector<std::string> names = outerNames(whole(instanceNameXml, "VALUE.REFERENCE", next));
            k.reference = names.empty() ? std::string() : names[0];
        }
        keys.push_back(k);
        from = next;
    }
    return keys;
}

std::string wsmanEpr(const std::string& instanceNameXml);

std::string wsmanSelectors(const std::string& instanceNameXml)
{
    std::string selectors = "<wsman:Selector Name=\"__cimnamespace\">" + std::string(NS) + "</wsman:Selector>";
    for (const Key& k : keyBindings(instanceNameXml))
        selectors += "<wsman:Selector Name=\"" + k.name + "\">" +
                     (k.reference.empty() ? tirsae2e::xmlEscaped(k.value) : wsmanEpr(k.reference)) +
                     "</wsman:Selector>";
    return selectors;
}

// An endpoint reference, a reference key as an endpoint reference of its
// own.
std::string wsmanEpr(const std::string& instanceNameXml)
{
    return "<wsa:EndpointReference><wsa:Address>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous"
           "</wsa:Address><wsa:ReferenceParameters><wsman:ResourceURI>" +
           std::string(WSMAN_CLASS) + classOf(instanceNameXml) + "</wsman:ResourceURI><wsman:SelectorSet>" +
           wsmanSelectors(instanceNameXml) + "</wsman:SelectorSet></wsa:ReferenceParameters></wsa:EndpointReference>";
}

// A JSON object of the class holding its keys, a reference key as an
// object of its own.
std::string jsonRef(const std::string& instanceNameXml)
{
    std::string json = "{\"@type\":" + Methods::jsonText(TAVRA_SCHEMA + classOf(instanceNameXml));
    for (const Key& k : keyBindings(instanceNameXml))
        json += "," + Methods::jsonText(k.name) + ":" +
                (k.reference.empty() ? Methods::jsonText(k.value) : jsonRef(k.reference));
    return json + "}";
}

// ---- a method's answer in one form for every protocol

struct Outcome {
    std::string error = "0";                    // "0", or what failed
    std::string returned = "<none>";            // the return value
    std::string outputs;                        // cimxmlOutputs' form
    std::map<std::string, std::string> output;  // reference outputs, by name
    std::string raw;
    // "<return value> <outputs>", or the error.
    std::string answer() const { return error == "0" ? returned + " " + outputs : error; }
};

// The INSTANCENAME of a REST reference object (keys of string values, the
// members named "<prefix>$<key>").
std::string fromJson(const std::string& json)
{
    const std::string cls = jq(json, ".[\"@type\"] // \"\" | split(\"/\") | last");
    std::vector<std::pair<std::string, std::string>> keys;
    for (const std::string& line :
         tirsae2e::lines(jq(json, "to_entries | map(select((.key | test(\"[$]\")) and (.key | startswith(\"xmlns$\") | not))) | .[] | "
                                  "((.key | sub(\"^[^$]*[$]\"; \"\")) + \"\\t\" + (.value | tostring))")))
        if (line.find('\t') != std::string::npos)
            keys.push_back({line.substr(0, line.find('\t')), line.substr(line.find('\t') + 1)});
    std::sort(keys.begin(), keys.end());
    return cls.empty() ? std::string() : tirsae2e::instanceName(cls, keys);
}

// The REST path of an instance below its namespace
// (/instances/<class>/<key>::<value>,...), a reference key as the path of
// the instance it names, namespace first, in parentheses. The server reads
// every key after the first plain one as plain, so references lead.
std::string restPath(const std::string& instanceNameXml)
{
    std::vector<Key> keys = keyBindings(instanceNameXml);
    std::stable_partition(keys.begin(), keys.end(), [](const Key& k) { return !k.reference.empty(); });
    std::string path = "/instances/" + classOf(instanceNameXml) + "/";
    for (size_t i = 0; i < keys.size(); ++i)
        path += (i == 0 ? "" : ",") + keys[i].name + "::" +
                (keys[i].reference.empty() ? Methods::percentEncoded(keys[i].value)
                                           : "(/" + std::string(NS) + restPath(keys[i].reference) + ")");
    return path;
}

// A property's text as the REST adapter's checker compares the protocols:
// booleans in lower case, date-times as their 14 digits (CIM-XML writes
// the CIM form, JSON the XML Schema one).
std::string normalText(const std::string& text)
{
    if (text == "TRUE" || text == "FALSE")
        return text == "TRUE" ? "true" : "false";
    static const std::regex cim("^([0-9]{14})\\.[0-9]{6}[+-][0-9]{3}$");
    static const std::regex xsd("^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})[\\s\\S]*");
    std::smatch m;
    if (std::regex_match(text, m, cim))
        return m[1].str();
    if (std::regex_match(text, m, xsd))
        return m[1].str() + m[2].str() + m[3].str() + m[4].str() + m[5].str() + m[6].str();
    return text;
}

// One instance as a read gives it, in one form whichever protocol read it:
// each property that holds a value, by name, in property()'s text (an
// array as {a,b}), a reference as the INSTANCENAME it names.
struct Reading {
    std::string error = "0";  // "0", or what failed (an answer not of one instance too)
    std::map<std::string, std::string> values;
    std::string url;  // the REST read's

    // "<absent>" when it holds none.
    std::string property(const std::string& name) const
    {
        const auto at = values.find(name);
        return at == values.end() ? std::string("<absent>") : at->second;
    }
};

// A line of jq's @tsv with its escapes undone, split at its tabs.
std::vector<std::string> tsvFields(const std::string& line)
{
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\t') {
            fields.emplace_back();
        } else if (line[i] == '\\' && i + 1 < line.size()) {
            const char c = line[++i];
            fields.back() += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
            fields.back() += line[i];
        }
    }
    return fields;
}

class Client : public Masking {
public:
    Client(const SimRun& run, Protocol protocol) : Masking(run, PLUS80), protocol(protocol), _run(run), _methods(run) {}

    Outcome call(const std::string& target, const std::string& method, const std::vector<Arg>& args,
                 double limitSeconds = 300) const
    {
        switch (protocol) {
        case Protocol::WsMan:
            return overWsMan(target, method, args);
        case Protocol::Rest:
            return overRest(target, method, args);
        case Protocol::CimXml:
            break;
        }
        std::string params;
        for (const Arg& a : args) {
            if (a.type == "ref")
                params += a.array ? references(a.name, a.values) : reference(a.name, a.values[0]);
            else
                params += tirsae2e::param(a.name, a.type, a.values[0]);
        }
        const Reply r = invokeWithin(target, method, params, limitSeconds);
        Outcome o;
        o.raw = r.body;
        o.error = error(r);
        if (o.error != "0")
            return o;
        o.returned = returnValue(r);
        o.outputs = cimxmlOutputs(r.body);
        static const std::regex name("<PARAMVALUE NAME=\"([^\"]*)\"[^>]*>\\s*<VALUE.REFERENCE>");
        for (std::sregex_iterator it(r.body.begin(), r.body.end(), name), end; it != end; ++it) {
            const std::vector<std::string> names =
                outerNames(r.body.substr(static_cast<size_t>(it->position(0))));
            o.output[(*it)[1].str()] = names.empty() ? std::string() : names[0];
        }
        return o;
    }

    // The instances of the class as the run's protocol enumerates them, in
    // simarray_check.py's normalised form; failure names what went wrong.
    std::string enumerated(const std::string& cls, std::string& failure) const
    {
        if (protocol == Protocol::WsMan) {
            const std::vector<std::string> files = wsmanEnumerate(_run, cls, 5, failure);
            if (!failure.empty())
                return std::string();
            std::vector<std::string> args = {"wsman", _run.dir + "/providers/simarray/SimArray_prg.xml"};
            args.insert(args.end(), files.begin(), files.end());
            return normalised(args, failure);
        }
        if (protocol == Protocol::Rest)
            return restFeed(_run, "/types/" + cls + "/instances", "application/json", failure);
        return _run.wbemcliRead({"ei", _run.path(cls)}, failure);
    }

    // GetInstance of the instance, over REST a GET of its path in JSON
    // (WS-Management reads over CIM-XML).
    Reading read(const std::string& instanceNameXml) const
    {
        Reading one;
        if (protocol != Protocol::Rest) {
            const Reply r = get(instanceNameXml);
            one.error = error(r);
            const std::vector<std::string> instances = instancesOf(r.body);
            if (one.error == "0" && instances.size() != 1)
                one.error = std::to_string(instances.size()) + " instances";
            if (one.error != "0")
                return one;
            static const std::regex element(
                "<(PROPERTY(?:\\.ARRAY|\\.REFERENCE)?) NAME=\"([^\"]*)\"[^>]*>[\\s\\S]*?</\\1>");
            const std::string& instance = instances[0];
            for (std::sregex_iterator it(instance.begin(), instance.end(), element), end; it != end; ++it) {
                const std::string name = (*it)[2].str();
                if ((*it)[1].str() == "PROPERTY.REFERENCE") {
                    const std::string target = referenceProperty((*it)[0].str(), name);
                    if (!target.empty())
                        one.values[name] = target;
                } else if (property((*it)[0].str(), name) != "<absent>") {
                    one.values[name] = normalText(property((*it)[0].str(), name));
                }
            }
            return one;
        }
        std::string file;
        const std::string path = restPath(instanceNameXml);
        one.url = _run.httpUrl() + "/qumo/tavra/" + NS + path;
        const Reply r = _run.rest(path, "application/json", file);
        if (r.status != 200) {
            one.error = "HTTP " + std::to_string(r.status) + " " + r.body.substr(0, 2000);
            return one;
        }
        // The number of entries, then a line per property: name, kind, text.
        const std::vector<std::string> shown = tirsae2e::lines(jq(
            r.body, "(.entries | length), (.entries[0].content // {} | to_entries[] | "
                    "select((.key | startswith(\"i$\")) and .value != null) | .value as $v | ($v | type) as $t | "
                    "[(.key | ltrimstr(\"i$\")), (if $t == \"object\" then \"ref\" else \"value\" end), "
                    "(if $t == \"object\" then ($v | tojson) elif $t == \"array\" then "
                    "\"{\" + ($v | map(tostring) | join(\",\")) + \"}\" else ($v | tostring) end)] | @tsv)"));
        if (shown.empty() || shown[0] != "1") {
            one.error = (shown.empty() ? std::string("no") : shown[0]) + " entries: " + r.body.substr(0, 2000);
            return one;
        }
        for (size_t i = 1; i < shown.size(); ++i) {
            std::vector<std::string> fields = tsvFields(shown[i]);
            fields.resize(3);  // an empty text loses its tab to the trimming
            one.values[fields[0]] = fields[1] == "ref" ? fromJson(fields[2]) : normalText(fields[2]);
        }
        return one;
    }

    // Each read as "<PercentComplete> <OperationalStatus> <JobState>",
    // errors read past (Methods::statusReads over the run's protocol).
    std::vector<std::string> statusReads(const std::string& job) const
    {
        return jobReads(10, true, [&] {
            const Reading r = read(job);
            return JobRead{r.error, r.property("PercentComplete"),
                           r.property("PercentComplete") + " " + r.property("OperationalStatus") + " " +
                               r.property("JobState")};
        });
    }
    // Each read's PercentComplete, an error the last
    // (Provisioning::readUntilComplete over the run's protocol).
    std::vector<std::string> percentReads(const std::string& job) const
    {
        return jobReads(5, false, [&] {
            const Reading r = read(job);
            return JobRead{r.error, r.property("PercentComplete"), r.property("PercentComplete")};
        });
    }

    const Protocol protocol;

private:
    Outcome overWsMan(const std::string& target, const std::string& method, const std::vector<Arg>& args) const
    {
        std::string params;
        for (const Arg& a : args)
            for (const std::string& v : a.values)
                params += "<p:" + a.name + ">" + (a.type == "ref" ? wsmanEpr(v) : tirsae2e::xmlEscaped(v)) + "</p:" +
                          a.name + ">";
        Outcome o;
        o.raw = _methods.wsmanInvoke(target, method, params);
        if (o.raw.compare(0, 4, "200\n") != 0) {
            o.error = "HTTP " + o.raw.substr(0, o.raw.find('\n'));
            return o;
        }
        const std::string out = element(o.raw, method + "_OUTPUT");
        o.returned = element(out, "ReturnValue");
        o.outputs = wsmanOutputs(out);
        static const std::regex child("<(?:[A-Za-z0-9_]+:)?([A-Za-z0-9_]+)(?:\\s[^>]*)?>([\\s\\S]*?)</(?:[A-Za-z0-9_]+:)?\\1>");
        for (std::sregex_iterator it(out.begin(), out.end(), child), end; it != end; ++it)
            if (!element((*it)[2].str(), "ResourceURI").empty())
                o.output[(*it)[1].str()] = fromEndpoint((*it)[2].str());
        return o;
    }

    Outcome overRest(const std::string& target, const std::string& method, const std::vector<Arg>& args) const
    {
        std::string members;
        for (const Arg& a : args) {
            std::string v;
            for (const std::string& one : a.values) {
                const bool number = a.type != "string" && a.type != "ref";
                v += (v.empty() ? "" : ",") + (a.type == "ref" ? jsonRef(one) : number ? one : Methods::jsonText(one));
            }
            members += (members.empty() ? "" : ",") + Methods::jsonText(a.name) + ":" + (a.array ? "[" + v + "]" : v);
        }
        std::string file;
        const Reply r = _methods.restInvoke(target, method, members, file);
        Outcome o;
        o.raw = std::to_string(r.status) + "\n" + r.body;
        if (r.status != 200) {
            o.error = "HTTP " + std::to_string(r.status);
            return o;
        }
        o.returned = restReturnValue(r.body);
        o.outputs = restOutputs(r.body);
        for (const std::string& name : tirsae2e::lines(
                 jq(r.body, ".entries[0].content[\"i$parameters\"] // {} | to_entries | "
                            "map(select((.value | type) == \"object\")) | .[].key")))
            o.output[name.substr(name.find('$') + 1)] =
                fromJson(jq(r.body, ".entries[0].content[\"i$parameters\"][" + Methods::jsonText(name) + "]"));
        return o;
    }

    const SimRun& _run;
    const Methods _methods;
};

// ---- the indications of each step

// The kind and source class of an export ("Creation Corv_VolumeView").
std::string kindOf(const std::string& body)
{
    const Export e = exportOf(body);
    std::string kind = e.indication;
    for (const char* prefix : {"TIRSA_Inst", "CIM_Inst"})
        if (kind.compare(0, std::string(prefix).size(), prefix) == 0)
            kind = kind.substr(std::string(prefix).size());
    return kind + " " + e.sourceClass;
}

// The whole error of a handler that raised the object layer's exception
// with the detail: the CIM status and its text around the exception's
// reason in words, in process and out of process alike.
std::string raisedBy(const std::string& status, const std::string& detail)
{
    return status + ". (" + detail + ")";
}

// A normalised enumeration of synchronizations without their ends, which
// wbemcli's form leaves out.
std::string withoutEnds(const std::string& normalisedForm)
{
    return normalisedForm.empty()
               ? normalisedForm
               : jq(normalisedForm, "del(.entries[].props.SystemElement, .entries[].props.SyncedElement)");
}

class SimArrayScenario : public ::testing::TestWithParam<Way> {
protected:
    void SetUp() override
    {
        const Way& way = GetParam();
        Options o;
        o.outOfProcess = way.process != Process::InProcess;
        // A volume's job runs long enough to be read running.
        o.conf = {{"corv_vol_create_delay_sec", "2"}};
        // DeleteGroup then waits: time to kill the host.
        if (way.process == Process::HostKilled)
            o.conf.push_back({"corv_unexport_delay_sec", "8"});
        run.reset(new SimRun(o));
        ASSERT_TRUE(run->started) << run->diagnostics();
        // The administrator's account is made with the server stopped.
        ASSERT_EQ(4, run->stop()) << run->diagnostics();
        ASSERT_EQ(0, servertest::createAccount(run->conf, run->dir, run->password.c_str(), ADMIN, ADMIN_PASSWORD,
                                               "administrator"))
            << servertest::accountOutput(run->dir);
        ASSERT_TRUE(run->start()) << run->diagnostics();
        run->login = std::string(ADMIN) + ":" + ADMIN_PASSWORD;
        if (o.outOfProcess) {
            ASSERT_TRUE(cimomtest::waitUntil([&] { return run->hosts().size() == 1; }, 60)) << run->diagnostics();
        }
        ASSERT_TRUE(listener.ready);
        client.reset(new Client(*run, way.protocol));
        ASSERT_EQ("", client->subscribe(listener)) << run->diagnostics();
    }
    void TearDown() override
    {
        if (run) {
            expectNoDanglingEnds(*run);
            EXPECT_EQ(4, run->stop()) << run->diagnostics();
            EXPECT_TRUE(cimomtest::waitUntil([&] { return run->hosts().empty(); }, 30));
        }
    }

    // The step's exports: waits for as many as expected, checks each
    // against the DTD, and that they are the expected ones, in any order
    // within the step and after every export of the steps before.
    void expectExports(const char* step, std::vector<std::string> expected)
    {
        SCOPED_TRACE(std::string("exports of ") + step);
        const size_t wanted = seen + expected.size();
        listener.received(wanted, 60, 0);
        std::vector<std::string> all = listener.bodies();
        std::vector<std::string> kinds;
        for (size_t i = seen; i < std::min(all.size(), wanted); ++i) {
            kinds.push_back(kindOf(all[i]));
            EXPECT_EQ("", indicationtest::dtdVerdict(run->dir + "/export" + std::to_string(i) + ".check", all[i]));
        }
        std::sort(kinds.begin(), kinds.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, kinds) << run->diagnostics();
        seen = wanted;
    }

    std::unique_ptr<SimRun> run;
    std::unique_ptr<Client> client;
    tirsae2e::Listener listener;
    size_t seen = 0;  // the exports of the steps done
};

// The job's reads until complete: "<PercentComplete> <OperationalStatus>
// <JobState>".
std::vector<std::string> reads(const Client& c, const std::string& job)
{
    return c.statusReads(job);
}

TEST_P(SimArrayScenario, FromTheListOfPoolsToTheDeletionOfAReplica)
{
    const Way& way = GetParam();
    Client& c = *client;
    const bool everyStep = way.protocol == Protocol::CimXml;
    const std::string system = c.only("Corv_StorageSystem");
    const std::string configuration = c.service();
    const std::string pool = c.pool();
    const std::string controller = c.controllerService();
    const std::string replication = c.only(REPLICATION, c.system());
    ASSERT_FALSE(system.empty() || configuration.empty() || pool.empty() || controller.empty() ||
                 replication.empty())
        << run->diagnostics();

    // 0. How an SMI-S client finds the array: by Associators from its
    // registered profile in interop to its system in root/vantor, then by
    // AssociatorNames the system's pools, volumes and services and a
    // volume's pool.
    const auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    if (everyStep) {
        const std::string profile =
            "<INSTANCENAME CLASSNAME=\"QUMO_RegisteredProfile\"><KEYBINDING NAME=\"InstanceID\">"
            "<KEYVALUE VALUETYPE=\"string\">CORVANTA-+-000290017351-+-Array</KEYVALUE></KEYBINDING>"
            "</INSTANCENAME>";
        const Reply systems = c.interop("Associators", iparam("ObjectName", profile) +
                                                           iparam("ResultClass", className("CIM_ComputerSystem")));
        EXPECT_EQ(std::vector<std::string>{named(system)}, namedAll(instanceNames(systems.body)))
            << systems.body.substr(0, 3000);
        EXPECT_NE(std::string::npos, systems.body.find("<NAMESPACE NAME=\"vantor\"/>"))
            << "the system is in root/vantor";

        // The system's pools: those it hosts (CIM_HostedStoragePool, every
        // pool of the data) and its storage resource pools.
        const std::vector<std::string> hosted = {
            "Corv_PrimordialStoragePool.InstanceID=CORVANTA-+-000290017351-+-P-+-PRIMORDIAL",
            "Corv_VirtualProvisioningPool.InstanceID=CORVANTA-+-000290017351-+-TP-+-TP00001",
            "Corv_VirtualProvisioningPool.InstanceID=CORVANTA-+-000290017351-+-TP-+-TP00002",
            "Corv_VirtualProvisioningPool.InstanceID=CORVANTA-+-000290017351-+-TP-+-TP00003"};
        EXPECT_EQ(hosted, sorted(namedAll(c.associatorNames(system, "CIM_StoragePool", "CIM_HostedStoragePool"))));
        std::vector<std::string> pools = hosted;
        pools.push_back("Corv_SRPStoragePool.InstanceID=CORVANTA-+-000290017351-+-SR-+-SRP_1");
        pools.push_back("Corv_SRPStoragePool.InstanceID=CORVANTA-+-000290017351-+-SR-+-SRP_2");
        EXPECT_EQ(sorted(pools), sorted(namedAll(c.associatorNames(system, "CIM_StoragePool"))));
        const std::vector<std::string> services = sorted(namedAll(c.associatorNames(system, "CIM_Service")));
        for (const std::string& s : {configuration, controller, replication})
            EXPECT_TRUE(std::binary_search(services.begin(), services.end(), named(s))) << named(s);
        const std::vector<std::string> volumes = c.associatorNames(system, "CIM_StorageVolume");
        EXPECT_EQ(40u, volumes.size());
        EXPECT_EQ(sorted(namedAll(volumes)),
                  sorted(namedAll(c.associatorNames(system, "CIM_StorageVolume", "CIM_SystemDevice"))));
        ASSERT_FALSE(volumes.empty());
        const std::vector<std::string> itsPool =
            c.associatorNames(volumes[0], "CIM_StoragePool", "CIM_AllocatedFromStoragePool");
        ASSERT_EQ(1u, itsPool.size()) << named(volumes[0]);
        const std::vector<std::string> poolVolumes =
            namedAll(c.associatorNames(itsPool[0], "CIM_StorageVolume", "CIM_AllocatedFromStoragePool"));
        EXPECT_NE(poolVolumes.end(), std::find(poolVolumes.begin(), poolVolumes.end(), named(volumes[0])))
            << "the volume is among its pool's";
    }

    // 1. The pools, and the size range of one.
    if (everyStep) {
        std::string failure;
        const std::string expected =
            normalised({"records", "--plus", PLUS80, "--hide-farlight", run->dir + "/providers/simarray/SimArray_instances.xml",
                        "Corv_PrimordialStoragePool", "Corv_VirtualProvisioningPool"},
                       failure);
        ASSERT_EQ("", failure);
        const std::string served = run->wbemcliRead({"ei", run->path("CIM_StoragePool")}, failure);
        ASSERT_EQ("", failure) << run->diagnostics();
        // The data file's pools as they are, and the two resource pools
        // the session adds with a virtual pool in each.
        const std::string added = "(.props.InstanceID | test(\"SR-[+]-SRP_|TP-[+]-DG1_FBA10K_SRP_\"))";
        EXPECT_EQ(jq(expected, ".entries"), jq(served, ".entries | map(select(" + added + " | not))"));
        EXPECT_EQ("Corv_SRPStoragePool CORVANTA-+-000290017351-+-SR-+-SRP_1,"
                  "Corv_SRPStoragePool CORVANTA-+-000290017351-+-SR-+-SRP_2,"
                  "Corv_VirtualProvisioningPool CORVANTA-+-000290017351-+-TP-+-DG1_FBA10K_SRP_1,"
                  "Corv_VirtualProvisioningPool CORVANTA-+-000290017351-+-TP-+-DG1_FBA10K_SRP_2",
                  jq(served, "[.entries[] | select(" + added + ") | .class + \" \" + .props.InstanceID] | sort | join(\",\")"));
        // Every pool says whether it is primordial.
        EXPECT_EQ("[]", jq(served, "[.entries[] | select(.props.Primordial == null) | .props.InstanceID]"));
        const Outcome range = c.call(pool, "GetSupportedSizeRange", {});
        EXPECT_EQ("0 MaximumVolumeSize=17592186961920 MinimumVolumeSize=1966080 VolumeSizeDivisor=1966080",
                  range.answer())
            << range.raw;
    }
    const std::vector<std::string> volumesBefore = c.associators(system, "CIM_StorageVolume");
    // The volumes a client lists: the data's 40 and what it made, each once.
    const auto volumeList = [&] {
        return namedAll(instanceNames(
            run->intrinsic("EnumerateInstanceNames", iparam("ClassName", className("CIM_StorageVolume"))).body));
    };
    const std::vector<std::string> dataVolumes = volumeList();
    if (everyStep) {
        ASSERT_EQ(40u, dataVolumes.size()) << run->diagnostics();
    }

    // 2. A volume by its job.
    const Outcome made = c.call(configuration, CREATE,
                                {ref("InPool", pool), value("ElementName", "string", "vol1"),
                                 value("Size", "uint64", GIB)});
    ASSERT_EQ(std::string(JOB_STARTED) + " Size=" + GIB, made.answer()) << made.raw;
    const std::string job = made.output.at("Job");
    {
        // Listed, it runs (4), from its start on.
        std::string listedJob;
        for (const std::string& i : instancesOf(run->enumerate("QX_ConcreteJob").body))
            if (property(i, "InstanceID") == key(job, "InstanceID"))
                listedJob = i;
        const std::string listed = property(listedJob, "PercentComplete") + " " +
                                   property(listedJob, "OperationalStatus") + " " + property(listedJob, "JobState");
        EXPECT_TRUE(std::regex_match(listed, std::regex("[0-9]+ \\{2\\} 4"))) << listed;
    }
    EXPECT_EQ("", runsThenEnds(reads(c, job), "100 {17,2} 7"));
    expectExports("the volume", {"Creation Corv_StorageVolume", "Creation Corv_VolumeView",
                                 "Modification Corv_VirtualProvisioningPool"});
    const std::vector<std::string> ofJob = c.associators(job, "CIM_StorageVolume");
    ASSERT_EQ(1u, ofJob.size()) << run->diagnostics();
    const std::string vol1 = ofJob[0];
    {
        const Reading shown = c.read(vol1);
        EXPECT_EQ("0", shown.error) << shown.url;
        EXPECT_EQ("vol1 512 2097152 2097152", shown.property("ElementName") + " " + shown.property("BlockSize") +
                                                   " " + shown.property("NumberOfBlocks") + " " +
                                                   shown.property("ConsumableBlocks"));
    }
    if (everyStep) {
        std::vector<std::string> expected = dataVolumes;
        expected.push_back(named(vol1));
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> listed = volumeList();
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(expected, listed);
        // The new volume is its pool's.
        const std::vector<std::string> ofPool =
            namedAll(c.associatorNames(pool, "CIM_StorageVolume", "CIM_AllocatedFromStoragePool"));
        EXPECT_NE(ofPool.end(), std::find(ofPool.begin(), ofPool.end(), named(vol1)));
        EXPECT_EQ((std::vector<std::string>{named(pool)}),
                  namedAll(c.associatorNames(vol1, "CIM_StoragePool", "CIM_AllocatedFromStoragePool")));

        // A volume larger than the pool: its job fails, nothing is made or
        // taken; a size of 0 is refused at once.
        const std::string space = c.read(pool).property("RemainingManagedSpace");
        const std::string tooBig = "18446744073709551615";
        const Outcome big = c.call(configuration, CREATE,
                                   {ref("InPool", pool), value("ElementName", "string", "too big"),
                                    value("Size", "uint64", tooBig)});
        ASSERT_EQ(std::string(JOB_STARTED) + " Size=" + tooBig, big.answer()) << big.raw;
        EXPECT_EQ("", runsThenEnds(reads(c, big.output.at("Job")), "100 {17,6} 10"));
        const Reading failed = c.read(big.output.at("Job"));
        // The pool as a client names it, on every protocol.
        EXPECT_EQ("Error|No space left in pool Corv_VirtualProvisioningPool.InstanceID="
                  "\"CORVANTA-+-000290017351-+-TP-+-TP00001\"",
                  failed.property("Status") + "|" + failed.property("ErrorDescription"));
        const Outcome zero = c.call(configuration, CREATE,
                                    {ref("InPool", pool), value("ElementName", "string", "empty"),
                                     value("Size", "uint64", "0")});
        EXPECT_EQ("5 Size=0", zero.answer()) << zero.raw;
        EXPECT_EQ(space, c.read(pool).property("RemainingManagedSpace"));
        std::vector<std::string> after = volumeList();
        std::sort(after.begin(), after.end());
        EXPECT_EQ(expected, after);
        expectExports("the refused volumes", {});
    }

    // 3. The volume masked to a host.
    const Outcome id = c.call(c.hardwareIdService(), "CreateStorageHardwareID",
                              {value("StorageID", "string", STORAGE_ID), value("VantorNodeID", "string", NODE_ID),
                               value("VantorHostName", "string", "host1")});
    EXPECT_EQ("0 HardwareID=QX_StorageHardwareID", id.answer()) << id.raw;
    const std::string hardwareId = c.hardwareIdOf(NODE_ID, STORAGE_ID);
    const std::vector<std::string> ports = c.endpoints(2);
    ASSERT_EQ(2u, ports.size());
    struct Group {
        const char* name;
        GroupKind kind;
        std::vector<std::string> members;
        const char* cls;
    };
    const std::vector<Group> kinds = {{"host1_SG", GroupKind::Device, {vol1}, "QX_DeviceMaskingGroup"},
                                      {"host1_PG", GroupKind::Target, ports, "QX_TargetMaskingGroup"},
                                      {"host1_IG", GroupKind::Initiator, {hardwareId}, "QX_InitiatorMaskingGroup"}};
    std::vector<std::string> groups;
    for (const Group& g : kinds) {
        const Outcome r = c.call(controller, "CreateGroup",
                                 {value("GroupName", "string", g.name),
                                  value("Type", "uint16", std::to_string(static_cast<int>(g.kind))),
                                  refs("Members", g.members)});
        EXPECT_EQ(std::string("0 MaskingGroup=") + g.cls, r.answer()) << g.name << " " << r.raw;
        groups.push_back(r.output.count("MaskingGroup") ? r.output.at("MaskingGroup") : std::string());
    }
    const Outcome viewMade = c.call(controller, "CreateMaskingView",
                                    {value("ElementName", "string", "host1_MV"), refs("DeviceMaskingGroup", {groups[0]}),
                                     refs("TargetMaskingGroup", {groups[1]}), refs("InitiatorMaskingGroup", {groups[2]})});
    ASSERT_EQ(JOB_STARTED, viewMade.answer()) << viewMade.raw;
    EXPECT_EQ((std::vector<std::string>{"100"}), c.percentReads(viewMade.output.at("Job")));
    const std::string view = c.viewOf("host1_MV");
    EXPECT_EQ(namedAll({vol1}), c.related(view, "CIM_StorageVolume"));
    EXPECT_EQ(namedAll({hardwareId}), c.related(view, "QX_StorageHardwareID"));
    if (everyStep) {
        // A name that names a group of the kind already, and a kind the
        // array does not know are refused, and make nothing.
        for (const Arg& type : {value("Type", "uint16", "4"), value("Type", "uint16", "9")}) {
            const Outcome r = c.call(controller, "CreateGroup",
                                     {value("GroupName", "string", type.values[0] == "4" ? "host1_SG" : "host1_XG"),
                                      type, refs("Members", {vol1})});
            EXPECT_EQ("5 ", r.answer()) << r.raw;
        }
        EXPECT_EQ(namedAll({vol1}), c.related(groups[0], "CIM_StorageVolume"));
    }
    expectExports("the masking", {});

    // 4. A replica of the volume.
    const Outcome replica =
        c.call(replication, "CreateElementReplica", {ref("SourceElement", vol1), value("SyncType", "uint16", "6")});
    ASSERT_EQ(JOB_STARTED, replica.answer()) << replica.raw;
    const std::string replicaJob = replica.output.at("Job");
    EXPECT_EQ("CreateReplica", c.read(replicaJob).property("Notify"));
    EXPECT_EQ((std::vector<std::string>{"100"}), c.percentReads(replicaJob));
    expectExports("the replica", {"Creation Corv_StorageVolume", "Creation Corv_VolumeView",
                                  "Modification Corv_VirtualProvisioningPool"});
    std::string target;
    for (const std::string& v : c.associators(system, "CIM_StorageVolume"))
        if (std::find(volumesBefore.begin(), volumesBefore.end(), v) == volumesBefore.end() &&
            key(v, "DeviceID") != key(vol1, "DeviceID"))
            target = v;
    ASSERT_FALSE(target.empty()) << run->diagnostics();
    {
        // Its source's size, in the source's blocks.
        const Reading made = c.read(target);
        EXPECT_EQ("12 512 2097152 2097152", made.property("Usage") + " " + made.property("BlockSize") + " " +
                                                made.property("NumberOfBlocks") + " " +
                                                made.property("ConsumableBlocks"));
    }
    const auto records = [&] { return instancesOf(run->enumerate(SYNCHRONIZED).body); };
    const auto shownRecord = [&](const std::string& i) {
        std::string text;
        for (const char* p : {"SyncType", "ReplicaType", "SyncState", "CopyType", "PercentSynced", "CopyState",
                              "VantorCopyState"})
            text += std::string(text.empty() ? "" : " ") + p + "=" + property(i, p);
        return text + " " + named(referenceProperty(i, "SystemElement")) + " " +
               named(referenceProperty(i, "SyncedElement"));
    };
    const std::string pairOf = named(vol1) + " " + named(target);
    std::vector<std::string> listed = records();
    ASSERT_EQ(1u, listed.size()) << run->diagnostics();
    EXPECT_EQ("SyncType=6 ReplicaType=2 SyncState=6 CopyType=3 PercentSynced=100 CopyState=0 VantorCopyState=<absent> " +
                  pairOf,
              shownRecord(listed[0]));
    {
        std::string failure;
        const std::string one = run->wbemcliRead({"ei", run->path(SYNCHRONIZED)}, failure);
        EXPECT_EQ(withoutEnds(one), withoutEnds(c.enumerated(SYNCHRONIZED, failure))) << failure;
    }
    const std::string record = outerNames(run->enumerate(SYNCHRONIZED).body).at(0);
    const Outcome relations = c.call(replication, "GetReplicationRelationships", {});
    EXPECT_EQ("0", relations.error == "0" ? relations.returned : relations.error) << relations.raw;
    if (way.protocol == Protocol::CimXml) {
        size_t from = relations.raw.find("NAME=\"Synchronizations\"");
        EXPECT_EQ(std::vector<std::string>{record},
                  outerNames(from == std::string::npos ? std::string()
                                                       : whole(relations.raw, "VALUE.REFARRAY", from)));
    } else {
        EXPECT_NE(std::string::npos, relations.raw.find(classOf(record))) << relations.raw;
    }

    // 5. Its synchronization changed: split, resumed, roles reversed.
    struct Change {
        const char* operation;
        const char* copyStates;  // of the one record afterwards; null: not fixed
        bool swapped;
    };
    std::string current = record;
    for (const Change& ch : std::vector<Change>{{"10", "3 3", false}, {"11", "10 10", false}, {"20", nullptr, true}}) {
        SCOPED_TRACE(std::string("operation ") + ch.operation);
        const Outcome r = c.call(replication, "ModifyReplicaSynchronization",
                                 {value("Operation", "uint16", ch.operation), ref("Synchronization", current),
                                  refs("SyncPair", {current})});
        EXPECT_EQ("0 Job=QX_ConcreteJob", r.answer()) << r.raw;
        listed = records();
        ASSERT_EQ(1u, listed.size()) << run->diagnostics();
        if (ch.copyStates != nullptr) {
            EXPECT_EQ(ch.copyStates, property(listed[0], "CopyState") + " " + property(listed[0], "VantorCopyState"));
        }
        EXPECT_EQ(ch.swapped ? named(target) + " " + named(vol1) : pairOf,
                  named(referenceProperty(listed[0], "SystemElement")) + " " +
                      named(referenceProperty(listed[0], "SyncedElement")));
        current = outerNames(run->enumerate(SYNCHRONIZED).body).at(0);
        // Its name leads to the record of these ends.
        const Reading byName = c.read(current);
        ASSERT_EQ("0", byName.error) << byName.url << "\n" << run->diagnostics();
        EXPECT_EQ(named(referenceProperty(listed[0], "SystemElement")) + " " +
                      named(referenceProperty(listed[0], "SyncedElement")),
                  named(byName.property("SystemElement")) + " " + named(byName.property("SyncedElement")));
    }
    expectExports("the synchronization changes", {});

    // 6. Forced failures: the next call fails and leaves nothing, the one
    // after succeeds.
    std::string unread;  // the volume of the job nobody reads
    if (everyStep) {
        const Outcome set = c.call(configuration, "SetFailOnDemand",
                                   {value("MethodName", "string", CREATE), value("Count", "uint16", "1")});
        EXPECT_EQ("0 ", set.answer()) << set.raw;
        const size_t jobsBefore = c.names("QX_ConcreteJob").size();
        const Outcome failed = c.call(configuration, CREATE,
                                      {ref("InPool", pool), value("ElementName", "string", "failing"),
                                       value("Size", "uint64", GIB)});
        EXPECT_EQ(raisedBy("1 A general error occurred that is not covered by a more specific error code",
                           std::string("ERROR  Fail on Demand ") + CREATE),
                  failed.error);
        EXPECT_EQ(jobsBefore, c.names("QX_ConcreteJob").size());
        const Outcome next = c.call(configuration, CREATE,
                                    {ref("InPool", pool), value("ElementName", "string", "after"),
                                     value("Size", "uint64", GIB)});
        EXPECT_EQ(std::string(JOB_STARTED) + " Size=" + GIB, next.answer()) << next.raw;
        // Nobody reads its job: it ends by its clock, its volume made.
        expectExports("the job nobody reads", {"Creation Corv_StorageVolume", "Creation Corv_VolumeView",
                                               "Modification Corv_VirtualProvisioningPool"});
        const std::vector<std::string> ofNext =
            next.output.count("Job") ? c.associators(next.output.at("Job"), "CIM_StorageVolume")
                                     : std::vector<std::string>();
        ASSERT_EQ(1u, ofNext.size()) << run->diagnostics();
        unread = ofNext[0];
        EXPECT_EQ("after", c.read(unread).property("ElementName"));

        const Outcome groupSet = c.call(controller, "SetFailOnDemand",
                                        {value("MethodName", "string", "CreateGroup"), value("Count", "uint16", "1")});
        EXPECT_EQ("0 ", groupSet.answer()) << groupSet.raw;
        const std::vector<Arg> spare = {value("GroupName", "string", "spare_SG"), value("Type", "uint16", "4"),
                                        refs("Members", {vol1})};
        const Outcome groupFailed = c.call(controller, "CreateGroup", spare);
        EXPECT_EQ(raisedBy("6 The requested object cannot be found", "Not found: ERROR Create Group failed , CreateGroup"),
                  groupFailed.error);
        // The failed call's group, made before its forced failure, went
        // with it: the name is free, and another call takes a second one.
        const Outcome groupTaken = c.call(controller, "CreateGroup", spare);
        EXPECT_EQ("0 MaskingGroup=QX_DeviceMaskingGroup", groupTaken.answer()) << groupTaken.raw;
        std::vector<Arg> other = spare;
        other[0] = value("GroupName", "string", "spare2_SG");
        const Outcome groupNext = c.call(controller, "CreateGroup", other);
        EXPECT_EQ("0 MaskingGroup=QX_DeviceMaskingGroup", groupNext.answer()) << groupNext.raw;
        expectExports("the forced failures", {});
    }

    // 7. A restart keeps all of it, a client's renames too.
    if (everyStep) {
        const std::string data0A04 = tirsae2e::instanceName(
            "Corv_StorageVolume", {{"CreationClassName", "Corv_StorageVolume"},
                                   {"DeviceID", "0A04"},
                                   {"SystemCreationClassName", "Corv_StorageSystem"},
                                   {"SystemName", std::string("CORVANTA") + PLUS80 + "000290017351"}});
        const auto modify = [&](const std::string& name, const std::string& property, const std::string& type,
                                const std::string& v) {
            const Reply r = run->intrinsic(
                "ModifyInstance",
                iparam("ModifiedInstance", "<VALUE.NAMEDINSTANCE>" + name +
                                               "<INSTANCE CLASSNAME=\"Corv_StorageVolume\"><PROPERTY NAME=\"" +
                                               property + "\" TYPE=\"" + type + "\"><VALUE>" + v +
                                               "</VALUE></PROPERTY></INSTANCE></VALUE.NAMEDINSTANCE>") +
                    tirsae2e::propertyList({property}));
            return error(r);
        };
        const auto set = [&](const std::string& name, const std::string& property, const std::string& v) {
            return error(run->intrinsic("SetProperty", iparam("InstanceName", name) +
                                                           iparam("PropertyName", "<VALUE>" + property + "</VALUE>") +
                                                           iparam("NewValue", "<VALUE>" + v + "</VALUE>")));
        };
        EXPECT_EQ("0", modify(vol1, "ElementName", "string", "vol1_renamed"));
        EXPECT_EQ("0", set(data0A04, "ElementName", "renamed_0A04"));
        // What a client may only read stays as it is, by either call.
        for (const std::string& refused :
             {modify(vol1, "BlockSize", "uint64", "4096"), set(data0A04, "BlockSize", "4096")}) {
            EXPECT_EQ("7 The requested operation is not supported. (Not supported: Property BlockSize is immutable and cannot be "
                      "changed.)",
                      refused);
        }
        EXPECT_EQ("512", c.read(data0A04).property("BlockSize"));
        EXPECT_EQ("vol1_renamed 512", c.read(vol1).property("ElementName") + " " + c.read(vol1).property("BlockSize"));
        EXPECT_EQ("renamed_0A04", c.read(data0A04).property("ElementName"));
        expectExports("the renames", {"Modification Corv_StorageVolume", "Modification Corv_StorageVolume"});
        const auto shownAll = [&] {
            std::vector<std::string> all;
            for (const std::string& n :
                 {vol1, target, data0A04, hardwareId, groups[0], groups[1], groups[2], view, job, replicaJob}) {
                const std::vector<std::string> one = instancesOf(c.get(n).body);
                all.push_back(one.size() == 1 ? one[0] : "not one instance of " + named(n));
            }
            return all;
        };
        const std::vector<std::string> before = shownAll();
        const auto lists = [&] {
            return std::vector<std::vector<std::string>>{
                c.related(view, "CIM_StorageVolume"), c.related(view, "QX_StorageHardwareID"),
                c.related(groups[0], "CIM_StorageVolume"), c.related(groups[1], "Corv_FCSCSIProtocolEndpoint"),
                c.related(groups[2], "QX_StorageHardwareID"), c.related(system, "CIM_StorageVolume"),
                c.related(job, "CIM_StorageVolume")};
        };
        const auto listsBefore = lists();
        const std::vector<std::string> recordsBefore = records();
        const unsigned shutdowns = count(run->serverLog(), "Shutdown complete");
        ASSERT_EQ(4, run->stop()) << run->diagnostics();
        EXPECT_EQ(shutdowns + 1, count(run->serverLog(), "Shutdown complete"));
        ASSERT_TRUE(run->start()) << run->diagnostics();
        if (way.process != Process::InProcess) {
            ASSERT_TRUE(cimomtest::waitUntil([&] { return run->hosts().size() == 1; }, 60)) << run->diagnostics();
        }
        EXPECT_EQ(before, shownAll());
        EXPECT_EQ("vol1_renamed renamed_0A04",
                  c.read(vol1).property("ElementName") + " " + c.read(data0A04).property("ElementName"));
        {
            std::vector<std::string> expected = dataVolumes;
            expected.insert(expected.end(), {named(vol1), named(target), named(unread)});
            std::sort(expected.begin(), expected.end());
            std::vector<std::string> listed = volumeList();
            std::sort(listed.begin(), listed.end());
            EXPECT_EQ(expected, listed);
        }
        EXPECT_EQ(listsBefore, lists());
        EXPECT_EQ(recordsBefore, records());
        EXPECT_EQ((std::vector<std::string>{"100 {17,2} 7"}), reads(c, job));
        EXPECT_EQ(listsBefore, lists());
        expectExports("the restart", {});
    }

    // 8. All of it deleted.
    const Outcome removed = c.call(replication, "ModifyReplicaSynchronization",
                                   {value("Operation", "uint16", "8"), ref("Synchronization", current),
                                    refs("SyncPair", {current})});
    EXPECT_EQ("0 Job=QX_ConcreteJob", removed.answer()) << removed.raw;
    EXPECT_TRUE(records().empty()) << run->diagnostics();
    {
        std::string failure;
        const std::string none = run->wbemcliRead({"ei", run->path(SYNCHRONIZED)}, failure);
        EXPECT_EQ(withoutEnds(none), withoutEnds(c.enumerated(SYNCHRONIZED, failure))) << failure;
        EXPECT_EQ("0", jq(none, ".entries|length"));
    }
    const Outcome viewGone = c.call(controller, "DeleteMaskingView", {ref("ProtocolController", view)});
    EXPECT_EQ(JOB_STARTED, viewGone.answer()) << viewGone.raw;
    for (size_t g = 0; g < groups.size(); ++g) {
        SCOPED_TRACE(kinds[g].name);
        const std::vector<Arg> args = {ref("MaskingGroup", groups[g])};
        if (g == 0 && way.process == Process::HostKilled) {
            // Killed while the call waits: its deletion is stored by then,
            // and the group stays gone once the host is back.
            const std::vector<pid_t> hosts = run->hosts();
            ASSERT_EQ(1u, hosts.size());
            Outcome killed;
            std::thread caller([&] { killed = c.call(controller, "DeleteGroup", args, 120); });
            const auto gone = [&] { return c.read(groups[g]).error.rfind("6 ", 0) == 0; };
            const bool waiting = cimomtest::waitUntil(gone, 30);
            const auto killedAt = std::chrono::steady_clock::now();
            if (waiting) {
                EXPECT_EQ(0, ::kill(hosts[0], SIGKILL));
            }
            caller.join();
            const double answeredAfter =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - killedAt).count();
            ASSERT_TRUE(waiting) << run->diagnostics();
            EXPECT_NE("0", killed.error) << killed.raw;
            EXPECT_LT(answeredAfter, 60.0);
            std::cout << "the killed call answered " << answeredAfter << " s after the kill" << std::endl;
            ASSERT_TRUE(cimomtest::waitUntil(
                [&] {
                    const std::vector<pid_t> now = run->hosts();
                    return now.size() == 1 && now[0] != hosts[0];
                },
                60))
                << run->diagnostics();
            EXPECT_TRUE(gone()) << c.read(groups[g]).error;
            continue;
        }
        const Outcome r = c.call(controller, "DeleteGroup", args);
        EXPECT_EQ(JOB_STARTED, r.answer()) << r.raw;
    }
    std::vector<std::string> returning;
    std::vector<std::string> ours = {vol1, target};
    if (!unread.empty())
        ours.push_back(unread);
    std::vector<std::string> deletions;
    for (const std::string& v : ours) {
        // Each made with its view, which goes with it.
        deletions.insert(deletions.end(), {"Deletion Corv_StorageVolume", "Modification Corv_VirtualProvisioningPool",
                                           "Deletion Corv_VolumeView"});
        const Outcome r = c.call(configuration, "VantorReturnToStoragePool", {refs("TheElements", {v})});
        EXPECT_EQ(JOB_STARTED, r.answer()) << r.raw;
        returning.push_back(r.output.count("Job") ? r.output.at("Job") : std::string());
    }
    for (const std::string& j : returning)
        EXPECT_EQ("100", c.read(j).property("PercentComplete"));
    // Each gives its space back to its pool.
    expectExports("the deletions", deletions);
    for (const std::string& v : c.associators(system, "CIM_StorageVolume"))
        for (const std::string& gone : ours)
            EXPECT_NE(key(gone, "DeviceID"), key(v, "DeviceID")) << v;
    if (everyStep) {
        // Gone from the list a client reads.
        std::vector<std::string> listed = volumeList();
        std::sort(listed.begin(), listed.end());
        std::vector<std::string> expected = dataVolumes;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, listed);
    }

    // Nothing more comes.
    EXPECT_EQ(seen, listener.received(seen + 1, 2, 0).size()) << run->diagnostics();
}

INSTANTIATE_TEST_SUITE_P(Ways, SimArrayScenario,
                         ::testing::Values(Way{"CimXml", Protocol::CimXml, Process::InProcess},
                                           Way{"WsMan", Protocol::WsMan, Process::InProcess},
                                           Way{"Rest", Protocol::Rest, Process::InProcess},
                                           Way{"CimXmlOutOfProcess", Protocol::CimXml, Process::OutOfProcess},
                                           Way{"CimXmlHostKilled", Protocol::CimXml, Process::HostKilled}),
                         [](const ::testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

}  // namespace
