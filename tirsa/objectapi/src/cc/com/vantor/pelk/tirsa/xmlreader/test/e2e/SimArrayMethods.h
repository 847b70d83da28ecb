// The same extrinsic calls of the simulated array over WS-Management
// Invoke and as a REST action, beside the CIM-XML client of
// SimArrayProvisioningE2E.h: the requests posted with curl to the real
// qumo, a reference as an endpoint reference or as a JSON object of its
// keys. Header only.
#ifndef SIMARRAY_METHODS_H
#define SIMARRAY_METHODS_H

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "SimArrayProvisioningE2E.h"

namespace simarraye2e {

const char* const TAVRA_SCHEMA = "http://schemas.qumo.org/tavra/qumo/root/vantor/";

// The key bindings of an INSTANCENAME, by name.
inline std::map<std::string, std::string> keysOf(const std::string& instanceNameXml)
{
    std::map<std::string, std::string> keys;
    static const std::regex re("<KEYBINDING NAME=\"([^\"]*)\">\\s*<KEYVALUE[^>]*>([^<]*)</KEYVALUE>");
    for (std::sregex_iterator it(instanceNameXml.begin(), instanceNameXml.end(), re), end; it != end; ++it)
        keys[(*it)[1].str()] = unescaped((*it)[2].str());
    return keys;
}

// ---- the answers of the three protocols in one form

// Where a name of the element with that local name ends in the text at
// "at" (any prefix, or none), or npos.
inline size_t pastQualified(const std::string& xml, size_t at, const std::string& local)
{
    const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    size_t name = at;
    while (name < xml.size() && word(xml[name]))
        ++name;
    name = name > at && name < xml.size() && xml[name] == ':' ? name + 1 : at;
    return xml.compare(name, local.size(), local) == 0 ? name + local.size() : std::string::npos;
}

// The text of the first element of that local name (any prefix), read by a
// plain scan: it runs on every answer of the protocol.
inline std::string element(const std::string& xml, const std::string& local)
{
    for (size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
        size_t body = pastQualified(xml, at + 1, local);
        if (body == std::string::npos || body >= xml.size())
            continue;
        if (std::isspace(static_cast<unsigned char>(xml[body])))
            body = xml.find('>', body);
        else if (xml[body] != '>')
            continue;
        if (body == std::string::npos)
            continue;
        ++body;
        for (size_t end = xml.find("</", body); end != std::string::npos; end = xml.find("</", end + 1)) {
            const size_t past = pastQualified(xml, end + 2, local);
            if (past != std::string::npos && past < xml.size() && xml[past] == '>')
                return xml.substr(body, end - body);
        }
    }
    return std::string();
}

// The INSTANCENAME that a WS-Management endpoint reference names.
inline std::string fromEndpoint(const std::string& epr)
{
    const std::string uri = element(epr, "ResourceURI");
    std::vector<std::pair<std::string, std::string>> keys;
    static const std::regex selector("<(?:[A-Za-z0-9_]+:)?Selector Name=\"([^\"]*)\">([^<]*)<");
    for (std::sregex_iterator it(epr.begin(), epr.end(), selector), end; it != end; ++it)
        if ((*it)[1].str() != "__cimnamespace")
            keys.push_back({(*it)[1].str(), unescaped((*it)[2].str())});
    return uri.empty() ? std::string() : tirsae2e::instanceName(uri.substr(uri.rfind('/') + 1), keys);
}

// The parts sorted, joined by blanks.
inline std::string joined(std::vector<std::string> parts)
{
    std::sort(parts.begin(), parts.end());
    std::string text;
    for (const std::string& p : parts)
        text += (text.empty() ? "" : " ") + p;
    return text;
}

// The output parameters of a CIM-XML method answer, "Name=value" sorted,
// a reference by its class, an array of references as [class,...].
inline std::string cimxmlOutputs(const std::string& body)
{
    std::vector<std::string> parts;
    static const std::regex value("<PARAMVALUE NAME=\"([^\"]*)\"[^>]*>\\s*<VALUE>([^<]*)</VALUE>");
    for (std::sregex_iterator it(body.begin(), body.end(), value), end; it != end; ++it)
        parts.push_back((*it)[1].str() + "=" + unescaped((*it)[2].str()));
    static const std::regex reference("<PARAMVALUE NAME=\"([^\"]*)\"[^>]*>\\s*<VALUE.REFERENCE>([\\s\\S]*?)</VALUE.REFERENCE>");
    for (std::sregex_iterator it(body.begin(), body.end(), reference), end; it != end; ++it)
        parts.push_back((*it)[1].str() + "=" + classOf((*it)[2].str()));
    // An array of references as [class,...].
    static const std::regex refArray("<PARAMVALUE NAME=\"([^\"]*)\"[^>]*>\\s*<VALUE.REFARRAY>([\\s\\S]*?)</VALUE.REFARRAY>");
    for (std::sregex_iterator it(body.begin(), body.end(), refArray), end; it != end; ++it) {
        std::string classes;
        for (const std::string& n : instanceNames((*it)[2].str()))
            classes += (classes.empty() ? "" : ",") + classOf(n);
        parts.push_back((*it)[1].str() + "=[" + classes + "]");
    }
    return joined(parts);
}

// The children of the output element but ReturnValue: a reference by the
// class of its resource URI.
inline std::string wsmanOutputs(const std::string& output)
{
    std::vector<std::string> parts;
    static const std::regex child("<(?:[A-Za-z0-9_]+:)?([A-Za-z0-9_]+)(?:\\s[^>]*)?>([\\s\\S]*?)</(?:[A-Za-z0-9_]+:)?\\1>");
    for (std::sregex_iterator it(output.begin(), output.end(), child), end; it != end; ++it) {
        const std::string name = (*it)[1].str();
        const std::string inner = (*it)[2].str();
        if (name == "ReturnValue")
            continue;
        const std::string uri = element(inner, "ResourceURI");
        parts.push_back(name + "=" + (uri.empty() ? unescaped(inner) : uri.substr(uri.rfind('/') + 1)));
    }
    return joined(parts);
}


// ---- a REST action's answer

// Its return value as text ("<none>" when it has none).
inline std::string restReturnValue(const std::string& body)
{
    return jq(body, ".entries[0].content[\"i$returnValue\"] // \"<none>\" | tostring");
}
// The job its output Job names, as CIM-XML names it (empty when none).
inline std::string restJob(const std::string& body)
{
    const std::string out = ".entries[0].content[\"i$parameters\"]";
    const std::string cls = jq(body, out + "[\"i$Job\"][\"@type\"] // \"\" | split(\"/\") | last");
    const std::string id = jq(body, out + "[\"i$Job\"] // {} | to_entries | "
                                          "map(select(.key | endswith(\"$InstanceID\")))[0].value // \"\"");
    return cls.empty() ? std::string() : tirsae2e::instanceName(cls, {{"InstanceID", id}});
}
// Its output parameters as cimxmlOutputs gives them.
inline std::string restOutputs(const std::string& body)
{
    return jq(body, ".entries[0].content[\"i$parameters\"] // {} | to_entries | "
                    "map((.key | sub(\"^[^$]*[$]\"; \"\")) + \"=\" + "
                    "(if (.value | type) == \"object\" then (.value[\"@type\"] | split(\"/\") | last) "
                    "else (.value | tostring) end)) | sort | join(\" \")");
}

class Methods : public Provisioning {
public:
    explicit Methods(const SimRun& run) : Provisioning(run), _run(run) {}

