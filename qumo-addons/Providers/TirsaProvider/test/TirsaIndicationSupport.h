// Indications from the real server to a test: a CIM-XML listener (a Python
// http.server run by the test that keeps every export it is sent), the
// interop requests that subscribe it (filter, listener destination and
// subscription made and deleted over CIM-XML through the indication
// subscription provider) and the item provider's alert that feeds it.
// Header only, on the end-to-end harness.
#ifndef TIRSA_INDICATION_SUPPORT_H
#define TIRSA_INDICATION_SUPPORT_H

#include <cctype>
#include <regex>
#include <string>
#include <vector>

#include "IndicationTestSupport.h"
#include "TirsaE2EHarness.h"

namespace tirsae2e {

// The server's own end-to-end listener, answering at once (or in its
// mode: "hold" keeps every export unanswered until the file "release" is
// put in its folder).
struct Listener : indicationtest::Listener {
    explicit Listener(const std::string& mode = "ok")
        : indicationtest::Listener(sourceDir() + "/cimom/WexaServices/Cimom/SMISIndications/test/e2e/listener.py",
                                   {"0", mode})
    {
    }
};

// ---- reading answers and exports

inline std::string stringProperty(const std::string& name, const std::string& value)
{
    return "<PROPERTY NAME=\"" + name + "\" TYPE=\"string\"><VALUE>" + xmlEscaped(value) + "</VALUE></PROPERTY>";
}

// The INSTANCENAME element of a CreateInstance answer.
inline std::string createdName(const Reply& r)
{
    std::smatch m;
    return std::regex_search(r.body, m, std::regex("<INSTANCENAME[\\s\\S]*</INSTANCENAME>")) ? m[0].str()
                                                                                         : std::string();
}

inline std::string reference(const std::string& name, const std::string& instanceNameXml)
{
    return "<PROPERTY.REFERENCE NAME=\"" + name + "\"><VALUE.REFERENCE>" + instanceNameXml +
           "</VALUE.REFERENCE></PROPERTY.REFERENCE>";
}

// The value of a property of the exported instance; "<absent>" when none.
// The first PROPERTY of that name whose tag is followed, past white space,
// by one VALUE with no element inside it. Read by a plain scan: tests read
// it of every one of thousands of exports, again while they wait.
inline std::string exported(const std::string& body, const std::string& name)
{
    const std::string lead = "<PROPERTY NAME=\"" + name + "\"";
    static const std::string open = "<VALUE>";
    static const std::string close = "</VALUE>";
    for (size_t at = body.find(lead); at != std::string::npos; at = body.find(lead, at + 1)) {
        size_t v = body.find('>', at + lead.size());
        if (v == std::string::npos)
            break;
        ++v;
        while (v < body.size() && std::isspace(static_cast<unsigned char>(body[v])))
            ++v;
        if (body.compare(v, open.size(), open) != 0)
            continue;
        const size_t from = v + open.size();
        const size_t end = body.find('<', from);
        if (end != std::string::npos && body.compare(end, close.size(), close) == 0)
            return body.substr(from, end - from);
    }
    return "<absent>";
}

// The names of the exported instance's properties, in their order.
inline std::vector<std::string> exportedNames(const std::string& body)
{
    std::vector<std::string> names;
    const std::regex re("<PROPERTY(?:\\.ARRAY|\\.REFERENCE)? NAME=\"([^\"]*)\"");
    for (std::sregex_iterator it(body.begin(), body.end(), re), end; it != end; ++it)
        names.push_back((*it)[1].str());
    return names;
}

// A CIM datetime timestamp: yyyymmddhhmmss.mmmmmm and the UTC offset.
inline bool isDatetime(const std::string& value)
{
    return std::regex_match(value, std::regex("[0-9]{14}\\.[0-9]{6}[+-][0-9]{3}"));
}

// Read by a plain scan: a test reads every one of hundreds of exports.
inline std::string exportedClass(const std::string& body)
{
    static const std::string lead = "<EXPPARAMVALUE NAME=\"NewIndication\">";
    static const std::string instance = "<INSTANCE CLASSNAME=\"";
    for (size_t at = body.find(lead); at != std::string::npos; at = body.find(lead, at + 1)) {
        size_t name = at + lead.size();
        while (name < body.size() && std::isspace(static_cast<unsigned char>(body[name])))
            ++name;
        if (body.compare(name, instance.size(), instance) != 0)
            continue;
        name += instance.size();
        const size_t end = body.find('"', name);
        if (end != std::string::npos)
            return body.substr(name, end - name);
    }
    return "<none>";
}

// The error code of a CIM-XML answer; 0 for an answer without ERROR, -1
// for no answer.
inline int errorCode(const Reply& r)
{
    if (r.status != 200 || !(contains(r.body, "<IMETHODRESPONSE") || contains(r.body, "<METHODRESPONSE")))
        return -1;
    std::smatch m;
    if (!std::regex_search(r.body, m, std::regex("<ERROR CODE=\"([0-9]+)\"")))
        return 0;
    return std::stoi(m[1].str());
}

// ---- subscribing, over CIM-XML in "interop"

class Interop {
public:
    explicit Interop(const QumoRun& run) : _run(run) {}

