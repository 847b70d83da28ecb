// The same extrinsic calls of the simulated array over WS-Management
// Invoke and as a REST action, beside the CIM-XML client of
// SimArrayProvisioningE2E.h: the requests posted with curl to the real
// qumo, a reference as an endpoint reference or as a JSON object of its
// keys. Header only.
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
    // limit reads, errors included): each read as "<PercentComplete>
    // <OperationalStatus>", or its error.
    std::vector<std::string> statusReads(const std::string& job, unsigned limit = 10) const
    {
        std::vector<std::string> reads;
        for (unsigned i = 0; i < limit; ++i) {
            const servertest::Reply r = get(job);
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
    const SimRun& _run;
};

}  // namespace simarraye2e

#endif
