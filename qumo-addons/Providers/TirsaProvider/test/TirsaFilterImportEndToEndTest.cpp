// The indication filters of an object-layer provider imported into
// "interop" by the real server: the item test provider with its filters
// (the session setting "filters") behind the bridge, in the server's
// process. After start-up interop holds its filter as the server's own
// class with the server's keys, and its filter collection; a client's
// subscription to the filter receives the provider's alert; the filter
// whose name has the form of the bridge's own is not imported; a second
// start imports nothing twice.
#include <gtest/gtest.h>

#include <algorithm>

#include "TirsaIndicationSupport.h"

namespace {

using namespace tirsae2e;

Options filterOptions()
{
    Options o;
    o.serving = Serving::InProcess;
    o.logSeverity = "WEXA_TRACE";
    o.conf = {{"TirsaProvider/com.vantor.pelk.tirsa.api.Session.provider.OoppTest.count", "10"},
              {"TirsaProvider/com.vantor.pelk.tirsa.api.Session.provider.OoppTest.filters", "true"},
              {"TirsaProvider/com.vantor.pelk.tirsa.api.Session.provider.FwTest.items", "10"}};
    return o;
}

// The imported filters of the test provider among wbemcli's lines.
size_t occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::vector<std::string> providerFilters(const QumoRun& run, const std::string& text)
{
    std::vector<std::string> kept;
    for (std::string line : lines(text)) {
        line = replaceAll(line, run.credentials() + "@", "");
        line = replaceAll(line, "127.0.0.1:" + std::to_string(run.httpPort), "{host}");
        if (line.find("OoppTest.") != std::string::npos)
            kept.push_back(line);
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

TEST(TirsaFilterImportEndToEnd, TheProvidersFilterIsImportedOnceAndServesASubscription)
{
    QumoRun run(filterOptions());
    ASSERT_TRUE(run.started) << run.diagnostics();
    const std::string imported =
        "{host}/interop:VANTOR_IndicationFilter.SystemCreationClassName=\"QUMO_System\",SystemName=\"localhost\","
        "CreationClassName=\"VANTOR_IndicationFilter\",Name=\"OoppTest.Alerts\" Name=\"OoppTest.Alerts\","
        "Query=\"SELECT * FROM CIM_AlertIndication\",QueryLanguage=\"DMTF:CQL\"";
    const auto listed = [&] {
        const Answer a = run.wbemcli({"ei", "{url}/interop:CIM_IndicationFilter", "Name,Query,QueryLanguage"});
        EXPECT_EQ(0, a.status) << a.err;
        return providerFilters(run, a.out);
    };
    // The filter named as the bridge names its own is not among them.
    EXPECT_EQ(std::vector<std::string>{imported}, listed()) << run.diagnostics();
    // The provider's filter collection, as the server's class.
    const Answer collections = run.wbemcli({"ei", "{url}/interop:CIM_FilterCollection"});
    EXPECT_EQ(0, collections.status) << collections.err;
    EXPECT_EQ(std::vector<std::string>{"{host}/interop:VANTOR_FilterCollection.InstanceID=\"QumoTests:OoppTest."
                                       "AlertFilters\" InstanceID=\"QumoTests:OoppTest.AlertFilters\",CollectionName="
                                       "\"Alert filters\",Caption=\"\",Description=\"\",ElementName=\"\""},
              providerFilters(run, collections.out));
    // And the membership of the filter in it.
    const Answer members = run.wbemcli({"ein", "{url}/interop:CIM_MemberOfCollection"});
    EXPECT_EQ(0, members.status) << members.err;
    const std::vector<std::string> memberships = providerFilters(run, members.out);
    // (wbemcli writes a reference key as host, namespace and class run
    // together.)
    EXPECT_EQ(std::vector<std::string>{"{host}/interop:VANTOR_MemberOfCollection.Collection=localhost/interop"
                                       "VANTOR_FilterCollection.InstanceID=\"QumoTests:OoppTest.AlertFilters\","
                                       "Member=localhost/interopVANTOR_IndicationFilter.SystemCreationClassName="
                                       "\"QUMO_System\",SystemName=\"localhost\",CreationClassName="
                                       "\"VANTOR_IndicationFilter\",Name=\"OoppTest.Alerts\""},
              memberships)
        << members.out << run.diagnostics();

    // A client subscribes to the imported filter; the provider's alert
    // reaches the client's listener.
    const Interop interop(run);
    Listener listener;
    ASSERT_TRUE(listener.ready);
    Reply filter;
    filter.body = instanceName("VANTOR_IndicationFilter", {{"CreationClassName", "VANTOR_IndicationFilter"},
                                                           {"Name", "OoppTest.Alerts"},
                                                           {"SystemCreationClassName", "QUMO_System"},
                                                           {"SystemName", "localhost"}});
    const Reply destination = interop.destination("import-listener", listener.url());
    ASSERT_EQ(0, errorCode(destination)) << destination.body;
    const Reply made = interop.subscribe(filter, destination);
    ASSERT_EQ(0, errorCode(made)) << made.body << run.diagnostics();
    const Reply raised = interop.raiseAlert("imported");
    ASSERT_EQ(0, errorCode(raised)) << raised.body;
    const std::vector<std::string> bodies = listener.received(1);
    ASSERT_EQ(1u, bodies.size()) << run.diagnostics();
    EXPECT_EQ("imported-1", exported(bodies[0], "IndicationIdentifier")) << bodies[0];
    EXPECT_EQ("alert from item0", exported(bodies[0], "Message")) << bodies[0];

    // A second start finds the filter there and creates nothing.
    const std::string attempt = "Attempting to create instance. instanceName: //localhost/interop:vantor_indicationfilter.";
    EXPECT_EQ(1u, occurrences(run.serverLog(), attempt));
    EXPECT_EQ(4, run.stop()) << run.diagnostics();
    ASSERT_TRUE(run.start()) << run.diagnostics();
    EXPECT_EQ(std::vector<std::string>{imported}, listed());
    EXPECT_EQ(1u, occurrences(run.serverLog(), attempt)) << run.diagnostics();
    EXPECT_EQ(4, run.stop()) << run.diagnostics();
}

}  // namespace
