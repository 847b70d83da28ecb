// The native session in the real server: with the native test provider
// handed to the bridge, object-layer code reads its instances through the
// object layer. The framework test provider (in the server's process)
// reads a native disk with its method ReadRemote; a disk the native
// provider does not have is "not found" and makes nothing: the provider's
// census is the same before and after. An object-layer subscription on a
// native class, made in the native session, is told of a client's change
// and takes the native provider's observers with it when it goes.
#include <gtest/gtest.h>

#include "NativeTestFixture.h"

namespace {

using namespace tirsae2e;

const std::string CENSUS = "{url}/root/nativetest:NT_Pool.PoolID=\"np0\"";

// The native provider's census as wbemcli prints it.
std::string census(const QumoRun& run)
{
    const Answer a = run.wbemcli({"cm", CENSUS, "Census"});
    return a.status == 0 ? a.out : "failed: " + a.err;
}

std::string censusLine(unsigned instances, unsigned observers)
{
    return "{host}/root/nativetest:NT_Pool.PoolID=\"np0\" Census: 0, Instances (uint32): " + std::to_string(instances) +
           ", Observers (uint32): " + std::to_string(observers) + "\n";
}

// The transactions started with the native provider since the last call,
// each with the user it was started for.
std::string callers(const QumoRun& run)
{
    const Answer a = run.wbemcli({"cm", CENSUS, "Callers"});
    return a.status == 0 ? a.out : "failed: " + a.err;
}

std::string callersLine(const std::string& names)
{
    return "{host}/root/nativetest:NT_Pool.PoolID=\"np0\" Callers: 0, Names (string): " + names + "\n";
}

struct Reader {
    const char* what;
    Serving serving;
    std::string method;  // the object path of the instance whose ReadRemote is called
    std::string answerPath;
};

void readsTheNativeDisk(const Reader& reader)
{
    SCOPED_TRACE(reader.what);
    Options options = nativeOptions(true);
    options.serving = reader.serving;
    options.conf.emplace_back("TirsaProvider/com.vantor.pelk.tirsa.api.Session.oopp.request.outgoing.enable", "true");
    if (reader.serving == Serving::OutOfProcess) {
        // The host reaches the native provider through a proxy of its own,
        // which reads the native provider's classes from the plug-in
        // directory.
        options.conf.emplace_back("TirsaProvider/com.vantor.pelk.tirsa.api.Session.providers", "OoppTest FwTest NativeTest");
        options.conf.emplace_back("TirsaProvider/com.vantor.pelk.tirsa.api.Session.provider.NativeTest.oopp.native.provider",
                                  "true");
    }
    QumoRun run(options);
    ASSERT_TRUE(run.started) << run.diagnostics();
    const std::string before = census(run);
    EXPECT_EQ(censusLine(10, 0), normalizedHost(run, before));

    // The object layer's name of the disk.
    const std::string name = "root/nativetest:NT_Disk%DeviceID=nd1";
    callers(run);
    Answer a = run.wbemcli({"cm", reader.method, "ReadRemote.Provider=NativeTest,Name=" + name});
    EXPECT_EQ(0, a.status) << a.err << run.diagnostics();
    // The native provider is asked as the client who called the method,
    // not as the server. (The client's Callers starts two: the server's
    // transaction with the bridge, handed on, and the bridge's own.)
    EXPECT_EQ(callersLine("GetInstance(NT_Disk) admin, Callers(NT_Pool) admin, Callers(NT_Pool) admin"),
              normalizedHost(run, callers(run)));
    // wbemcli writes the line breaks of the text as character references.
    EXPECT_EQ(reader.answerPath + " ReadRemote: 0, Text (string): " + name +
                  "&#10;DeviceID=nd1&#10;Label=disk nd1&#10;Size=200\n",
              normalizedHost(run, a.out));

    a = run.wbemcli({"cm", reader.method, "ReadRemote.Provider=NativeTest,Name=root/nativetest:NT_Disk%DeviceID=nosuch"});
    EXPECT_NE(0, a.status);
    EXPECT_EQ("", a.out);
    EXPECT_EQ(0u, a.err.find("*\n* /usr/bin/wbemcli: Cim: (6) CIM_ERR_NOT_FOUND: ")) << a.err;
    EXPECT_EQ(before, census(run));
    EXPECT_EQ(4, run.stop()) << run.diagnostics();
}

TEST(TirsaNativeSessionEndToEnd, ObjectLayerCodeInTheServerReadsANativeInstance)
{
    readsTheNativeDisk({"in process", Serving::InProcess, "{url}/root/fwtest:FW_Pool.PoolID=\"P0\"",
                        "{host}/root/fwtest:FW_Pool.PoolID=\"P0\""});
}

TEST(TirsaNativeSessionEndToEnd, AnOutOfProcessProviderReadsANativeInstanceThroughAnUpCall)
{
    readsTheNativeDisk({"out of process", Serving::OutOfProcess, "{url}/root/oopptest:TEST_OoppItem.Id=\"item1\"",
                        "{host}/root/oopptest:TEST_OoppItem.Id=\"item1\""});
}

// An object-layer subscription on a native class, made by the framework
// test provider in the native session: the native provider's observers
// come with it and go with its deletion, and the change a client makes in
// between reaches the subscription.
TEST(TirsaNativeSessionEndToEnd, ASubscriptionOnANativeClassIsToldOfAClientsChange)
{
    Options options = nativeOptions(true);
    QumoRun run(options);
    ASSERT_TRUE(run.started) << run.diagnostics();
    const std::string pool = "{url}/root/fwtest:FW_Pool.PoolID=\"P0\"";
    const std::string answerPath = "{host}/root/fwtest:FW_Pool.PoolID=\"P0\"";
    const auto watched = [&] { return normalizedHost(run, run.wbemcli({"cm", pool, "Watched"}).out); };
    const std::string nothing = answerPath + " Watched: 0, Text (string): \n";
    EXPECT_EQ(nothing, watched()) << run.diagnostics();

    Answer a = run.wbemcli({"cm", pool,
                            "WatchRemote.Provider=NativeTest,Query=SELECT * FROM CIM_InstModification WHERE "
                            "SourceInstance ISA NT_Disk"});
    ASSERT_EQ(0, a.status) << a.err << run.diagnostics();
    // One change observer per disk.
    EXPECT_EQ(censusLine(10, 4), normalizedHost(run, census(run)));

    a = run.wbemcli({"mi", "{url}/root/nativetest:NT_Disk.DeviceID=\"nd2\"", "Label=watched"});
    EXPECT_EQ(0, a.status) << a.err;
    const std::string told = answerPath + " Watched: 0, Text (string): TIRSA_InstModification "
                                          "root/nativetest:NT_Disk%DeviceID=nd2 Label=watched&#10;\n";
    std::string got;
    cimomtest::waitUntil([&] { return (got = watched()) != nothing; }, 30);
    EXPECT_EQ(told, got) << run.diagnostics();

    a = run.wbemcli({"cm", pool, "UnwatchRemote.Provider=NativeTest"});
    EXPECT_EQ(0, a.status) << a.err << run.diagnostics();
    EXPECT_EQ(censusLine(10, 0), normalizedHost(run, census(run)));
    a = run.wbemcli({"mi", "{url}/root/nativetest:NT_Disk.DeviceID=\"nd2\"", "Label=unwatched"});
    EXPECT_EQ(0, a.status) << a.err;
    EXPECT_EQ(told, watched());
    EXPECT_EQ(4, run.stop()) << run.diagnostics();
}

}  // namespace
