// Indications through the bridge in the real server: subscriptions made
// over CIM-XML in "interop" (the indication subscription provider) on the
// classes the bridge serves reach a Python CIM-XML listener run by the
// test. An alert raised by the out-of-process provider's method arrives
// once, as an ExportIndication valid by the CIM DTD, in the provider's
// namespace (the filter's source namespace; the object layer raises it in
// its own); deleting the subscription stops delivery; an account that may
// not read the indication class cannot subscribe to it; the framework
// provider's creation indications name their source by its model path.
#include <gtest/gtest.h>

#include <regex>

#include "TirsaIndicationSupport.h"

namespace {

using namespace tirsae2e;

const char Outsider[] = "tirsaoutsider";
const char OutsiderPassword[] = "Tirsa-0utsider-pw";

// The interop classes open to a second role as well; the bridged classes
// stay the administrators'.
std::string interopRoles()
{
    return replaceAll(
        wxn_test::readFile(sourceDir() +
                           "/qumo-addons/Providers/IndicationSubscriptionProvider/registration/"
                           "IndicationSubscriptionProvider_Roles.xml"),
        "<Role Name=\"administrator\"/>", "<Role Name=\"administrator\"/><Role Name=\"monitor\"/>");
}

Options serverOptions()
{
    Options o;
    o.moreProviders = {{"IndicationSubscriptionProvider_Roles.xml", interopRoles()}};
    return o;
}

class IndicationRun {
public:
    IndicationRun() : run(serverOptions())
    {
        if (!run.started)
            return;
        // The second account is made with the server stopped.
        run.stop();
        // A listener a busy machine slows is no failing one: a retry past
        // the attempt's time-out would bring an alert twice.
        cimomtest::writeSettings(run.conf, "Indication",
                                 cimomtest::setting("DeliveryAttemptTimeout", "uint32", "60"));
        accountStatus = servertest::createAccount(run.conf, run.dir, run.password.c_str(), Outsider,
                                                  OutsiderPassword, "monitor");
        // The log still holds the first start's lines: wait until the
        // server answers again.
        if (accountStatus == 0 && run.start())
            serving = cimomtest::waitUntil([&] { return Interop(run).subscriptions().status != 0; }, 120);
    }
    bool ready() const { return run.started && accountStatus == 0 && serving; }
    std::string diagnostics() const
    {
        return run.diagnostics() + servertest::accountOutput(run.dir) + "\n--- logs: " +
               servertest::run("ls -la " + servertest::quoted(run.dir + "/logs") + " " + servertest::quoted(run.pluginDir()) + " 2>&1 | head -80");
    }
    Reply createDisk(const std::string& id)
    {
        return run.extrinsic(FW_NS, "FW_Pool.PoolID=\"P0\"", instanceName("FW_Pool", {{"PoolID", "P0"}}),
                             "CreateDisk", param("DeviceID", "string", id) + param("Label", "string", "by the test"));
    }

    QumoRun run;
    int accountStatus = -1;
    bool serving = false;
};

// What the listener holds, for a failure's message.
std::string identifiers(const std::vector<std::string>& bodies)
{
    std::string out = "received:";
    for (const std::string& b : bodies)
        out += " " + exported(b, "IndicationIdentifier");
    return out + "\n";
}

TEST(TirsaIndicationEndToEnd, SubscriptionsOnBridgedClassesDeliverUntilDeleted)
{
    IndicationRun server;
    ASSERT_TRUE(server.ready()) << server.diagnostics();
    const Interop interop(server.run);
    Listener listener;
    ASSERT_TRUE(listener.ready);

    const Reply filter = interop.filter("tirsa-alerts", "SELECT * FROM TIRSA_AlertIndication", OOPP_NS);
    ASSERT_EQ(0, errorCode(filter)) << filter.body << server.diagnostics();
    const Reply destination = interop.destination("tirsa-listener", listener.url());
    ASSERT_EQ(0, errorCode(destination)) << destination.body;

    // An account that may not read the alert class is refused by the
    // bridge's authorization (the subscription provider reports the
    // server's refusal as a general error), and nothing is subscribed.
    const Reply refused = interop.subscribe(filter, destination, std::string(Outsider) + ":" + OutsiderPassword);
    EXPECT_EQ(1, errorCode(refused)) << refused.body;
    EXPECT_TRUE(contains(refused.body, "Rejected by SMISSubscriptionManager")) << refused.body;
    EXPECT_FALSE(contains(interop.subscriptions().body, "tirsa-alerts")) << interop.subscriptions().body;
    const Reply before = interop.raiseAlert("before");
    ASSERT_EQ(0, errorCode(before)) << before.body;
    EXPECT_EQ(std::vector<std::string>(), listener.received(0));

    const Reply made = interop.subscribe(filter, destination);
    ASSERT_EQ(0, errorCode(made)) << made.body << server.diagnostics();
    const Reply raised = interop.raiseAlert("e2e");
    ASSERT_EQ(0, errorCode(raised)) << raised.body;
    std::vector<std::string> bodies = listener.received(1);
    ASSERT_EQ(1u, bodies.size()) << identifiers(bodies) << server.diagnostics();
    const std::string& body = bodies[0];
    EXPECT_TRUE(contains(body, "<EXPMETHODCALL NAME=\"ExportIndication\">")) << body;
    EXPECT_EQ("", dtdErrors(body));
    EXPECT_EQ("TIRSA_AlertIndication", exportedClass(body)) << body;
    EXPECT_EQ((std::vector<std::string>{"IndicationIdentifier", "IndicationTime", "Message"}), exportedNames(body))
        << body;
    EXPECT_EQ("e2e-1", exported(body, "IndicationIdentifier")) << body;
    EXPECT_TRUE(isDatetime(exported(body, "IndicationTime"))) << body;
    EXPECT_EQ("alert from item0", exported(body, "Message")) << body;

    // Deleted: the next alert goes nowhere.
    ASSERT_EQ(0, errorCode(interop.remove(made))) << server.diagnostics();
    ASSERT_EQ(0, errorCode(interop.raiseAlert("after")));
    EXPECT_EQ(1u, listener.received(1).size());

    // The framework provider's creation indications, in its own namespace,
    // name their source by its model path.
    const Reply diskFilter = interop.filter("tirsa-disks", "SELECT * FROM CIM_InstCreation", FW_NS);
    ASSERT_EQ(0, errorCode(diskFilter)) << diskFilter.body;
    const Reply disks = interop.subscribe(diskFilter, destination);
    ASSERT_EQ(0, errorCode(disks)) << disks.body << server.diagnostics();
    const Reply created = server.createDisk("e2e-disk");
    ASSERT_EQ(0, errorCode(created)) << created.body;
    bodies = listener.received(2);
    ASSERT_EQ(2u, bodies.size()) << server.diagnostics();
    EXPECT_EQ("", dtdErrors(bodies[1]));
    EXPECT_EQ("TIRSA_InstCreation", exportedClass(bodies[1])) << bodies[1];
    EXPECT_TRUE(std::regex_match(exported(bodies[1], "SourceInstanceModelPath"),
                                 std::regex("//[^/]+/root/fwtest:fw_disk\\.DeviceID=&quot;e2e-disk&quot;", std::regex::icase)))
        << bodies[1];
    ASSERT_EQ(0, errorCode(interop.remove(disks)));
}

}  // namespace
