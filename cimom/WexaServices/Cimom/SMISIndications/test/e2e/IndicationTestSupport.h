// What the indication end-to-end tests share: a CIM-XML listener run by the
// test (listener.py beside this header, or a script taking the same first
// two arguments: a Python http.server that keeps every export it is sent as
// <dir>/<n>.xml, written whole, and writes <dir>/ready once it listens), the
// reader of what it kept, a CIM-XML request to the server, and xmllint's
// verdict on a CIM-XML document.
// Header only, on the server test support.
#ifndef INDICATION_TEST_SUPPORT_H
#define INDICATION_TEST_SUPPORT_H

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "QumoServerEnd.h"
#include "QumoServerTestSupport.h"

namespace indicationtest {

class Listener {
public:
    // Runs python3 <script> <port> <dir> <args...>; port 0: a free one.
    Listener(const std::string& script, const std::vector<std::string>& args, int fixedPort = 0)
        : port(fixedPort > 0 ? fixedPort : servertest::freePort())
    {
        // The argument vector is made before the fork: the child only execs.
        std::vector<std::string> words = {"python3", script, std::to_string(port), dir()};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(&w[0]);
        argv.push_back(nullptr);
        sigset_t none;
        sigemptyset(&none);
        _pid = fork();
        if (_pid == 0) {
            // Not the test's blocked signals: SIGTERM must end it.
            sigprocmask(SIG_SETMASK, &none, nullptr);
            execv("/usr/bin/python3", argv.data());
            _exit(127);
        }
        ready = cimomtest::waitUntil([&] { return !wxn_test::readFile(dir() + "/ready").empty(); }, 30);
    }
    ~Listener() { stop(); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Ends the listener (SIGTERM, killed only past a bound, which fails the
    // test); what it kept stays readable.
    void stop()
    {
        if (_pid > 0) {
            qumo_test::terminateProcess(_pid, "the listener", 30);
            _pid = -1;
        }
    }

    // The bodies received so far, in their order of arrival. The listener
    // writes each whole before it names it, so a body once read is kept and
    // only those come since are read: a test that waits for thousands
    // reads each once.
    std::vector<std::string> bodies() const
    {
        const std::lock_guard<std::mutex> hold(readLock);
        for (const std::string& name : names())
            if (kept.count(name) == 0)
                kept.emplace(name, wxn_test::readFile(dir() + "/" + name));
        std::vector<std::string> out;
        out.reserve(kept.size());
        for (const auto& body : kept)
            out.push_back(body.second);
        return out;
    }
    // How many bodies have come so far, none of them read.
    size_t count() const { return names().size(); }
    // Waits up to seconds for count bodies, then settleSeconds longer for
    // any that should not come.
    std::vector<std::string> received(size_t count, int seconds = 60, unsigned settleSeconds = 2) const
    {
        cimomtest::waitUntil([&] { return this->count() >= count; }, seconds);
        if (settleSeconds > 0)
            sleep(settleSeconds);
        return bodies();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
    // The listener's folder; a file put there is not taken for a body
    // unless its name ends in ".xml".
    const std::string& dir() const { return _dir.path(); }

    const int port;
    bool ready = false;

private:
    // The bodies' file names, in order (the listener numbers them with
    // leading zeros).
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        if (DIR* d = opendir(dir().c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0)
                    out.push_back(name);
            }
            closedir(d);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    wxn_test::ScratchDir _dir;
    pid_t _pid = -1;
    mutable std::mutex readLock;
    mutable std::map<std::string, std::string> kept;
};

// The call of E2E_Source.Id="s".Raise (the test's alert provider) for count
// alerts of kind, numbered from 1, handed over batch at a time (each alone
// when 0), as the body of a SIMPLEREQ.
inline std::string raiseCall(unsigned count, const std::string& kind, unsigned batch = 0)
{
    return "<METHODCALL NAME=\"Raise\"><LOCALINSTANCEPATH><LOCALNAMESPACEPATH>"
           "<NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"smise2e\"/></LOCALNAMESPACEPATH>"
           "<INSTANCENAME CLASSNAME=\"E2E_Source\"><KEYBINDING NAME=\"Id\"><KEYVALUE "
           "VALUETYPE=\"string\">s</KEYVALUE></KEYBINDING></INSTANCENAME>"
           "</LOCALINSTANCEPATH><PARAMVALUE NAME=\"Count\" PARAMTYPE=\"uint32\"><VALUE>" +
           std::to_string(count) +
           "</VALUE></PARAMVALUE><PARAMVALUE NAME=\"Kind\" PARAMTYPE=\"string\"><VALUE>" + kind +
           "</VALUE></PARAMVALUE>" +
           (batch == 0 ? std::string()
                       : "<PARAMVALUE NAME=\"Batch\" PARAMTYPE=\"uint32\"><VALUE>" + std::to_string(batch) +
                             "</VALUE></PARAMVALUE>") +
           "</METHODCALL>";
}

// The object of that call.
inline const char* raiseObject()
{
    return "root%2Fsmise2e%3AE2E_Source.Id%3D%22s%22";
}

// xmllint's verdict on a CIM-XML document against the DSP0203 DTD of
// ../shared, the document written to file first: empty when it validates,
// and when the DTD is absent (the check then skips, saying so).
inline std::string dtdVerdict(const std::string& file, const std::string& document)
{
    cimomtest::writeFile(file, document);
    const std::string dtd = servertest::buildDir() + "/source/../shared/testdata/cimxml/dtd/DSP0203_2.4.0.dtd";
    if (!wxntest::needSharedData(dtd))
        return std::string();
    int status = -1;
    const std::string out = servertest::run(
        "timeout 60 xmllint --noout --dtdvalid " + servertest::quoted(dtd) + " " + servertest::quoted(file) + " 2>&1",
        &status);
    return status == 0 ? std::string() : out + "\n" + document;
}

}  // namespace indicationtest

#endif
