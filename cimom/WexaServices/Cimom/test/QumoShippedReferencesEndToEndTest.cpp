// The real program qumo on the configuration shipped in config/, made into
// a run directory by scripts/make-run-config, with its shipped providers:
// every reference it hands out leads to its instance on every protocol.
// shipped_references.py lists, over CIM-XML with pywbem, every instance of
// every class in every namespace the server advertises, and gets each
// instance a reference property names over CIM-XML, over WS-Management
// (curl posting a Get with the reference's keys as selectors) and over
// REST (curl, the instance's address, then the link its answer gives as
// the instance's own).
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "PywbemTestSupport.h"
#include "QumoServerTestSupport.h"
#include "ShippedServerTestSupport.h"

namespace {

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

TEST(QumoShippedReferences, EveryReferenceIsFollowedOnEveryProtocol)
{
    const std::string pythonPath = pywbemtest::pythonPath();
    if (pythonPath.empty())
        return;
    servertest::ShippedServer server;
    ASSERT_TRUE(server.started) << server.diagnostics();
    ASSERT_FALSE(server.password.empty()) << server.diagnostics();

    int status = -1;
    const std::string script =
        servertest::buildDir() + "/source/cimom/WexaServices/Cimom/test/shipped_references.py";
    const std::string out = servertest::run(
        "PYTHONPATH=" + servertest::quoted(pythonPath) + " timeout 300 /usr/bin/python3 " +
            servertest::quoted(script) + " " + servertest::quoted(server.origin(false)) + " admin " +
            servertest::quoted(server.password) + " " + servertest::quoted(server.run + "/references") + " 2>&1",
        &status);

    // One line per namespace the server advertises; the server's own and
    // the array's hand out references.
    std::vector<std::string> failed;
    std::set<std::string> referring;
    const std::regex count("([^ ]+): ([0-9]+) references to ([0-9]+) instances");
    for (const std::string& line : linesOf(out)) {
        std::smatch m;
        if (line.compare(0, 5, "FAIL ") == 0)
            failed.push_back(line);
        else if (!std::regex_match(line, m, count))
            ADD_FAILURE() << "unexpected line: " << line;
        else if (m[2] != "0")
            referring.insert(m[1]);
    }
    EXPECT_EQ(std::vector<std::string>(), failed) << out;
    EXPECT_EQ(0, status) << out;
    EXPECT_EQ((std::set<std::string>{"interop", "root/vantor"}), referring) << out;
    EXPECT_EQ(4, server.stop()) << server.diagnostics();
}

}  // namespace
