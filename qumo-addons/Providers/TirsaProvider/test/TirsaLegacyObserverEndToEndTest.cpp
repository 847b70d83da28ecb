// Legacy observers on a class of the framework test provider, through the
// bridge in the real server with the legacy indication manager enabled: a
// subscriber inside the server (the adapter libTirsaLegacyObserverTest,
// registering through the server's own client) is told of one creation,
// one modification and one deletion as wbemcli makes them, and of nothing
// once it has deregistered.
#include <gtest/gtest.h>

#include "TirsaE2EHarness.h"

namespace {

using namespace tirsae2e;

class LegacyRun : public QumoRun {
public:
    LegacyRun() : QumoRun(options()) {}

    static Options options()
    {
        Options o;
        o.serving = Serving::InProcess;
        o.adapters = "cimxml_adapter,TirsaLegacyObserverTest";
        o.qumoSettings = cimomtest::setting("EnableLegacyIndicationManager", "boolean", "true");
        o.conf = {{"TirsaProvider/com.vantor.pelk.tirsa.api.Session.provider.OoppTest.count", "10"},
                  {"TirsaProvider/com.vantor.pelk.tirsa.api.Session.provider.FwTest.items", "10"}};
        return o;
    }

    // One command of the test adapter; its answer.
    std::string command(const std::string& what) const
    {
        return servertest::run("curl -s --max-time 60 -u " + servertest::quoted(credentials()) + " " +
                               servertest::quoted(httpUrl() + "/tirsalegacy/" + what) + " 2>&1");
    }
    std::vector<std::string> received() const { return lines(command("received")); }
};

const std::string DISKS = "{url}/root/fwtest:FW_Disk";

std::string disk(const std::string& id) { return DISKS + ".DeviceID=\"" + id + "\""; }

// The three changes of one disk, each answered with success.
void createModifyDelete(const LegacyRun& run, const std::string& id)
{
    Answer a = run.wbemcli({"ci", disk(id), "DeviceID=" + id + ",Label=made,Size=7"});
    EXPECT_EQ(0, a.status) << id << " ci: " << a.err;
    a = run.wbemcli({"mi", disk(id), "Label=changed"});
    EXPECT_EQ(0, a.status) << id << " mi: " << a.err;
    a = run.wbemcli({"di", disk(id)});
    EXPECT_EQ(0, a.status) << id << " di: " << a.err;
}

TEST(TirsaLegacyObserverEndToEnd, ASubscriberIsToldOfEachChangeUntilItDeregisters)
{
    LegacyRun run;
    ASSERT_TRUE(run.started) << run.diagnostics();
    ASSERT_EQ("ok", run.command("register?class=root/fwtest:FW_Disk")) << run.diagnostics();

    createModifyDelete(run, "L1");
    // The embedded source instance's name as the server model writes it.
    const std::string name = "fw_disk.DeviceID=\"L1\"";
    const std::vector<std::string> expected = {"creation TIRSA_InstCreation " + name,
                                               "change TIRSA_InstModification " + name,
                                               "destruction TIRSA_InstDeletion " + name};
    std::vector<std::string> got;
    cimomtest::waitUntil([&] { return (got = run.received()).size() >= expected.size(); }, 30);
    EXPECT_EQ(expected, got) << run.diagnostics();

    ASSERT_EQ("ok", run.command("deregister?class=root/fwtest:FW_Disk")) << run.diagnostics();
    createModifyDelete(run, "L2");
    // Nothing may come: a short look rather than a wait for an event.
    EXPECT_FALSE(cimomtest::waitUntil([&] { return run.received().size() > expected.size(); }, 2));
    EXPECT_EQ(expected, run.received());
    EXPECT_EQ(4, run.stop()) << run.diagnostics();
}

}  // namespace
