// Extrinsic methods of the simulated array through the real qumo: their
// CIM-XML answers read (instance names, properties, return values, output
// references, errors), the same calls over WS-Management Invoke and a REST
// action, a CIM-XML listener subscribed in "interop" to the life-cycle
// indications of root/vantor, and jobs read until they complete. Header
// only; SimArrayE2E.h runs the server.
#ifndef SIMARRAY_METHODS_H
#define SIMARRAY_METHODS_H

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "SimArrayE2E.h"
#include "TirsaIndicationSupport.h"

namespace simarraye2e {

const char* const CREATE = "CreateOrModifyElementFromStoragePool";
const char* const GIB = "1073741824";
const char* const TAVRA_SCHEMA = "http://schemas.qumo.org/tavra/qumo/root/vantor/";

inline std::string unescaped(std::string s)
{
    for (const auto& e : std::vector<std::pair<std::string, std::string>>{
             {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#10;", "\n"}, {"&#32;", " "},
             {"&#xA;", "\n"}, {"&#xa;", "\n"}, {"&amp;", "&"}})
        s = tirsae2e::replaceAll(s, e.first, e.second);
    return s;
}

// Every INSTANCENAME element of the text, in order.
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

// The key bindings of an INSTANCENAME, by name.
inline std::map<std::string, std::string> keysOf(const std::string& instanceNameXml)
{
    std::map<std::string, std::string> keys;
    static const std::regex re("<KEYBINDING NAME=\"([^\"]*)\">\\s*<KEYVALUE[^>]*>([^<]*)</KEYVALUE>");
    for (std::sregex_iterator it(instanceNameXml.begin(), instanceNameXml.end(), re), end; it != end; ++it)
        keys[(*it)[1].str()] = unescaped((*it)[2].str());
    return keys;
}

inline std::string key(const std::string& instanceNameXml, const std::string& name)
{
    const std::map<std::string, std::string> keys = keysOf(instanceNameXml);
    const auto it = keys.find(name);
    return it == keys.end() ? std::string("<absent>") : it->second;
}

// A property of the (first) instance of the text: its value, arrays as
// {a,b}; "<absent>" when it has none.
inline std::string property(const std::string& text, const std::string& name)
{
    std::smatch m;
    if (std::regex_search(text, m, std::regex("<PROPERTY NAME=\"" + name + "\"[^>]*>\\s*<VALUE>([^<]*)</VALUE>")))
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

inline std::string returnValue(const Reply& r)
{
    std::smatch m;
    return std::regex_search(r.body, m, std::regex("<RETURNVALUE[^>]*>\\s*<VALUE>([^<]*)</VALUE>")) ? m[1].str()
                                                                                                    : "<none>";
}

// The INSTANCENAME of a reference output parameter; empty without one.
inline std::string outReference(const Reply& r, const std::string& name)
{
    std::smatch m;
    if (!std::regex_search(r.body, m,
                           std::regex("<PARAMVALUE NAME=\"" + name +
                                      "\"[^>]*>\\s*<VALUE.REFERENCE>([\\s\\S]*?)</VALUE.REFERENCE>")))
        return std::string();
    const std::vector<std::string> names = instanceNames(m[1].str());
    return names.size() == 1 ? names[0] : std::string();
}

// Code and description of a CIM-XML error answer; "0" for none.
inline std::string error(const Reply& r)
{
    std::smatch m;
    if (!std::regex_search(r.body, m, std::regex("<ERROR CODE=\"([0-9]+)\"(?: DESCRIPTION=\"([^\"]*)\")?")))
        return r.status == 200 ? "0" : "HTTP " + std::to_string(r.status);
    return m[1].str() + " " + unescaped(m[2].str());
}

inline std::string referenceParam(const std::string& name, const std::string& instanceNameXml)
{
    return "<PARAMVALUE NAME=\"" + name + "\" PARAMTYPE=\"reference\"><VALUE.REFERENCE>" + instanceNameXml +
           "</VALUE.REFERENCE></PARAMVALUE>";
}
inline std::string referencesParam(const std::string& name, const std::vector<std::string>& names)
{
    std::string xml = "<PARAMVALUE NAME=\"" + name + "\" PARAMTYPE=\"reference\"><VALUE.REFARRAY>";
    for (const std::string& n : names)
        xml += "<VALUE.REFERENCE>" + n + "</VALUE.REFERENCE>";
    return xml + "</VALUE.REFARRAY></PARAMVALUE>";
}

// The kind of an exported indication and its source instance.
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
    if (std::regex_search(body, m, std::regex("<PROPERTY NAME=\"SourceInstance\"[^>]*>\\s*<VALUE>([^<]*)</VALUE>"))) {
        e.source = unescaped(m[1].str());
        std::smatch c;
        if (std::regex_search(e.source, c, std::regex("<INSTANCE CLASSNAME=\"([^\"]*)\"")))
            e.sourceClass = c[1].str();
    }
    return e;
}

// ---- calls on one run

class Methods {
public:
    explicit Methods(const SimRun& run) : _run(run) {}

    Reply interop(const std::string& name, const std::string& params) const
    {
        return _run.cimxml(name, "interop", tirsae2e::imethodCall("interop", name, params));
    }

    // Filters of the creations, modifications and deletions of root/vantor
    // and the listener's destination by wbemcli, the subscriptions (whose
    // references wbemcli cannot write) over CIM-XML; what failed, or "".
    std::string subscribe(const tirsae2e::Listener& listener) const
    {
        const std::vector<std::pair<std::string, std::string>> filters = {
            {"made", "CIM_InstCreation"}, {"changed", "CIM_InstModification"}, {"gone", "CIM_InstDeletion"}};
        for (const auto& f : filters) {
            const Answer a = _run.wbemcli({"ci", _run.wbemUrl() + "/interop:" + filterKeys("CIM_IndicationFilter", f.first),
                                           "Name=\"" + f.first + "\",Query=\"SELECT * FROM " + f.second +
                                               "\",QueryLanguage=\"DMTF:CQL\",SourceNamespace=\"" + NS + "\""});
            if (a.status != 0)
                return "wbemcli ci filter " + f.first + ": " + a.out + a.err;
        }
        const Answer d =
            _run.wbemcli({"ci", _run.wbemUrl() + "/interop:" + filterKeys("CIM_ListenerDestinationCIMXML", "listener"),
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
            const Reply r = interop(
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

    // The instance names of the class in root/vantor that contain the text.
    std::vector<std::string> names(const std::string& cls, const std::string& containing = std::string()) const
    {
        std::vector<std::string> found;
        for (const std::string& n : instanceNames(
                 _run.intrinsic("EnumerateInstanceNames", tirsae2e::iparam("ClassName", tirsae2e::className(cls))).body))
            if (containing.empty() || n.find(containing) != std::string::npos)
                found.push_back(n);
        return found;
    }
    std::string only(const std::string& cls, const std::string& containing = std::string()) const
    {
        const std::vector<std::string> found = names(cls, containing);
        return found.empty() ? std::string() : found[0];
    }
    Reply invoke(const std::string& target, const std::string& method, const std::string& params,
                 const std::string& user = std::string(), double limitSeconds = 300) const
    {
        return _run.cimxml(method, std::string(NS) + ":" + classOf(target),
                           tirsae2e::methodCall(NS, target, method, params), user, false, limitSeconds);
    }
    Reply get(const std::string& name, double limitSeconds = 300) const
    {
        return _run.intrinsic("GetInstance", tirsae2e::iparam("InstanceName", name), limitSeconds);
    }
    std::vector<std::string> associators(const std::string& name, const std::string& resultClass) const
    {
        return instanceNames(_run
                                 .intrinsic("Associators", tirsae2e::iparam("ObjectName", name) +
                                                               tirsae2e::iparam("ResultClass",
                                                                                tirsae2e::className(resultClass)))
                                 .body);
    }
    std::string service() const { return only("Corv_StorageConfigurationService"); }
    std::string pool() const { return only("Corv_VirtualProvisioningPool", "TP00001"); }

    // CreateOrModifyElementFromStoragePool of a volume of size bytes in the
    // pool, over CIM-XML; more are further PARAMVALUE elements.
    Reply create(const std::string& elementName, const std::string& user = std::string(),
                 const std::string& more = std::string(), double limitSeconds = 300) const
    {
        return invoke(service(), CREATE,
                      referenceParam("InPool", pool()) + tirsae2e::param("ElementName", "string", elementName) +
                          tirsae2e::param("Size", "uint64", GIB) + more,
                      user, limitSeconds);
    }

    // ---- the same call over WS-Management Invoke

    // An Invoke of the method on the instance: the input element holds the
    // parameters' elements (references as endpoint references).
    std::string wsmanInvoke(const std::string& target, const std::string& method,
                            const std::string& parameters) const
    {
        const std::string cls = classOf(target);
        std::string selectors = "<wsman:Selector Name=\"__cimnamespace\">" + std::string(NS) + "</wsman:Selector>";
        for (const auto& k : keysOf(target))
            selectors += "<wsman:Selector Name=\"" + k.first + "\">" + tirsae2e::xmlEscaped(k.second) +
                         "</wsman:Selector>";
        static unsigned id = 0;
        char uuid[48];
        std::snprintf(uuid, sizeof uuid, "uuid:00000000-0000-4000-8000-%012u", ++id);
        const std::string envelope =
            "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
            "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
            "xmlns:wsman=\"http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd\"><s:Header>"
            "<wsa:To s:mustUnderstand=\"true\">" +
            _run.httpUrl() + "/wsman</wsa:To><wsman:ResourceURI s:mustUnderstand=\"true\">" + WSMAN_CLASS + cls +
            "</wsman:ResourceURI><wsa:ReplyTo><wsa:Address s:mustUnderstand=\"true\">"
            "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:Address></wsa:ReplyTo>"
            "<wsa:Action s:mustUnderstand=\"true\">" +
            WSMAN_CLASS + cls + "/" + method +
            "</wsa:Action><wsman:MaxEnvelopeSize s:mustUnderstand=\"true\">512000</wsman:MaxEnvelopeSize>"
            "<wsa:MessageID>" +
            uuid + "</wsa:MessageID><wsman:OperationTimeout>PT60.000S</wsman:OperationTimeout><wsman:SelectorSet>" +
            selectors + "</wsman:SelectorSet></s:Header><s:Body><p:" + method + "_INPUT xmlns:p=\"" + WSMAN_CLASS +
            cls + "\">" + parameters + "</p:" + method + "_INPUT></s:Body></s:Envelope>";
        std::string file;
        const Reply r = _run.wsman(envelope, file);
        return std::to_string(r.status) + "\n" + r.body;
    }
    static std::string wsmanReference(const std::string& instanceNameXml)
    {
        std::string selectors = "<wsman:Selector Name=\"__cimnamespace\">" + std::string(NS) + "</wsman:Selector>";
        for (const auto& k : keysOf(instanceNameXml))
            selectors += "<wsman:Selector Name=\"" + k.first + "\">" + tirsae2e::xmlEscaped(k.second) +
                         "</wsman:Selector>";
        return "<wsa:EndpointReference><wsa:Address>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous"
               "</wsa:Address><wsa:ReferenceParameters><wsman:ResourceURI>" +
               std::string(WSMAN_CLASS) + classOf(instanceNameXml) +
               "</wsman:ResourceURI><wsman:SelectorSet>" + selectors +
               "</wsman:SelectorSet></wsa:ReferenceParameters></wsa:EndpointReference>";
    }

    // ---- the same call as a REST action

    static std::string percentEncoded(const std::string& text)
    {
        std::string out;
        for (unsigned char c : text) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                out += static_cast<char>(c);
            } else {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                out += hex;
            }
        }
        return out;
    }
    // The REST path of an instance: /instances/<class>/<key>::<value>,...
    static std::string restPath(const std::string& instanceNameXml)
    {
        std::string path = "/instances/" + classOf(instanceNameXml) + "/";
        bool first = true;
        for (const auto& k : keysOf(instanceNameXml)) {
            path += (first ? "" : ",") + k.first + "::" + percentEncoded(k.second);
            first = false;
        }
        return path;
    }
    static std::string jsonText(const std::string& text)
    {
        std::string out = "\"";
        for (unsigned char c : text) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < 0x20) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", c);
                out += esc;
            } else {
                out += static_cast<char>(c);
            }
        }
        return out + "\"";
    }
    // A JSON object of the instance's class holding its keys (a reference
    // parameter's value).
    static std::string jsonReference(const std::string& instanceNameXml)
    {
        std::string json = "{\"@type\":" + jsonText(TAVRA_SCHEMA + classOf(instanceNameXml));
        for (const auto& k : keysOf(instanceNameXml))
            json += "," + jsonText(k.first) + ":" + jsonText(k.second);
        return json + "}";
    }
    // POST of members (JSON members of the content) to the method's action
    // on the instance; the answer's body is kept in file.
    Reply restInvoke(const std::string& target, const std::string& method, const std::string& members,
                     std::string& file) const
    {
        static int n = 0;
        file = _run.dir + "/rest-action" + std::to_string(++n);
        const std::string head = file + ".head";
        cimomtest::writeFile(file + ".in", "{\"content\":{\"@type\":" + jsonText(TAVRA_SCHEMA + classOf(target)) +
                                               (members.empty() ? "" : "," + members) + "}}");
        const std::string json = "application/json";
        const std::string command =
            "curl -s --max-time 120 -X POST -u " + servertest::quoted(_run.credentials()) + " -H " +
            servertest::quoted("Accept: " + json) + " -H " + servertest::quoted("Content-Type: " + json) +
            " --data-binary @" + servertest::quoted(file + ".in") + " -D " + servertest::quoted(head) + " -o " +
            servertest::quoted(file) + " -w '%{http_code}' " +
            servertest::quoted(_run.httpUrl() + "/qumo/tavra/" + NS + restPath(target) + "/action/" + method) +
            " 2>/dev/null";
        Reply r;
        r.status = atoi(servertest::run(command).c_str());
        r.headers = wxn_test::readFile(head);
        r.body = wxn_test::readFile(file);
        return r;
    }

    // ---- jobs

    // GetInstance of the job until PercentComplete reads 100 (at most
    // limit reads): what each read gave, "<PercentComplete> <OperationalStatus>"
    // or the error.
    std::vector<std::string> readUntilComplete(const std::string& job, unsigned limit = 10) const
    {
        std::vector<std::string> reads;
        for (unsigned i = 0; i < limit; ++i) {
            const Reply r = get(job);
            if (error(r) != "0") {
                reads.push_back(error(r));
                continue;
            }
            reads.push_back(property(r.body, "PercentComplete") + " " + property(r.body, "OperationalStatus"));
            if (property(r.body, "PercentComplete") == "100")
                break;
        }
        return reads;
    }

private:
    static std::string filterKeys(const std::string& cls, const std::string& name)
    {
        return cls + ".CreationClassName=\"" + cls + "\",Name=\"" + name +
               "\",SystemCreationClassName=\"CIM_System\",SystemName=\"provisioning\"";
    }

    const SimRun& _run;
};

}  // namespace simarraye2e

#endif
