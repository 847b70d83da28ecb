// A storage administrator's client of the simulated array through the real
// qumo: the CIM-XML answers read (instance names, keys, properties, return
// values, output references, errors), the listener subscribed in "interop"
// to the creations, modifications and deletions of root/vantor, and the
// provisioning requests (volume creation on the Corvanta storage
// configuration service, job reads, associators). Header only, on
// SimArrayE2E.h; every request may come from several threads at once.
#ifndef SIMARRAY_PROVISIONING_E2E_H
#define SIMARRAY_PROVISIONING_E2E_H

#include <functional>
#include <regex>
#include <string>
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

// Every INSTANCENAME element of the text, in order (keys of string values).
inline std::vector<std::string> instanceNames(const std::string& text)
{
    std::vector<std::string> out;
    static const std::regex re("<INSTANCENAME [^>]*>[\\s\\S]*?</INSTANCENAME>");
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
        out.push_back((*it)[0].str());
    return out;
}

inline std::string classOf(const std::string& instanceNameXml)
{
    std::smatch m;
    return std::regex_search(instanceNameXml, m, std::regex("CLASSNAME=\"([^\"]*)\"")) ? m[1].str()
                                                                                      : std::string();
}

inline std::string key(const std::string& instanceNameXml, const std::string& name)
{
    std::smatch m;
    return std::regex_search(instanceNameXml, m,
                             std::regex("<KEYBINDING NAME=\"" + name + "\">\\s*<KEYVALUE[^>]*>([^<]*)</KEYVALUE>"))
               ? unescaped(m[1].str())
               : std::string("<absent>");
}

// A property of the (first) instance of the text: its value, arrays as
// {a,b}; "<absent>" when it has none.
inline std::string property(const std::string& text, const std::string& name)
{
    std::smatch m;
    if (std::regex_search(text, m,
                          std::regex("<PROPERTY NAME=\"" + name + "\"[^>]*>\\s*<VALUE>([^<]*)</VALUE>")))
        return unescaped(m[1].str());
    if (std::regex_search(text, m,
                          std::regex("<PROPERTY.ARRAY NAME=\"" + name +
                                     "\"[^>]*>\\s*<VALUE.ARRAY>([\\s\\S]*?)</VALUE.ARRAY>"))) {
        std::string inner = m[1].str(), out;
        static const std::regex value("<VALUE>([^<]*)</VALUE>");
        for (std::sregex_iterator it(inner.begin(), inner.end(), value), end; it != end; ++it)
            out += (out.empty() ? "" : ",") + unescaped((*it)[1].str());
        return "{" + out + "}";
    }
    return "<absent>";
}

inline std::string returnValue(const servertest::Reply& r)
{
    std::smatch m;
    return std::regex_search(r.body, m, std::regex("<RETURNVALUE[^>]*>\\s*<VALUE>([^<]*)</VALUE>"))
               ? m[1].str()
               : std::string("<none>");
}

// The INSTANCENAME of a reference output parameter.
inline std::string outReference(const servertest::Reply& r, const std::string& name)
{
    std::smatch m;
    if (!std::regex_search(r.body, m,
                           std::regex("<PARAMVALUE NAME=\"" + name +
                                      "\"[^>]*>\\s*<VALUE.REFERENCE>([\\s\\S]*?)</VALUE.REFERENCE>")))
        return std::string();
    const std::vector<std::string> names = instanceNames(m[1].str());
    return names.size() == 1 ? names[0] : std::string();
}

// The instance names of an output parameter that holds an array of
// references; empty when the answer has no such parameter.
inline std::vector<std::string> outReferences(const servertest::Reply& r, const std::string& name)
{
    std::smatch m;
    if (!std::regex_search(r.body, m,
                           std::regex("<PARAMVALUE NAME=\"" + name + "\"[^>]*>([\\s\\S]*?)</PARAMVALUE>")))
        return {};
    return instanceNames(m[1].str());
}

// Code and description of a CIM-XML error answer; "0" for none.
inline std::string error(const servertest::Reply& r)
{
    std::smatch m;
    if (!std::regex_search(r.body, m, std::regex("<ERROR CODE=\"([0-9]+)\"(?: DESCRIPTION=\"([^\"]*)\")?")))
        return r.status == 200 ? "0" : "HTTP " + std::to_string(r.status);
    return m[1].str() + " " + unescaped(m[2].str());
}

// One read of a job: its error ("0" when none), its PercentComplete and
// the read as the caller shows it.
struct JobRead {
    std::string error = "0";
    std::string percent;
    std::string shown;
};

// The job read until PercentComplete reads 100, at most limit reads: each
// read as shown, or its error; an error ends the reads unless pastErrors.
inline std::vector<std::string> jobReads(unsigned limit, bool pastErrors,
                                         const std::function<JobRead()>& read)
{
    std::vector<std::string> seen;
    while (seen.size() < limit) {
        const JobRead r = read();
        seen.push_back(r.error == "0" ? r.shown : r.error);
        if (r.error == "0" ? r.percent == "100" : !pastErrors)
            break;
    }
    return seen;
}

// The whole error of a handler that raised the object layer's failure
// with reason 6 and the detail, as error() gives it: CIM status 1 and the
// server's description around the exception's text.
inline std::string failedBy(const std::string& detail)
{
    return "1 A general error occurred that is not covered by a more specific error code. "
           "(C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_FAILED R:6 " +
           detail + ")";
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
    std::smatch m;
    if (std::regex_search(body, m,
                          std::regex("<PROPERTY NAME=\"SourceInstance\"[^>]*>\\s*<VALUE>([^<]*)</VALUE>"))) {
        e.source = unescaped(m[1].str());
        std::smatch c;
        if (std::regex_search(e.source, c, std::regex("<INSTANCE CLASSNAME=\"([^\"]*)\"")))
            e.sourceClass = c[1].str();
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
        const std::vector<std::pair<std::string, std::string>> filters = {
            {"made", "CIM_InstCreation"}, {"changed", "CIM_InstModification"}, {"gone", "CIM_InstDeletion"}};
        for (const auto& f : filters) {
            const Answer a = run.wbemcli(
                {"ci", run.wbemUrl() + "/interop:" + filterKeys("CIM_IndicationFilter", f.first),
                 "Name=\"" + f.first + "\",Query=\"SELECT * FROM " + f.second +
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
        return jobReads(reads, false, [&] {
            const servertest::Reply r = get(job, limitSeconds);
            const std::string percent = property(r.body, "PercentComplete");
            return JobRead{error(r), percent, percent};
        });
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
