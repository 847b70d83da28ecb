// The native test provider in the real server, loaded directly and then
// handed to the bridge by the provider manager's setting: every operation
// a client makes on it (wbemcli and curl, authentication on) gives the
// same answer in both runs, and the direct run's answers are those of the
// provider. The bridge in native mode opens the native session; it passes
// the calls on, and answers the associations of the fully described
// classes through the object layer: the native provider sees the native
// session's own transactions for them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

#include "NativeTestFixture.h"

namespace {

using namespace tirsae2e;

struct Step {
    Step(const char* n, std::vector<std::string> a, std::string o, std::string e = std::string())
        : name(n), args(std::move(a)), out(std::move(o)), error(std::move(e))
    {
    }
    const char* name;
    std::vector<std::string> args;  // wbemcli's
    std::string out;                // its whole output, "{host}" for the server's address
    std::string error;              // the CIM error wbemcli reports; empty for success
};

const std::string D = "{url}/root/nativetest:NT_Disk";
const std::string P = "{url}/root/nativetest:NT_Pool";

std::string disk(const char* id) { return D + ".DeviceID=\"" + id + "\""; }
std::string pool(const char* id) { return P + ".PoolID=\"" + id + "\""; }


const char* const H = "{host}/root/nativetest:";
// Object paths in association answers, as wbemcli writes them.
const char* const L = "localhost/root/nativetest:";
const char* const NOT_FOUND = "(6) CIM_ERR_NOT_FOUND: The requested object cannot be found. (Specified instance not found)";

std::string diskLine(const char* id, const char* label, const char* size, const char* host = H)
{
    return std::string(host) + "NT_Disk.DeviceID=\"" + id + "\" DeviceID=\"" + id + "\",Label=\"" + label +
           "\",Size=" + size + "\n";
}

// One sequence of requests; later steps see what earlier ones changed.
std::vector<Step> steps()
{
    return {
        {"names", {"ein", D},
         std::string(H) + "NT_Disk.DeviceID=\"nd0\"\n" + H + "NT_Disk.DeviceID=\"nd1\"\n" + H +
             "NT_Disk.DeviceID=\"nd2\"\n" + H + "NT_Disk.DeviceID=\"nd3\"\n"},
        {"instances", {"ei", D},
         diskLine("nd0", "disk nd0", "100") + diskLine("nd1", "disk nd1", "200") + diskLine("nd2", "disk nd2", "300") +
             diskLine("nd3", "disk nd3", "400")},
        {"pools", {"ei", P},
         std::string(H) + "NT_Pool.PoolID=\"np0\" PoolID=\"np0\",Capacity=1000\n" + H +
             "NT_Pool.PoolID=\"np1\" PoolID=\"np1\",Capacity=2000\n"},
        {"one instance", {"gi", disk("nd1")}, diskLine("nd1", "disk nd1", "200")},
        {"one property", {"gi", disk("nd1"), "Size"}, std::string(H) + "NT_Disk.DeviceID=\"nd1\" Size=200\n"},
        {"unknown instance", {"gi", disk("nosuch")}, "", NOT_FOUND},
        {"associator names", {"ain", disk("nd0")}, std::string(L) + "NT_Pool.PoolID=\"np0\"\n"},
        {"associators", {"ai", pool("np1")}, diskLine("nd1", "disk nd1", "200", L) + diskLine("nd3", "disk nd3", "400", L)},
        {"reference names", {"rin", disk("nd2")},
         std::string(L) + "NT_DiskInPool.Disk=localhost/root/nativetestNT_Disk.DeviceID=\"nd2\",Pool=localhost/root/"
                          "nativetestNT_Pool.PoolID=\"np0\"\n"},
        {"references", {"ri", pool("np1")},
         std::string(L) + "NT_DiskInPool.Disk=localhost/root/nativetestNT_Disk.DeviceID=\"nd1\",Pool=localhost/root/"
                          "nativetestNT_Pool.PoolID=\"np1\" Disk=localhost/root/nativetestNT_Disk.DeviceID=\"nd1\",Pool="
                          "localhost/root/nativetestNT_Pool.PoolID=\"np1\"\n" +
             L + "NT_DiskInPool.Disk=localhost/root/nativetestNT_Disk.DeviceID=\"nd3\",Pool=localhost/root/"
                 "nativetestNT_Pool.PoolID=\"np1\" Disk=localhost/root/nativetestNT_Disk.DeviceID=\"nd3\",Pool="
                 "localhost/root/nativetestNT_Pool.PoolID=\"np1\"\n"},
        {"create", {"ci", disk("nd9"), "DeviceID=nd9,Label=fresh,Size=9"}, std::string(H) + "NT_Disk.DeviceID=\"nd9\"\n"},
        {"created", {"gi", disk("nd9")}, diskLine("nd9", "fresh", "9")},
        {"create again", {"ci", disk("nd9"), "DeviceID=nd9,Label=again"}, "",
         "(11) CIM_ERR_ALREADY_EXISTS: The operation cannot be invoked because an object already exists. (NativeTest "
         "already has nd9)"},
        {"refused create", {"ci", disk("refuse1"), "DeviceID=refuse1,Label=no"}, "",
         "(4) CIM_ERR_INVALID_PARAMETER: One or more parameter values passed to the method are not valid. (NativeTest "
         "refuses to create refuse1)"},
        {"refused not made", {"gi", disk("refuse1")}, "", NOT_FOUND},
        {"modify", {"mi", disk("nd9"), "Label=changed"}, ""},
        {"modified", {"gi", disk("nd9")}, diskLine("nd9", "changed", "9")},
        {"method", {"cm", disk("nd1"), "Resize.NewSize=555"}, "{host}/root/nativetest:NT_Disk.DeviceID=\"nd1\" Resize: 0, OldSize (uint64): 200\n"},
        {"resized", {"gi", disk("nd1")}, diskLine("nd1", "disk nd1", "555")},
        {"census", {"cm", pool("np0"), "Census"}, "{host}/root/nativetest:NT_Pool.PoolID=\"np0\" Census: 0, Instances (uint32): 11, Observers (uint32): 0\n"},
        {"delete", {"di", disk("nd9")}, ""},
        {"deleted", {"gi", disk("nd9")}, "", NOT_FOUND},
        {"delete a pool", {"di", pool("np1")}, "",
         "(7) CIM_ERR_NOT_SUPPORTED: The requested operation is not supported. (NativeTest deletes NT_Disk instances only)"},
        {"census after", {"cm", pool("np0"), "Census"}, "{host}/root/nativetest:NT_Pool.PoolID=\"np0\" Census: 0, Instances (uint32): 10, Observers (uint32): 0\n"},
    };
}

size_t occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

struct Served {
    std::vector<Answer> answers;
    Reply setProperty;
    Reply afterSetProperty;
    Reply associatorsXml;
    std::string transactions;
};

Served serve(QumoRun& run)
{
    Served r;
    for (const Step& s : steps()) {
        Answer a = run.wbemcli(s.args);
        a.out = normalizedHost(run, a.out);
        a.err = normalizedHost(run, a.err);
        r.answers.push_back(a);
    }
    const std::string name = instanceName("NT_Disk", {{"DeviceID", "nd2"}});
    r.setProperty = run.intrinsic(nativetest::NAMESPACE, "SetProperty",
                                  iparam("InstanceName", name) + iparam("PropertyName", "<VALUE>Label</VALUE>") +
                                      iparam("NewValue", "<VALUE>set by curl</VALUE>"));
    r.afterSetProperty = run.intrinsic(nativetest::NAMESPACE, "GetInstance", iparam("InstanceName", name));
    run.wbemcli({"cm", pool("np0"), "Transactions"});
    run.wbemcli({"ain", disk("nd0")});
    r.transactions = normalizedHost(run, run.wbemcli({"cm", pool("np0"), "Transactions"}).out);
    r.associatorsXml = run.intrinsic(nativetest::NAMESPACE, "Associators",
                                     iparam("ObjectName", instanceName("NT_Pool", {{"PoolID", "np0"}})));
    return r;
}

TEST(TirsaNativeEndToEnd, HandedToTheBridgeItAnswersAsLoadedDirectly)
{
    std::map<bool, Served> runs;
    for (bool handedOver : {false, true}) {
        SCOPED_TRACE(handedOver ? "handed to the bridge" : "loaded directly");
        QumoRun run(nativeOptions(handedOver));
        ASSERT_TRUE(run.started) << run.diagnostics();
        runs[handedOver] = serve(run);
        // The bridge opened the native session, whose instance cache lies
        // in the server's working directory.
        struct stat st;
        EXPECT_EQ(handedOver, ::stat((run.dir + "/logs/NativeTest.InstCache.db").c_str(), &st) == 0);
        EXPECT_EQ(4, run.stop()) << run.diagnostics();
        // Each bridge logs its shutdown: the two of the object-layer test
        // providers, and the one that wraps the native provider.
        EXPECT_EQ(handedOver ? 3u : 2u, occurrences(run.serverLog(), "-I- TirsaProvider: shutdown: shutdown begins"))
            << run.diagnostics();
    }
    const std::vector<Step> table = steps();
    const Served& direct = runs[false];
    const Served& bridged = runs[true];
    for (size_t i = 0; i < table.size(); ++i) {
        const Step& s = table[i];
        if (s.error.empty()) {
            EXPECT_EQ(0, direct.answers[i].status) << s.name << ": " << direct.answers[i].err;
            EXPECT_EQ("", direct.answers[i].err) << s.name;
        } else {
            EXPECT_NE(0, direct.answers[i].status) << s.name;
            EXPECT_EQ("*\n* /usr/bin/wbemcli: Cim: " + s.error + "\n*\n", direct.answers[i].err) << s.name;
        }
        EXPECT_EQ(s.out, direct.answers[i].out) << s.name;
        EXPECT_EQ(direct.answers[i].status, bridged.answers[i].status) << s.name;
        EXPECT_EQ(direct.answers[i].out, bridged.answers[i].out) << s.name;
        EXPECT_EQ(direct.answers[i].err, bridged.answers[i].err) << s.name;
    }
    EXPECT_EQ(200, direct.setProperty.status) << direct.setProperty.body;
    EXPECT_EQ(direct.setProperty.body, bridged.setProperty.body);
    EXPECT_EQ(direct.afterSetProperty.body, bridged.afterSetProperty.body);
    EXPECT_NE(std::string::npos, direct.afterSetProperty.body.find("<VALUE>set by curl</VALUE>"))
        << direct.afterSetProperty.body;
    EXPECT_EQ(direct.associatorsXml.body, bridged.associatorsXml.body);
    // The transactions the native provider saw around one associator-name
    // request (those of the Transactions calls come with it): handed over,
    // the request went through the object layer, whose native session
    // looked the source up and asked for the associators in transactions
    // of its own.
    const std::string seen = "{host}/root/nativetest:NT_Pool.PoolID=\"np0\" Transactions: 0, Names (string): ";
    EXPECT_EQ(seen + "AssociatorNames(NT_Disk) Transactions(NT_Pool) Transactions(NT_Pool)\n", direct.transactions);
    EXPECT_EQ(seen + "AssociatorNames(NT_Disk) GetInstance(NT_Disk) Associators(NT_Disk) Transactions(NT_Pool) "
                     "Transactions(NT_Pool)\n",
              bridged.transactions);
    EXPECT_EQ("", dtdErrors(direct.associatorsXml.body));
}

}  // namespace