    servertest::Reply getWithin(const std::string& name, double limitSeconds) const
    {
        return _run.intrinsic("GetInstance", tirsae2e::iparam("InstanceName", name), limitSeconds);
    }
    // The creation with further PARAMVALUE elements.
    servertest::Reply createWith(const std::string& elementName, const std::string& more) const
    {
        return invoke(service(), CREATE,
                      reference("InPool", pool()) + tirsae2e::param("ElementName", "string", elementName) +
                          tirsae2e::param("Size", "uint64", GIB) + more);
    }

    // ---- the same call over WS-Management Invoke

    // An Invoke of the method on the instance: the input element holds the
    // parameters' elements (references as endpoint references).
    std::string wsmanInvoke(const std::string& target, const std::string& method,
                            const std::string& parameters) const
    {
        const std::string cls = classOf(target);
        return wsmanSend(target, WSMAN_CLASS + cls + "/" + method,
                         "<p:" + method + "_INPUT xmlns:p=\"" + WSMAN_CLASS + cls + "\">" + parameters + "</p:" +
                             method + "_INPUT>");
    }
    // A Put of the instance with the body's properties: the status, a line
    // feed and the answer.
    std::string wsmanPut(const std::string& target, const std::string& properties) const
    {
        const std::string cls = classOf(target);
        return wsmanSend(target, "http://schemas.xmlsoap.org/ws/2004/09/transfer/Put",
                         "<p:" + cls + " xmlns:p=\"" + WSMAN_CLASS + cls + "\">" + properties + "</p:" + cls + ">");
    }

