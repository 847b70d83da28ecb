// A storage administrator's client of the simulated array through the real
// qumo: the CIM-XML answers read (instance names, keys, properties, return
// values, output references, errors), the listener subscribed in "interop"
// to the creations, modifications and deletions of root/vantor, and the
// provisioning requests (volume creation on the Corvanta storage
// configuration service, job reads, associators). Header only, on
// SimArrayE2E.h; every request may come from several threads at once.
#ifndef SIMARRAY_PROVISIONING_E2E_H
#define SIMARRAY_PROVISIONING_E2E_H

#include <cctype>
#include <chrono>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SimArrayE2E.h"
#include "TirsaIndicationSupport.h"

namespace simarraye2e {

const char* const CREATE = "CreateOrModifyElementFromStoragePool";
const char* const GIB = "1073741824";

inline std::string unescaped(std::string s)
{
    for (const auto& e : std::vector<std::pair<std::string, std::string>>{
             {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#10;", "\n"}, {"&#32;", " "},
             {"&#xA;", "\n"}, {"&#xa;", "\n"}, {"&amp;", "&"}})
        s = tirsae2e::replaceAll(s, e.first, e.second);
    return s;
}

// The answers are read by plain scans: these readers run on every answer
// of every client, some of megabytes, where a regular expression made
// for each call costs more than the server's work.

// What an element read looks like: lead; then, when head, the rest of its
// head up to '>'; spaces and open when open is given, and the rest of
// open's head when openHead; then the body up to close, with no '<' in it
// when flat, else up to the first close.
struct Shape {
    std::string lead;
    bool head;
    std::string open;
    bool openHead;
    std::string close;
    bool flat;
};

// The bounds of the body of the first element of the shape in the text
// from "from" on; npos when there is none.
inline std::pair<size_t, size_t> bodyOf(const std::string& text, const Shape& shape, size_t from = 0)
{
    const auto pastHead = [&text](size_t at) {
        at = text.find('>', at);
        return at == std::string::npos ? at : at + 1;
    };
    for (size_t at = text.find(shape.lead, from); at != std::string::npos; at = text.find(shape.lead, at + 1)) {
        size_t body = at + shape.lead.size();
        if (shape.head && (body = pastHead(body)) == std::string::npos)
            break;
        if (!shape.open.empty()) {
            while (body < text.size() && std::isspace(static_cast<unsigned char>(text[body])))
                ++body;
            if (text.compare(body, shape.open.size(), shape.open) != 0)
                continue;
            body += shape.open.size();
            if (shape.openHead && (body = pastHead(body)) == std::string::npos)
                continue;
        }
        const size_t end = text.find(shape.flat ? std::string("<") : shape.close, body);
        if (end == std::string::npos || text.compare(end, shape.close.size(), shape.close) != 0)
            continue;
        return {body, end};
    }
    return {std::string::npos, std::string::npos};
}

// The body of the first element of the shape; false when there is none.
inline bool readBody(const std::string& text, const Shape& shape, std::string& body)
{
    const std::pair<size_t, size_t> at = bodyOf(text, shape);
    if (at.first == std::string::npos)
        return false;
    body = text.substr(at.first, at.second - at.first);
    return true;
}

// The text between lead and the next '"'; false when there is none.
inline bool quotedAfter(const std::string& text, const std::string& lead, std::string& value)
{
    const size_t at = text.find(lead);
    const size_t end = at == std::string::npos ? at : text.find('"', at + lead.size());
    if (end == std::string::npos)
        return false;
    value = text.substr(at + lead.size(), end - at - lead.size());
    return true;
}

// Every element of the shape in the text, whole and in order.
inline std::vector<std::string> elementsOf(const std::string& text, const Shape& shape)
{
    std::vector<std::string> out;
    for (size_t from = 0;;) {
        const size_t at = text.find(shape.lead, from);
        const std::pair<size_t, size_t> body = bodyOf(text, shape, from);
        if (body.first == std::string::npos)
            break;
        from = body.second + shape.close.size();
        out.push_back(text.substr(at, from - at));
    }
    return out;
}

// Every INSTANCENAME element of the text, in order (keys of string values).
inline std::vector<std::string> instanceNames(const std::string& text)
{
    static const Shape name{"<INSTANCENAME ", true, "", false, "</INSTANCENAME>", false};
    return elementsOf(text, name);
}

// The outermost INSTANCENAME elements of an answer, in order: a name with
// reference keys holds the names they refer to.
inline std::vector<std::string> outerNames(const std::string& text)
{
    std::vector<std::string> out;
    const std::string open = "<INSTANCENAME ", close = "</INSTANCENAME>";
    for (size_t at = text.find(open); at != std::string::npos;) {
        int depth = 0;
        size_t end = at;
        do {
            const size_t nextOpen = text.find(open, end + 1);
            const size_t nextClose = text.find(close, end + 1);
            if (nextClose == std::string::npos)
                return out;
            if (nextOpen < nextClose) {
                ++depth;
                end = nextOpen;
            } else {
                --depth;
                end = nextClose;
            }
        } while (depth >= 0);
        out.push_back(text.substr(at, end + close.size() - at));
        at = text.find(open, end);
    }
    return out;
}

inline std::string classOf(const std::string& instanceNameXml)
{
    std::string name;
    return quotedAfter(instanceNameXml, "CLASSNAME=\"", name) ? name : std::string();
}

inline std::string key(const std::string& instanceNameXml, const std::string& name)
{
    std::string value;
    return readBody(instanceNameXml,
                    Shape{"<KEYBINDING NAME=\"" + name + "\">", false, "<KEYVALUE", true, "</KEYVALUE>", true}, value)
               ? unescaped(value)
               : std::string("<absent>");
}

// A property of the (first) instance of the text: its value, arrays as
// {a,b}; "<absent>" when it has none.
inline std::string property(const std::string& text, const std::string& name)
{
    std::string value;
    if (readBody(text, Shape{"<PROPERTY NAME=\"" + name + "\"", true, "<VALUE>", false, "</VALUE>", true}, value))
        return unescaped(value);
    if (!readBody(text,
                  Shape{"<PROPERTY.ARRAY NAME=\"" + name + "\"", true, "<VALUE.ARRAY>", false, "</VALUE.ARRAY>", false},
                  value))
        return "<absent>";
    static const Shape item{"<VALUE>", false, "", false, "</VALUE>", true};
    std::string out;
    for (std::pair<size_t, size_t> at = bodyOf(value, item); at.first != std::string::npos;
         at = bodyOf(value, item, at.second + item.close.size()))
        out += (out.empty() ? "" : ",") + unescaped(value.substr(at.first, at.second - at.first));
    return "{" + out + "}";
}

inline std::string returnValue(const servertest::Reply& r)
{
    std::string value;
    return readBody(r.body, Shape{"<RETURNVALUE", true, "<VALUE>", false, "</VALUE>", true}, value)
               ? value
               : std::string("<none>");
}

// The INSTANCENAME of a reference output parameter.
inline std::string outReference(const servertest::Reply& r, const std::string& name)
{
    std::string value;
    if (!readBody(r.body,
                  Shape{"<PARAMVALUE NAME=\"" + name + "\"", true, "<VALUE.REFERENCE>", false, "</VALUE.REFERENCE>",
                        false},
                  value))
        return std::string();
    const std::vector<std::string> names = instanceNames(value);
    return names.size() == 1 ? names[0] : std::string();
}

// The instance names of an output parameter that holds an array of
// references; empty when the answer has no such parameter.
inline std::vector<std::string> outReferences(const servertest::Reply& r, const std::string& name)
{
    std::string value;
    if (!readBody(r.body, Shape{"<PARAMVALUE NAME=\"" + name + "\"", true, "", false, "</PARAMVALUE>", false}, value))
        return {};
    return instanceNames(value);
}

// Code and description of a CIM-XML error answer; "0" for none.
inline std::string error(const servertest::Reply& r)
{
    static const std::string lead = "<ERROR CODE=\"";
    static const std::string described = "\" DESCRIPTION=\"";
    for (size_t at = r.body.find(lead); at != std::string::npos; at = r.body.find(lead, at + 1)) {
        const size_t digits = at + lead.size();
        size_t end = digits;
        while (end < r.body.size() && r.body[end] >= '0' && r.body[end] <= '9')
            ++end;
        if (end == digits || end >= r.body.size() || r.body[end] != '"')
            continue;
        std::string description;
        if (r.body.compare(end, described.size(), described) == 0) {
            const size_t close = r.body.find('"', end + described.size());
            if (close != std::string::npos)
                description = r.body.substr(end + described.size(), close - end - described.size());
        }
        return r.body.substr(digits, end - digits) + " " + unescaped(description);
    }
    return r.status == 200 ? "0" : "HTTP " + std::to_string(r.status);
}

// One read of a job: its error ("0" when none), its PercentComplete and
// the read as the caller shows it.
struct JobRead {
    std::string error = "0";
    std::string percent;
    std::string shown;
};

// The job read until PercentComplete reads 100, as a client polls a job
// that ends by its clock: a read each few milliseconds for at most the
// seconds given, each read as shown (or its error), the same answer read
// again in a row kept once, at most limit of them; an error ends the
// reads unless pastErrors.
inline std::vector<std::string> jobReads(unsigned limit, bool pastErrors,
                                         const std::function<JobRead()>& read, double seconds = 60)
{
    std::vector<std::string> seen;
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
    while (seen.size() < limit) {
        const JobRead r = read();
        const std::string shown = r.error == "0" ? r.shown : r.error;
        if (seen.empty() || seen.back() != shown)
            seen.push_back(shown);
        if (r.error == "0" ? r.percent == "100" : !pastErrors)
            break;
        if (std::chrono::steady_clock::now() > until)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return seen;
}

// Nothing when the reads ("<PercentComplete> <OperationalStatus>
// <JobState>") show the job running, "<percent> {2} 4" with the percent
// rising below 100, and then the last given; else the reads.
inline std::string runsThenEnds(const std::vector<std::string>& reads, const std::string& last)
{
    std::string shown;
    for (const std::string& r : reads)
        shown += "[" + r + "]";
    if (reads.empty() || reads.back() != last)
        return shown;
    int before = -1;
    for (size_t i = 0; i + 1 < reads.size(); ++i) {
        std::smatch m;
        if (!std::regex_match(reads[i], m, std::regex("([0-9]+) \\{2\\} 4")) || std::stoi(m[1]) <= before ||
            std::stoi(m[1]) >= 100)
            return shown;
        before = std::stoi(m[1]);
    }
    return std::string();
}

// The whole error of a handler that raised the object layer's failure
// with the detail, as error() gives it: CIM status 1 and the server's
// description around the exception's reason in words (no codes, no line
// end).
inline std::string failedBy(const std::string& detail)
{
    return "1 A general error occurred that is not covered by a more specific error code. (" + detail + ")";
}

inline std::string reference(const std::string& name, const std::string& instanceNameXml)
{
    return "<PARAMVALUE NAME=\"" + name + "\" PARAMTYPE=\"reference\"><VALUE.REFERENCE>" + instanceNameXml +
           "</VALUE.REFERENCE></PARAMVALUE>";
}
inline std::string references(const std::string& name, const std::vector<std::string>& names)
{
    std::string xml = "<PARAMVALUE NAME=\"" + name + "\" PARAMTYPE=\"reference\"><VALUE.REFARRAY>";
    for (const std::string& n : names)
        xml += "<VALUE.REFERENCE>" + n + "</VALUE.REFERENCE>";
    return xml + "</VALUE.REFARRAY></PARAMVALUE>";
}

// The kind of an exported indication and its source instance's class.
struct Export {
    std::string indication;
    std::string sourceClass;
    std::string source;  // the embedded instance, unescaped
};
inline Export exportOf(const std::string& body)
{
    Export e;
    e.indication = tirsae2e::exportedClass(body);
    if (readBody(body, Shape{"<PROPERTY NAME=\"SourceInstance\"", true, "<VALUE>", false, "</VALUE>", true}, e.source)) {
        e.source = unescaped(e.source);
        quotedAfter(e.source, "<INSTANCE CLASSNAME=\"", e.sourceClass);
    }
    return e;
}

// The requests of the provisioning road on one run.
class Provisioning {
public:
    explicit Provisioning(const SimRun& run) : run(run) {}

    // Filters and the destination by wbemcli, the subscriptions (whose
    // references wbemcli cannot write) over CIM-XML; what failed, or "".
    std::string subscribe(const tirsae2e::Listener& listener) const
    {
        return subscribe(listener, {{"made", "SELECT * FROM CIM_InstCreation"},
                                    {"changed", "SELECT * FROM CIM_InstModification"},
                                    {"gone", "SELECT * FROM CIM_InstDeletion"}});
    }
    // The same with filters of these names and queries.
    std::string subscribe(const tirsae2e::Listener& listener,
                          const std::vector<std::pair<std::string, std::string>>& filters) const
    {
        for (const auto& f : filters) {
            const Answer a = run.wbemcli(
                {"ci", run.wbemUrl() + "/interop:" + filterKeys("CIM_IndicationFilter", f.first),
                 "Name=\"" + f.first + "\",Query=\"" + f.second +
                     "\",QueryLanguage=\"DMTF:CQL\",SourceNamespace=\"" + NS + "\""});
            if (a.status != 0)
                return "wbemcli ci filter " + f.first + ": " + a.out + a.err;
        }
        const Answer d = run.wbemcli(
            {"ci", run.wbemUrl() + "/interop:" + filterKeys("CIM_ListenerDestinationCIMXML", "listener"),
             "Name=\"listener\",Destination=\"" + listener.url() + "\",PersistenceType=2"});
        if (d.status != 0)
            return "wbemcli ci destination: " + d.out + d.err;
        const std::vector<std::string> made = instanceNames(
            interop("EnumerateInstanceNames", tirsae2e::iparam("ClassName", tirsae2e::className("CIM_IndicationFilter")))
                .body);
        const std::vector<std::string> destinations =
            instanceNames(interop("EnumerateInstanceNames",
                                  tirsae2e::iparam("ClassName", tirsae2e::className("CIM_ListenerDestinationCIMXML")))
                              .body);
        if (made.size() != filters.size() || destinations.size() != 1)
            return "filters and destination not listed: " + std::to_string(made.size()) + " " +
                   std::to_string(destinations.size());
        for (const std::string& filter : made) {
            const servertest::Reply r = interop(
                "CreateInstance",
                tirsae2e::iparam("NewInstance", "<INSTANCE CLASSNAME=\"CIM_IndicationSubscription\">"
                                                "<PROPERTY.REFERENCE NAME=\"Filter\"><VALUE.REFERENCE>" +
                                                    filter +
                                                    "</VALUE.REFERENCE></PROPERTY.REFERENCE>"
                                                    "<PROPERTY.REFERENCE NAME=\"Handler\"><VALUE.REFERENCE>" +
                                                    destinations[0] +
                                                    "</VALUE.REFERENCE></PROPERTY.REFERENCE></INSTANCE>"));
            if (error(r) != "0")
                return "subscription: " + r.body.substr(0, 3000);
        }
        return std::string();
    }

    // The first instance name of the class in root/vantor (holding the text).
    std::string only(const std::string& cls, const std::string& containing = std::string()) const
    {
        for (const std::string& n : instanceNames(
                 run.intrinsic("EnumerateInstanceNames", tirsae2e::iparam("ClassName", tirsae2e::className(cls))).body))
            if (containing.empty() || n.find(containing) != std::string::npos)
                return n;
        return std::string();
    }
    std::vector<std::string> names(const std::string& cls) const
    {
        return instanceNames(
            run.intrinsic("EnumerateInstanceNames", tirsae2e::iparam("ClassName", tirsae2e::className(cls))).body);
    }
    servertest::Reply invoke(const std::string& target, const std::string& method, const std::string& params,
                             const std::string& user = std::string()) const
    {
        return run.cimxml(method, std::string(NS) + ":" + classOf(target),
                          tirsae2e::methodCall(NS, target, method, params), user);
    }
    servertest::Reply get(const std::string& name, double limitSeconds = 300) const
    {
        return run.intrinsic("GetInstance", tirsae2e::iparam("InstanceName", name), limitSeconds);
    }
    // The instance names of the associators of the class.
    std::vector<std::string> associators(const std::string& name, const std::string& resultClass) const
    {
        return instanceNames(run.intrinsic("Associators", tirsae2e::iparam("ObjectName", name) +
                                                              tirsae2e::iparam("ResultClass",
                                                                               tirsae2e::className(resultClass)))
                                 .body);
    }
    // The instance names AssociatorNames gives, narrowed by the result class
    // and, when given, the association class.
    std::vector<std::string> associatorNames(const std::string& name, const std::string& resultClass,
                                             const std::string& assocClass = std::string()) const
    {
        std::string params = tirsae2e::iparam("ObjectName", name) +
                             tirsae2e::iparam("ResultClass", tirsae2e::className(resultClass));
        if (!assocClass.empty())
            params += tirsae2e::iparam("AssocClass", tirsae2e::className(assocClass));
        return instanceNames(run.intrinsic("AssociatorNames", params).body);
    }
    std::string service() const { return only("Corv_StorageConfigurationService"); }
    std::string pool() const { return only("Corv_VirtualProvisioningPool", "TP00001"); }
    servertest::Reply create(const std::string& elementName, const std::string& user = std::string()) const
    {
        return create(service(), pool(), elementName, user);
    }
    // The same with the service and pool already looked up.
    servertest::Reply create(const std::string& servicePath, const std::string& poolPath,
                             const std::string& elementName, const std::string& user = std::string()) const
    {
        return invoke(servicePath, CREATE,
                      reference("InPool", poolPath) + tirsae2e::param("ElementName", "string", elementName) +
                          tirsae2e::param("Size", "uint64", GIB),
                      user);
    }
    // GetInstance of the job until it reads complete (PercentComplete 100),
    // at most reads times; the PercentComplete of each read, or its error.
    // A read that makes thousands of volumes may take longer than the
    // usual limit of a request.
    std::vector<std::string> readUntilComplete(const std::string& job, unsigned reads = 5,
                                               double limitSeconds = 300) const
    {
        return jobReads(
            reads, false,
            [&] {
                const servertest::Reply r = get(job, limitSeconds);
                const std::string percent = property(r.body, "PercentComplete");
                return JobRead{error(r), percent, percent};
            },
            limitSeconds);
    }

    servertest::Reply interop(const std::string& name, const std::string& params) const
    {
        return run.cimxml(name, "interop", tirsae2e::imethodCall("interop", name, params));
    }

private:
    static std::string filterKeys(const std::string& cls, const std::string& name)
    {
        return cls + ".CreationClassName=\"" + cls + "\",Name=\"" + name +
               "\",SystemCreationClassName=\"CIM_System\",SystemName=\"provisioning\"";
    }

    const SimRun& run;
};

}  // namespace simarraye2e

#endif
