// Indications from the real server to a test: a CIM-XML listener (a Python
// http.server run by the test that keeps every export it is sent), the
// interop requests that subscribe it (filter, listener destination and
// subscription made and deleted over CIM-XML through the indication
// subscription provider) and the item provider's alert that feeds it.
// Header only, on the end-to-end harness.
#ifndef TIRSA_INDICATION_SUPPORT_H
#define TIRSA_INDICATION_SUPPORT_H

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "TirsaE2EHarness.h"

namespace tirsae2e {

class Listener {
public:
    Listener() : port(servertest::freePort())
    {
        ::mkdir(dir().c_str(), 0700);
        // The server's own end-to-end listener: every POST body goes to
        // <dir>/<n>.xml, written whole; <dir>/ready once it listens.
        const std::string script =
            sourceDir() + "/cimom/WexaServices/Cimom/SMISIndications/test/e2e/listener.py";
        _pid = fork();
        if (_pid == 0) {
            const std::string portText = std::to_string(port);
            execl("/usr/bin/python3", "python3", script.c_str(), portText.c_str(), dir().c_str(), "0",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        ready = cimomtest::waitUntil([&] { return !wxn_test::readFile(dir() + "/ready").empty(); }, 30);
    }
    ~Listener()
    {
        if (_pid > 0) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // The bodies received so far, in their order of arrival.
    std::vector<std::string> bodies() const
    {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir().c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0)
                    names.push_back(name);
            }
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        std::vector<std::string> out;
        for (const std::string& n : names)
            out.push_back(wxn_test::readFile(dir() + "/" + n));
        return out;
    }
    // Waits for count bodies, then a little longer for any that should not
    // come.
    std::vector<std::string> received(size_t count) const
    {
        cimomtest::waitUntil([&] { return bodies().size() >= count; }, 60);
        sleep(2);
        return bodies();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
    std::string dir() const { return _scratch.path() + "/in"; }

    const int port;
    bool ready = false;

private:
    wxn_test::ScratchDir _scratch;
    pid_t _pid = -1;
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
inline std::string exported(const std::string& body, const std::string& name)
{
    std::smatch m;
    const std::regex re("<PROPERTY NAME=\"" + name + "\"[^>]*>\\s*<VALUE>([^<]*)</VALUE>");
    return std::regex_search(body, m, re) ? m[1].str() : std::string("<absent>");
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

inline std::string exportedClass(const std::string& body)
{
    std::smatch m;
    const std::regex re("<EXPPARAMVALUE NAME=\"NewIndication\">\\s*<INSTANCE CLASSNAME=\"([^\"]*)\"");
    return std::regex_search(body, m, re) ? m[1].str() : std::string("<none>");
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