    // user is "account:password"; empty: the administrator.
    Reply create(const std::string& instance, const std::string& user = std::string()) const
    {
        return _run.cimxml("CreateInstance", "interop",
                           imethodCall("interop", "CreateInstance", iparam("NewInstance", instance)), user);
    }
    Reply filter(const std::string& name, const std::string& query, const std::string& sourceNamespace) const
    {
        return create("<INSTANCE CLASSNAME=\"CIM_IndicationFilter\">" + stringProperty("Name", name) +
                      stringProperty("Query", query) + stringProperty("QueryLanguage", "DMTF:CQL") +
                      stringProperty("SourceNamespace", sourceNamespace) + "</INSTANCE>");
    }
    Reply destination(const std::string& name, const std::string& url) const
    {
        return create("<INSTANCE CLASSNAME=\"CIM_ListenerDestinationCIMXML\">" + stringProperty("Name", name) +
                      stringProperty("Destination", url) +
                      "<PROPERTY NAME=\"PersistenceType\" TYPE=\"uint16\"><VALUE>2</VALUE></PROPERTY></INSTANCE>");
    }
    // Filter and destination as their CreateInstance answers name them.
    Reply subscribe(const Reply& filter, const Reply& destination, const std::string& user = std::string()) const
    {
        return create("<INSTANCE CLASSNAME=\"CIM_IndicationSubscription\">" +
                          reference("Filter", createdName(filter)) + reference("Handler", createdName(destination)) +
                          "</INSTANCE>",
                      user);
    }
    // Deletes what a CreateInstance answer names: a subscription, filter or
    // destination.
    Reply remove(const Reply& created) const
    {
        return _run.cimxml("DeleteInstance", "interop",
                           imethodCall("interop", "DeleteInstance", iparam("InstanceName", createdName(created))));
    }
    Reply subscriptions() const
    {
        return _run.intrinsic("interop", "EnumerateInstanceNames",
                              iparam("ClassName", className("CIM_IndicationSubscription")));
    }
    // One alert of the item provider ("TIRSA_AlertIndication", identifier
    // "<identifier>-1", message "alert from <item>").
    Reply raiseAlert(const std::string& identifier, const std::string& item = "item0") const
    {
        return _run.extrinsic(OOPP_NS, "TEST_OoppItem.Id=\"" + item + "\"", instanceName("TEST_OoppItem", {{"Id", item}}),
                              "RaiseAlert", param("Count", "uint32", "1") + param("Identifier", "string", identifier));
    }

private:
    const QumoRun& _run;
};

}  // namespace tirsae2e

#endif