    // A reference parameter's content: wrapped in an EndpointReference, or
    // (bare) its Address and ReferenceParameters alone, as DSP0230 gives it.
    static std::string wsmanReference(const std::string& instanceNameXml, bool bare = false)
    {
        std::string selectors = "<wsman:Selector Name=\"__cimnamespace\">" + std::string(NS) + "</wsman:Selector>";
        for (const auto& k : keysOf(instanceNameXml))
            selectors += "<wsman:Selector Name=\"" + k.first + "\">" + tirsae2e::xmlEscaped(k.second) +
                         "</wsman:Selector>";
        const std::string content =
            "<wsa:Address>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous"
            "</wsa:Address><wsa:ReferenceParameters><wsman:ResourceURI>" +
            std::string(WSMAN_CLASS) + classOf(instanceNameXml) + "</wsman:ResourceURI><wsman:SelectorSet>" +
            selectors + "</wsman:SelectorSet></wsa:ReferenceParameters>";
        return bare ? content : "<wsa:EndpointReference>" + content + "</wsa:EndpointReference>";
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

    // A REST PUT of the instance; the body a JSON or Atom document.
    Reply restPut(const std::string& target, const std::string& type, const std::string& body) const
    {
        static int n = 0;
        const std::string file = _run.dir + "/rest-put" + std::to_string(++n);
        cimomtest::writeFile(file + ".in", body);
        const std::string command =
            "curl -s --max-time 120 -X PUT -u " + servertest::quoted(_run.credentials()) + " -H " +
            servertest::quoted("Accept: " + type) + " -H " + servertest::quoted("Content-Type: " + type) +
            " --data-binary @" + servertest::quoted(file + ".in") + " -o " + servertest::quoted(file) +
            " -w '%{http_code}' " + servertest::quoted(_run.httpUrl() + "/qumo/tavra/" + NS + restPath(target)) +
            " 2>/dev/null";
        Reply r;
        r.status = atoi(servertest::run(command).c_str());
        r.body = wxn_test::readFile(file);
        return r;
    }

    // ---- jobs

    // GetInstance of the job until PercentComplete reads 100 (at most
    // limit reads, errors included): each read as "<PercentComplete>
    // <OperationalStatus> <JobState>", or its error.
    std::vector<std::string> statusReads(const std::string& job, unsigned limit = 10) const
    {
        return jobReads(limit, true, [&] {
            const servertest::Reply r = get(job);
            const std::string percent = property(r.body, "PercentComplete");
            return JobRead{error(r), percent,
                           percent + " " + property(r.body, "OperationalStatus") + " " + property(r.body, "JobState")};
        });
    }

private:
    // The envelope of the action on the instance with the body, posted:
    // the status, a line feed and the answer.
    std::string wsmanSend(const std::string& target, const std::string& action, const std::string& body) const
    {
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
            _run.httpUrl() + "/wsman</wsa:To><wsman:ResourceURI s:mustUnderstand=\"true\">" + WSMAN_CLASS +
            classOf(target) +
            "</wsman:ResourceURI><wsa:ReplyTo><wsa:Address s:mustUnderstand=\"true\">"
            "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:Address></wsa:ReplyTo>"
            "<wsa:Action s:mustUnderstand=\"true\">" +
            action +
            "</wsa:Action><wsman:MaxEnvelopeSize s:mustUnderstand=\"true\">512000</wsman:MaxEnvelopeSize>"
            "<wsa:MessageID>" +
            uuid + "</wsa:MessageID><wsman:OperationTimeout>PT60.000S</wsman:OperationTimeout><wsman:SelectorSet>" +
            selectors + "</wsman:SelectorSet></s:Header><s:Body>" + body + "</s:Body></s:Envelope>";
        std::string file;
        const Reply r = _run.wsman(envelope, file);
        return std::to_string(r.status) + "\n" + r.body;
    }

    const SimRun& _run;
};

}  // namespace simarraye2e

#endif
