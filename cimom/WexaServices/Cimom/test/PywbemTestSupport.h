// pywbem, the WBEM client library in ../shared/clients, as a test reads a
// server's instances with it: unpacked once into the build tree by the
// first test that asks (the others wait on a lock), and run with Debian's
// python3. A test skips (fails, with QUMO_REQUIRE_SHARED) where the
// archives are absent.
#ifndef PYWBEM_TEST_SUPPORT_H
#define PYWBEM_TEST_SUPPORT_H

#include <limits.h>
#include <stdlib.h>

#include <set>
#include <string>

#include "QumoServerTestSupport.h"
#include "wxn_shared_data.h"

namespace pywbemtest {

inline std::string clientsDir()
{
    char resolved[PATH_MAX];
    const std::string shared = servertest::buildDir() + "/source/../shared/clients";
    return ::realpath(shared.c_str(), resolved) == nullptr ? shared : std::string(resolved);
}

// The Python path pywbem runs with; empty when it cannot be had, with the
// test skipped or failed saying why.
inline std::string pythonPath()
{
    const std::string clients = clientsDir();
    if (!wxntest::needSharedData(clients + "/README.md"))
        return std::string();
    const std::string out = servertest::buildDir() + "/pywbem";
    int status = -1;
    const std::string log = servertest::run(
        "set -e; mkdir -p " + servertest::quoted(out) + "; cd " + servertest::quoted(out) +
            "; exec 9>lock; flock 9; if [ ! -e done ]; then for a in pywbem nocasedict nocaselist yamlloader; do "
            "tar xzf \"$(ls " + servertest::quoted(clients) + "/$a-*.tar.gz | head -1)\"; done; "
            "echo '__version__ = \"1.6.0\"' > yamlloader/src/yamlloader/_version.py; "
            "printf 'version = \"1.10.0a0.dev30+g3d1e8c3a\"\\nversion_tuple = (1, 10, 0, \"a0\", \"dev30\")\\n' "
            "> pywbem/pywbem/_version_scm.py; touch done; fi 2>&1",
        &status);
    if (status != 0) {
        ADD_FAILURE() << "pywbem could not be unpacked: " << log;
        return std::string();
    }
    return out + "/pywbem:" + out + "/yamlloader/src:" + out + "/nocasedict:" + out + "/nocaselist";
}

// Every instance of cls in ns as pywbem reads it (pywbem_instances.py); its
// output, or the exception that ended it.
inline std::string instances(const std::string& pythonPath, int httpPort, const std::string& user,
                             const std::string& password, const std::string& ns, const std::string& cls)
{
    const std::string script = servertest::buildDir() + "/source/cimom/WexaServices/Cimom/test/pywbem_instances.py";
    return servertest::run("PYTHONPATH=" + servertest::quoted(pythonPath) + " /usr/bin/python3 " +
                           servertest::quoted(script) + " " +
                           servertest::quoted("http://127.0.0.1:" + std::to_string(httpPort)) + " " +
                           servertest::quoted(user) + " " + servertest::quoted(password) + " " +
                           servertest::quoted(ns) + " " + servertest::quoted(cls) + " 2>&1");
}

// The lines of instances' output whose key values are one of keys, in its
// order.
inline std::string linesOf(const std::string& output, const std::set<std::string>& keys)
{
    std::string kept;
    for (size_t at = 0; at < output.size();) {
        const size_t end = output.find('\n', at);
        const std::string line = output.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const size_t bar = line.find(" | ");
        if (bar != std::string::npos && keys.count(line.substr(0, bar)) != 0)
            kept += line + "\n";
        at = end == std::string::npos ? output.size() : end + 1;
    }
    return kept;
}

}  // namespace pywbemtest

#endif
