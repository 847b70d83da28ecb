// The simulated array's session: its manager and hooks, construction from
// the settings, the process-wide delays, counters and switches, and the
// instance store with its lookup maps and the related-instance lists that
// the instance cache keeps across a restart.
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CallStores.h"
#include "PDCConfigDataParser.h"
#include "Session.h"
#include "SessionMirror.h"
#include "XMLInstanceParser.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "support/CacheFilesWait.h"
#include "support/LogCapture.h"
#include "support/RequestedBytes.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace xr = com::vantor::pelk::tirsa::xmlreader;
using com::vantor::pelk::bexl::io::Properties;

const std::string PREFIX = "/com.vantor.pelk.tirsa.xmlreader.Session.";

std::string fixture(const std::string& name)
{
    return std::string(XMLSIM_TEST_DIR) + "/fixtures/session/" + name;
}

// A folder of the test's own, removed with what is in it.
class TempDir {
public:
    TempDir()
    {
        char templ[] = "/tmp/xmlsimsesXXXXXX";
        path = ::mkdtemp(templ) ? templ : "";
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir()
    {
        if (DIR* dir = ::opendir(path.c_str())) {
            while (dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..")
                    ::unlink((path + "/" + name).c_str());
            }
            ::closedir(dir);
        }
        ::rmdir(path.c_str());
    }
    std::vector<std::string> files() const
    {
        std::vector<std::string> out;
        if (DIR* dir = ::opendir(path.c_str())) {
            while (dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..")
                    out.push_back(name);
            }
            ::closedir(dir);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string path;
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path.c_str());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The settings of a session of the test classes, its cache in dir.
Properties settings(const std::string& id, const std::string& dir,
                    const std::vector<std::pair<std::string, std::string>>& extra = {})
{
    Properties p;
    p.setProperty(id + PREFIX + "xmlfilepath", fixture("instances.xml"));
    p.setProperty(id + PREFIX + "prgxmlfilepath", fixture("classes.xml"));
    p.setProperty("db.dir", dir);
    for (const auto& kv : extra)
        p.setProperty(kv.first, kv.second);
    return p;
}

// The sessions of the running test: their instances hold them, so each
// lets go of its instances when the test ends, as at a shut-down.
std::vector<api::SessionRef>& openSessions()
{
    static std::vector<api::SessionRef> opened;
    return opened;
}

void releaseOpenSessions()
{
    for (const api::SessionRef& session : openSessions())
        static_cast<xr::Session&>(*session).releaseInstances();
    openSessions().clear();
}

xr::Session& open(api::SessionRef& holder, const std::string& id, const Properties& p)
{
    holder = api::SessionRef(new xr::Session(id, p));
    openSessions().push_back(holder);
    return static_cast<xr::Session&>(*holder);
}

// The store only reads names: a session-free instance of any name.
class NamedInstance : public api::Instance {
public:
    explicit NamedInstance(std::string text) : text(std::move(text)) {}
    const api::ClassDef& getClass() const override { return api::Instance::classDef(); }
    std::string getNamespace() const override { return "root/vantor"; }
    api::SessionRef getSession() const override { return api::SessionRef(); }
    std::string instanceName() const override { return text; }

protected:
    bool isSparse() const override { return false; }

private:
    std::string text;
};

api::InstanceRef named(const std::string& text)
{
    return api::InstanceRef(new NamedInstance(text));
}

std::vector<std::string> names(const xr::Session::InstanceVector& list)
{
    std::vector<std::string> out;
    for (const api::InstanceRef& i : list)
        out.push_back(i ? i->instanceName() : "<null>");
    return out;
}

// Resets the process-wide settings that the constructors write.
void resetStatics()
{
    xr::Session::persist_operation = "No";
    xr::Session::smis_version = "80";
    xr::Session::add_v2_corv = "yes";
    for (std::atomic<int64_t>* d :
         {&xr::Session::corvVolCreateDelay, &xr::Session::farlVolCreateDelay,
          &xr::Session::corvVolDeleteDelay, &xr::Session::farlVolDeleteDelay,
          &xr::Session::farlSnapCreateDelay, &xr::Session::corvSnapCreateDelay,
          &xr::Session::farlSnapDeleteDelay, &xr::Session::corvSnapDeleteDelay,
          &xr::Session::corvExportDelay, &xr::Session::farlExportDelay,
          &xr::Session::farlUnExportDelay, &xr::Session::corvUnExportDelay})
        d->store(0);
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override { resetStatics(); }
    void TearDown() override
    {
        releaseOpenSessions();
        resetStatics();
    }
    TempDir dir;
};

// ---- manager and hooks

namespace bexl = com::vantor::pelk::bexl;
typedef bexl::mem::RcoRef<api::base::SessionManager> ManagerRef;

class ManagerProbe : public xr::SessionManager {
public:
    using xr::SessionManager::getSession;
};

TEST_F(SessionTest, TheManagerMakesANewSessionPerCallAndTheRegistryKeepsOnePerId)
{
    api::base::SessionManager* first = com_vantor_pelk_tirsa_xmlreader_SessionManager();
    api::base::SessionManager* second = com_vantor_pelk_tirsa_xmlreader_SessionManager();
    ASSERT_NE(nullptr, first);
    EXPECT_NE(first, second);
    EXPECT_NE(nullptr, dynamic_cast<xr::SessionManager*>(first));
    const ManagerRef keepFirst(first), keepSecond(second);

    const bexl::mem::RcoRef<ManagerProbe> probe(new ManagerProbe);
    const Properties p = settings("m1", dir.path);
    testing::internal::CaptureStdout();
    api::SessionRef a = probe->getSession("m1", p);
    api::SessionRef b = probe->getSession("m1", p);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ("com.vantor.pelk.tirsa.xmlreader.Session:m1", a->instanceName());
    EXPECT_EQ("m1", a->getConfigInstanceId());

    // Through the registry, which loads the library by its settings.
    Properties r = settings("m2", dir.path);
    r.setProperty("*/com.vantor.pelk.tirsa.api.Session.provider.sim.resource", "TirsaXmlSim");
    r.setProperty("*/com.vantor.pelk.tirsa.api.Session.provider.sim.entry",
                  "com.vantor.pelk.tirsa.xmlreader.Session");
    testing::internal::CaptureStdout();
    api::SessionRef c = api::Session::getSession("m2:sim", r);
    api::SessionRef d = api::Session::getSession("m2:sim", r);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(c && d);
    EXPECT_EQ(c.get(), d.get());
    xr::Session* made = dynamic_cast<xr::Session*>(c.get());
    ASSERT_NE(nullptr, made);
    // The instance id names the session's keys.
    EXPECT_EQ("m2", made->getConfigInstanceId());
    EXPECT_EQ(1u, made->getXMLClassVector().copy().size());
}

TEST_F(SessionTest, HooksAreNamedForTheirSessionAndPrintWithOrWithoutOne)
{
    api::SessionRef holder;
    testing::internal::CaptureStdout();
    xr::Session& session = open(holder, "h1", settings("h1", dir.path));
    testing::internal::GetCapturedStdout();

    xr::Session::XMLReaderStartup start(&session);
    xr::Session::XMLReaderShutdown stop(&session);
    EXPECT_EQ("XMLReaderStartup:h1", start.name());
    EXPECT_EQ("XMLReaderShutdown:h1", stop.name());
    EXPECT_EQ(holder.get(), start.getSession().get());
    EXPECT_EQ(holder.get(), stop.getSession().get());
    xr::Session::XMLReaderStartup emptyStart;
    xr::Session::XMLReaderShutdown emptyStop;
    EXPECT_EQ("", emptyStart.name());
    EXPECT_FALSE(emptyStop.getSession());
    emptyStart = start;
    EXPECT_EQ("XMLReaderStartup:h1", emptyStart.name());

    for (bool bound : {true, false}) {
        tirsatest::LogCapture log(com::vantor::pelk::bexl::log::Severity_INFO);
        testing::internal::CaptureStdout();
        xr::Session::XMLReaderStartup unboundStart;
        xr::Session::XMLReaderShutdown unboundStop;
        (bound ? start : unboundStart).run();
        const std::time_t before = std::time(nullptr);
        (bound ? stop : unboundStop).run();
        const std::time_t after = std::time(nullptr);
        const std::string out = testing::internal::GetCapturedStdout();
        // The stamp is asctime's of the moment of the run, which ends in
        // its own newline: an empty line follows.
        std::vector<std::string> expected;
        for (std::time_t t : {before, after}) {
            std::tm local{};
            localtime_r(&t, &local);
            char stamp[64];
            asctime_r(&local, stamp);
            expected.push_back(std::string("QUMO is shutting down!!: time and date: ") + stamp + "\n");
        }
        EXPECT_TRUE(out == expected[0] || out == expected[1]) << out;
        const std::string stampLine = out.substr(out.find("QUMO is shutting"));
        // The start is logged, not printed.
        EXPECT_EQ((std::vector<std::string>{"INFO : QUMO has started!!",
                                            "INFO : " + stampLine.substr(0, stampLine.size() - 2)}),
                  log.lines("INFO"));
    }
}

// ---- construction

TEST_F(SessionTest, ConstructionWithoutStatisticsFileReadsTheDataAndLeavesTheDelays)
{
    xr::Session::corvSnapCreateDelay = 7;
    api::SessionRef holder;
    tirsatest::LogCapture log(com::vantor::pelk::bexl::log::Severity_INFO);
    testing::internal::CaptureStdout();
    xr::Session& s = open(holder, "c1",
                          settings("c1", dir.path, {{"persist_to_disk", "yes please"},
                                                    {"corv_vol_create_delay_sec", "9"}}));
    // The file read is told in the log only.
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ(std::vector<std::string>{"INFO : Parsing XML file: " + fixture("instances.xml")},
              log.lines("INFO : Parsing"));
    EXPECT_EQ("yes please", xr::Session::persist_operation);
    EXPECT_TRUE(xr::Session::getPersistOperation());
    EXPECT_EQ(fixture("classes.xml"), xr::Session::sharedText(xr::prgXMLFilePath));
    EXPECT_EQ(fixture("instances.xml"), s.getInstanceXML());
    EXPECT_EQ("", s.getPdcConfigFile());
    // Without the statistics key no delay is read.
    EXPECT_EQ(0, xr::Session::getCorvVolCreateDelay());
    EXPECT_EQ(7, xr::Session::getCorvSnapCreateDelay());
    const std::vector<xr::XMLClass> records = s.getXMLClassVector().copy();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("TST_StoreItem", records[0].GetClassName());
    EXPECT_EQ(2u, records[0].GetXMLInstanceVector().size());
    EXPECT_TRUE(s.getTempXMLProps().empty());
    EXPECT_TRUE(s.synchronizationsCopy().empty());
    EXPECT_FALSE(s.isInitialized());
    // The counters start defined.
    EXPECT_EQ(1000000, s.getMaxClassID());
    EXPECT_EQ(1000001, s.getNextClassID());
    EXPECT_EQ(1000002, s.getNextClassID());
    EXPECT_EQ(0, s.getManifestCollectionCounter());
    EXPECT_EQ(0, s.getMinLatency());
    EXPECT_EQ(0, s.getMaxLatency());
    EXPECT_FALSE(s.isPdcMetricsRefreshEnabled());
    EXPECT_EQ(0, s.getPdcMetricsRefreshTime());
    // The session's own cache file, in db.dir.
    EXPECT_EQ(std::vector<std::string>{"xmlReaderSession.c1.InstCache.db"}, dir.files());
}

TEST_F(SessionTest, MissingKeysAndFilesAreReportedAndConstructionGoesOn)
{
    Properties p;
    p.setProperty("db.dir", dir.path);
    p.setProperty("PDCConfigData", "/nowhere/pdc.xml");
    api::SessionRef holder;
    tirsatest::LogCapture log;
    testing::internal::CaptureStdout();
    xr::Session& s = open(holder, "c2", p);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ("Error : ************** Missing : Prg XML File path   ********************\n"
              "Error : ************** Please add Key ** c2/com.vantor.pelk.tirsa.xmlreader.Session."
              "prgxmlfilepath ** to TirsaProvider.conf ** \n"
              "Error in reading the timestamp of the instance XML",
              out);
    EXPECT_TRUE(s.getXMLClassVector().copy().empty());
    EXPECT_EQ("", s.getPdcConfigFile());
    EXPECT_EQ(std::vector<std::string>{"DEBUG : Config file  does not exist! Cannot continue PDC "
                                       "from previous run!!"},
              tirsatest::LogCapture::select(log.fresh(), "DEBUG : Config"));
    EXPECT_EQ("/nowhere/pdc.xml", xr::Session::sharedText(xr::pdcConfigDataFilePath));
    const std::string kept = xr::Session::sharedText(xr::prgNameSpace);
    xr::Session::setSharedText(xr::prgNameSpace, "root/elsewhere");
    EXPECT_EQ("root/elsewhere", xr::Session::sharedText(xr::prgNameSpace));
    xr::Session::setSharedText(xr::prgNameSpace, kept);
    EXPECT_EQ(1000000, s.getMaxClassID());
}

struct DelayCase {
    const char* key;
    const char* text;
    int64_t (*getter)();
    int64_t stored;
    const char* logged;  // "" when the key logs nothing
};

int64_t cvc() { return xr::Session::getCorvVolCreateDelay(); }
int64_t fvc() { return xr::Session::getFarlVolCreateDelay(); }
int64_t cvd() { return xr::Session::getCorvVolDeleteDelay(); }
int64_t fvd() { return xr::Session::getFarlVolDeleteDelay(); }
int64_t fsc() { return xr::Session::getFarlSnapCreateDelay(); }
int64_t csc() { return xr::Session::getCorvSnapCreateDelay(); }
int64_t fsd() { return xr::Session::getFarlSnapDeleteDelay(); }
int64_t csd() { return xr::Session::getCorvSnapDeleteDelay(); }
int64_t cex() { return xr::Session::getCorvExportDelay(); }
int64_t fex() { return xr::Session::getFarlExportDelay(); }
int64_t fun() { return xr::Session::getFarlUnExportDelay(); }
int64_t cun() { return xr::Session::getCorvUnExportDelay(); }
int64_t tbr() { return xr::Session::getJobTimeBeforeRemoval(); }

// A key's text is read as the C library's atoi reads it; 0 is no time, for
// snapshots too, since every job runs its time.
TEST_F(SessionTest, TheDelayAndJobKeysConvertAndLogInTheirOrder)
{
    const DelayCase cases[] = {
        {"corv_vol_create_delay_sec", "30", cvc, 30, "INFO : corv_vol_create_delay_sec val 30"},
        {"farl_vol_create_delay_sec", "5", fvc, 5, "INFO : farl_vol_create_delay_sec val 5"},
        {"corv_vol_delete_delay_sec", "0", cvd, 0, "DEBUG : corv_vol_delete_delay_sec val 0"},
        {"farl_vol_delete_delay_sec", " 12abc", fvd, 12, "DEBUG : farl_vol_delete_delay_sec val 12"},
        {"farl_snap_create_delay_sec", "soon", fsc, 0, "DEBUG : farl_snap_create_delay_sec val 0"},
        {"corv_snap_create_delay_sec", "120", csc, 120, "DEBUG : corv_snap_create_delay_sec val 120"},
        {"farl_snap_delete_delay_sec", "", fsd, 0, "DEBUG : farl_snap_delete_delay_sec val 0"},
        {"corv_snap_delete_delay_sec", "0", csd, 0, "DEBUG : corv_snap_delete_delay_sec val 0"},
        {"corv_export_delay_sec", "3", cex, 3, "DEBUG : corv_export_delay_sec val 3"},
        {"farl_export_delay_sec", "-4", fex, -4, "DEBUG : farl_export_delay_sec val -4"},
        {"farl_unexport_delay_sec", "99999999999", fun, 2147483647,
         "DEBUG : farl_unexport_delay_sec val 2147483647"},
        {"corv_unexport_delay_sec", "2", cun, 2, ""},
        {"job_time_before_removal_sec", "300", tbr, 300, "INFO : job_time_before_removal_sec val 300"},
    };
    std::vector<std::pair<std::string, std::string>> extra{{"PDCConfigData", fixture("none.xml")}};
    std::vector<std::string> expected;
    for (const DelayCase& c : cases) {
        extra.emplace_back(c.key, c.text);
        if (*c.logged)
            expected.push_back(c.logged);
    }
    api::SessionRef holder;
    tirsatest::LogCapture log;
    testing::internal::CaptureStdout();
    open(holder, "d1", settings("d1", dir.path, extra));
    testing::internal::GetCapturedStdout();
    const std::string written = log.fresh();
    std::vector<std::string> lines;
    for (const std::string& line : tirsatest::LogCapture::select(written, ""))
        if (line.find("_sec val ") != std::string::npos)
            lines.push_back(line);
    EXPECT_EQ(expected, lines);
    for (const DelayCase& c : cases)
        EXPECT_EQ(c.stored, c.getter()) << c.key;

    // Absent keys leave the delays as the last session set them.
    api::SessionRef other;
    testing::internal::CaptureStdout();
    open(other, "d2", settings("d2", dir.path, {{"PDCConfigData", "x"}, {"farl_vol_create_delay_sec", "8"}}));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(8, fvc());
    EXPECT_EQ(30, cvc());
    EXPECT_EQ(120, csc());
}

struct RefreshCase {
    const char* enable;  // nullptr: absent
    const char* minutes;  // nullptr: absent
    bool enabled;
    int64_t micros;
    bool warned;
};

TEST_F(SessionTest, RefreshIsOnForAWholeYAndTheTimeIsMinutesInMicroseconds)
{
    const RefreshCase cases[] = {
        {"y", "60", true, 3600000000LL, false},
        {"Y", "1", true, 60000000LL, false},
        {"yes", "5", false, 300000000LL, false},
        {"n", "5", false, 300000000LL, false},
        {" y", "5", false, 300000000LL, false},
        {nullptr, "5", false, 300000000LL, false},
        {"y", nullptr, false, 0, true},
        {"y", "0", false, 0, true},
        {"y", "-2", false, -120000000LL, true},
        {nullptr, nullptr, false, 0, false},
    };
    int n = 0;
    for (const RefreshCase& c : cases) {
        std::vector<std::pair<std::string, std::string>> extra{{"PDCConfigData", "p"},
                                                                {"Latency_min", "4"},
                                                                {"Latency_max", "9ms"}};
        if (c.enable)
            extra.emplace_back("PDC_Metrics_Refresh_Enable", c.enable);
        if (c.minutes)
            extra.emplace_back("PDC_Metrics_Refresh_Time", c.minutes);
        const std::string id = "r" + std::to_string(n++);
        api::SessionRef holder;
        tirsatest::LogCapture log;
        testing::internal::CaptureStdout();
        xr::Session& s = open(holder, id, settings(id, dir.path, extra));
        testing::internal::GetCapturedStdout();
        const std::string label = std::string(c.enable ? c.enable : "-") + "/" + (c.minutes ? c.minutes : "-");
        EXPECT_EQ(c.enabled, s.isPdcMetricsRefreshEnabled()) << label;
        EXPECT_EQ(c.micros, s.getPdcMetricsRefreshTime()) << label;
        EXPECT_EQ(c.enable ? c.enable : "", xr::Session::sharedText(xr::pdcMetricsRefreshEnableStr)) << label;
        EXPECT_EQ(c.warned ? std::vector<std::string>{"WARNING : PDC_Metrics_Refresh_Enable is set but "
                                                      "PDC_Metrics_Refresh_Time is not positive: "
                                                      "metrics refresh is off"}
                           : std::vector<std::string>{},
                  log.lines("WARNING"))
            << label;
        EXPECT_EQ(4, s.getMinLatency());
        EXPECT_EQ(9, s.getMaxLatency());
        EXPECT_EQ(fixture("instances.xml"), s.getPdcConfigFile());
        const int64_t sampled = s.getPdcLastSampledTime().getTime();
        EXPECT_LE(std::abs(sampled - api::DateTime(true).getTime()), 5000000) << label;
    }
}

TEST_F(SessionTest, NamesAndCacheFilesFollowTheInstanceId)
{
    struct {
        const char* id;
        const char* dir;
        const char* path;
    } const cases[] = {
        {"TirsaProvider", "", "./xmlReaderSession.TirsaProvider.InstCache.db"},
        {"a/b c:d", "", "./xmlReaderSession.a_b_c_d.InstCache.db"},
        {"x.y_z-1", "/var/sim", "/var/sim/xmlReaderSession.x.y_z-1.InstCache.db"},
        {"\xc3\xa9t\xc3\xa9", "/var/sim/", "/var/sim/xmlReaderSession.__t__.InstCache.db"},
        {"../up", "d", "d/xmlReaderSession..._up.InstCache.db"},
    };
    for (const auto& c : cases) {
        Properties p;
        if (*c.dir)
            p.setProperty("db.dir", c.dir);
        EXPECT_EQ(c.path, xr::Session::session_persist_path(c.id, p)) << c.id;
        EXPECT_EQ(std::string("com.vantor.pelk.tirsa.xmlreader.Session:") + c.id,
                  xr::Session::session_name(c.id));
    }
}

TEST_F(SessionTest, AnUnwritableCacheFileRefusesTheSession)
{
    // A folder where the file should be: no one can write it.
    const std::string file = dir.path + "/xmlReaderSession.ro.InstCache.db";
    ASSERT_EQ(0, ::mkdir(file.c_str(), 0700));
    api::SessionRef holder;
    std::string refused = "<made>";
    testing::internal::CaptureStdout();
    try {
        open(holder, "ro", settings("ro", dir.path));
    } catch (const api::Exception& e) {
        refused = e.what();
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ("C:ERROR_CLASS_RESOURCE_UNAVAILABLE F:ERROR_FAMILY_FAILED Insufficient access to file \"" +
                  file + "\".",
              refused);
    EXPECT_FALSE(holder);
    ::rmdir(file.c_str());
}

// ---- settings

TEST_F(SessionTest, DelaysByOperationAndFamily)
{
    xr::Session::farlVolCreateDelay = 5;
    xr::Session::corvVolCreateDelay = 6;
    xr::Session::farlVolDeleteDelay = 7;
    xr::Session::corvVolDeleteDelay = 8;
    xr::Session::farlSnapCreateDelay = 9;
    xr::Session::corvSnapCreateDelay = 10;
    xr::Session::farlSnapDeleteDelay = 11;
    struct {
        const char* operation;
        const char* system;
        int64_t micros;
    } const cases[] = {
        {"CreateVolume", "Farl_StorageSystem", 5000000},
        {"CreateVolume", "Corv_StorageSystem", 6000000},
        {"DeleteVolume", "Farl_StorageSystem", 7000000},
        {"DeleteVolume", "Corv_StorageSystem", 8000000},
        {"CreateReplica", "Farl_StorageSystem", 9000000},
        {"CreateReplica", "Corv_StorageSystem", 10000000},
        {"DeleteSnapshot", "Farl_StorageSystem", 11000000},
        {"DeleteSnapshot", "Corv_StorageSystem", 0},
        {"CreateMaskingView", "Corv_StorageSystem", 1000000},
        {"createvolume", "Farl_StorageSystem", 1000000},
        {"CreateVolume", "farl_storagesystem", 1000000},
        {"CreateVolume", "VANTOR_StorageSystem", 1000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.micros, xr::Session::getDelay(c.operation, c.system)) << c.operation << " " << c.system;
}

TEST_F(SessionTest, WorldWideNamesCountUpInNineHexDigits)
{
    const uint64_t kept = xr::Session::uniqueID;
    xr::Session::uniqueID = 1;
    EXPECT_EQ("60000000000000000000000000000001", xr::Session::getRandWwn());
    EXPECT_EQ("60000000000000000000000000000002", xr::Session::getRandWwn());
    EXPECT_EQ(3u, xr::Session::uniqueID.load());
    xr::Session::uniqueID = 256;
    EXPECT_EQ("60000000000000000000000000000100", xr::Session::getRandWwn());
    xr::Session::uniqueID = 0xABCDEF012ULL;
    EXPECT_EQ("60000000000000000000000ABCDEF012", xr::Session::getRandWwn());
    xr::Session::uniqueID = 0x1000000000ULL;
    EXPECT_EQ("600000000000000000000001000000000", xr::Session::getRandWwn());
    xr::Session::uniqueID = kept;
}

TEST_F(SessionTest, SplittingKeepsEachPieceOnceButTheLast)
{
    struct {
        const char* text;
        const char* delimiter;
        std::vector<std::string> pieces;
    } const cases[] = {
        {"a b a c", " ", {"a", "b", "c"}},
        {"a b a", " ", {"a", "b", "a"}},
        {"a  b", " ", {"a", "", "b"}},
        {"a   b", " ", {"a", "", "b"}},
        {"", " ", {}},
        {"abc", " ", {"abc"}},
        {"a b ", " ", {"a", "b"}},
        {" a", " ", {"", "a"}},
        {"a-+-b", "-+-", {"a", "+-b"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> out{"left over"};
        xr::Session::split(out, c.text, c.delimiter);
        EXPECT_EQ(c.pieces, out) << '"' << c.text << '"';
    }
}

TEST_F(SessionTest, SwitchesAndFamilyTestsAreCaseSensitiveSubstrings)
{
    struct {
        const char* text;
        bool farl;
        bool corv;
    } const names[] = {
        {"Farl_StorageVolume", true, false},
        {"root/vantor:X%Id=FARL+1", true, false},
        {"Farlight array", true, false},
        {"farlight farl_ corv_", false, false},
        {"Corv_StorageSystem", false, true},
        {"CORVANTA+1", false, true},
        {"x Corv_ y FARL", true, true},
    };
    for (const auto& n : names) {
        EXPECT_EQ(n.farl, xr::Session::isFarlInstance(n.text)) << n.text;
        EXPECT_EQ(n.corv, xr::Session::isCorvVTwoInstance(n.text)) << n.text;
    }
    struct {
        const char* persist;
        const char* version;
        const char* v2;
        bool persistOn;
        bool v80;
        bool v2On;
    } const switches[] = {
        {"No", "80", "yes", false, true, true},
        {"yes", "46", "no", true, false, false},
        {"Yes", "8.0", "YES", false, false, false},
        {"always yes", "SMI-S 80 mode", "yes!", true, true, true},
    };
    for (const auto& w : switches) {
        xr::Session::persist_operation = w.persist;
        xr::Session::smis_version = w.version;
        xr::Session::add_v2_corv = w.v2;
        EXPECT_EQ(w.persistOn, xr::Session::getPersistOperation()) << w.persist;
        EXPECT_EQ(w.v80, xr::Session::isSmis80version()) << w.version;
        EXPECT_EQ(w.v2On, xr::Session::isV2Supported()) << w.v2;
    }
}

TEST_F(SessionTest, LatencyBoundsAndTheirDraw)
{
    api::SessionRef holder;
    testing::internal::CaptureStdout();
    xr::Session& s = open(holder, "l1", settings("l1", dir.path));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(5, s.setMinLatency(5));
    EXPECT_EQ(5, s.setMaxLatency(5));
    EXPECT_EQ(5, s.sleep());
    s.setMinLatency(7);
    s.setMaxLatency(3);
    EXPECT_EQ(0, s.sleep());
    s.setMinLatency(2);
    s.setMaxLatency(4);
    const int32_t drawn = s.sleep();
    EXPECT_TRUE(drawn >= 2 && drawn <= 4) << drawn;
    EXPECT_EQ(12, s.setManifestCollectionCounter(12));
    EXPECT_EQ(12, s.getManifestCollectionCounter());
    s.setMaxClassID(41);
    EXPECT_EQ(42, s.getNextClassID());
}

// ---- instance store

class StoreTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        testing::internal::CaptureStdout();
        session = &open(holder, "s1", settings("s1", dir.path));
        testing::internal::GetCapturedStdout();
    }

    api::SessionRef holder;
    xr::Session* session = nullptr;
};

struct FragmentRow {
    const char* fragment;
    bool capitals;
};

TEST_F(StoreTest, ProtectedInstancesStayAndOthersAreReplaced)
{
    xr::Load load;
    const FragmentRow rows[] = {
        {"CreationClassName=Corv_BlockStatisticsService%Name=VantorBlockStatisticsService", true},
        {"Chassis", true},
        {"ConfigurationService", true},
        {"Corv_StorageSystem.CreationClassName", true},
        {"Farl_StorageSystem.CreationClassName", true},
        {"QueryStatisticsCollection", true},
        {"Corv_ReplicationServiceCapabilities", true},
        {"Corv_StorageConfigurationServiceCapabilities", true},
        {"Corv_SpCard", false},
        {"Corv_StorageProcessorSystem", true},
        {"Corv_TierPolicyService", true},
        {"Corv_TierPolicyRule", true},
        {"Corv_TierSettingData", true},
        {"Corv_StorageTierCapabilities", true},
        {"Farl_UnifiedStoragePool", true},
        {"StoragePool", true},
        {"Corv_VirtualProvisioningPool", true},
        {"QX_RegisteredProfile", true},
    };
    int n = 0;
    for (const FragmentRow& row : rows) {
        std::string upper(row.fragment);
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (int form = 0; form < 2; ++form) {
            const std::string text = form == 0 ? row.fragment : upper;
            const bool stays = form == 0 || row.capitals;
            const std::string id = "root/vantor:T%Id=" + std::to_string(n++);
            const api::InstanceRef stored = named("root/vantor:Kept%Id=x" + text + "y");
            const api::InstanceRef later = named("root/vantor:Later%Id=1");
            session->AddInstanceRefToInstIDMap(load, id, stored);
            session->AddInstanceRefToInstIDMap(load, id, later);
            EXPECT_EQ(stays ? stored.get() : later.get(), session->GetInstanceRefFromInstIDMap(id).get())
                << text;
            session->RemoveInstanceRefToInstIDMap(load, id);
            EXPECT_FALSE(session->GetInstanceRefFromInstIDMap(id)) << text;
        }
    }
    // A plain name is replaced; a null reference never enters nor removes.
    const api::InstanceRef plain = named("root/vantor:Plain%Id=1");
    const api::InstanceRef next = named("root/vantor:Plain%Id=2");
    session->AddInstanceRefToInstIDMap(load, "p", plain);
    session->AddInstanceRefToInstIDMap(load, "p", next);
    EXPECT_EQ(next.get(), session->GetInstanceRefFromInstIDMap("p").get());
    session->AddInstanceRefToInstIDMap(load, "p", api::InstanceRef());
    EXPECT_EQ(next.get(), session->GetInstanceRefFromInstIDMap("p").get());
    session->AddInstanceRefToInstIDMap(load, "q", api::InstanceRef());
    EXPECT_FALSE(session->GetInstanceRefFromInstIDMap("q"));
    EXPECT_FALSE(session->GetInstanceRefFromInstIDMap("never"));
    session->RemoveInstanceRefToInstIDMap(load, "never");
}

TEST_F(StoreTest, FindingByFragmentListsOnlyRootVantorIdsInOrder)
{
    xr::Load load;
    const api::InstanceRef x = named("x"), y = named("y"), z = named("z"), w = named("w");
    session->AddInstanceRefToInstIDMap(load, "root/vantor:B%Id=1", z);
    session->AddInstanceRefToInstIDMap(load, "other/ns:A%Id=1", y);
    session->AddInstanceRefToInstIDMap(load, "root/vantor:A%Id=1", x);
    session->AddInstanceRefToInstIDMap(load, "", w);
    struct {
        const char* fragment;
        std::vector<std::string> found;
    } const cases[] = {
        {"A%Id", {"x"}},
        {"Id=1", {"x", "z"}},
        {"", {"x", "z"}},
        {"root/vantor", {"x", "z"}},
        {"other", {}},
        {"nothing", {}},
    };
    for (const auto& c : cases) {
        tirsatest::LogCapture log;
        std::unique_ptr<xr::Session::InstanceVector> found(session->FindInstanceRefInInstIDMap(c.fragment));
        ASSERT_TRUE(found);
        EXPECT_EQ(c.found, names(*found)) << c.fragment;
        EXPECT_EQ(c.found.empty() ? std::vector<std::string>{std::string("ERROR : instance Not found for this key  ") + c.fragment}
                                  : std::vector<std::string>{},
                  log.lines("ERROR"))
            << c.fragment;
    }
    std::vector<std::string> copied;
    for (const auto& entry : session->getInstIDMapCopy())
        copied.push_back(entry.first + "=" + entry.second->instanceName());
    EXPECT_EQ((std::vector<std::string>{"=w", "other/ns:A%Id=1=y", "root/vantor:A%Id=1=x", "root/vantor:B%Id=1=z"}),
              copied);
    for (const char* id : {"root/vantor:B%Id=1", "other/ns:A%Id=1", "root/vantor:A%Id=1", ""})
        session->RemoveInstanceRefToInstIDMap(load, id);
}

TEST_F(StoreTest, KeyPropertiesAndPairMaps)
{
    xr::Load load;
    const api::InstanceRef a = named("a"), b = named("b"), c = named("c"), d = named("d");
    {
        tirsatest::LogCapture log;
        session->AddInstanceRefToKeyPropsMap(load, "root/vantor:K%Id=1", api::InstanceRef());
        EXPECT_EQ(std::vector<std::string>{"ERROR : null ref passed in for root/vantor:K%Id=1"}, log.lines("ERROR"));
    }
    EXPECT_FALSE(session->GetInstanceRefFromKeyPropsMap("root/vantor:K%Id=1"));
    session->AddInstanceRefToKeyPropsMap(load, "root/vantor:K%Id=1", a);
    session->AddInstanceRefToKeyPropsMap(load, "root/vantor:K%Id=1", b);
    EXPECT_EQ(b.get(), session->GetInstanceRefFromKeyPropsMap("root/vantor:K%Id=1").get());
    EXPECT_FALSE(session->GetInstanceRefFromKeyPropsMap("root/vantor:k%id=1"));

    session->AddInstanceRefToJobVolRefMap(load, "job1", "vol1");
    EXPECT_EQ("vol1", session->GetInstanceRefFromJobVolRefMap("job1"));
    session->AddInstanceRefToJobVolRefMap(load, "job1", "vol2");
    EXPECT_EQ("vol2", session->GetInstanceRefFromJobVolRefMap("job1"));
    session->AddInstanceRefToJobVolRefMap(load, "job1", "");
    EXPECT_EQ("", session->GetInstanceRefFromJobVolRefMap("job1"));
    EXPECT_EQ("", session->GetInstanceRefFromJobVolRefMap("unknown"));

    typedef void (xr::Session::*Add)(xr::Session::Change&, const api::InstanceRef&, const api::InstanceRef&);
    typedef api::InstanceRef (xr::Session::*Get)(const api::InstanceRef&) const;
    struct {
        const char* map;
        Add add;
        Get get;
    } const maps[] = {
        {"VoltoVolRefMap", &xr::Session::AddInstanceRefToVoltoVolRefMap,
         &xr::Session::GetInstanceRefFromVoltoVolRefMap},
        {"GroupToViewRefMap", &xr::Session::AddInstanceRefToGroupToViewRefMap,
         &xr::Session::GetInstanceRefFromGroupToViewRefMap},
        {"GroupToPolicyRefMap", &xr::Session::AddInstanceRefToGroupToPolicyRefMap,
         &xr::Session::GetInstanceRefFromGroupToPolicyRefMap},
    };
    for (const auto& m : maps) {
        (session->*m.add)(load, a, b);
        EXPECT_EQ(b.get(), (session->*m.get)(a).get()) << m.map;
        (session->*m.add)(load, a, c);
        EXPECT_EQ(c.get(), (session->*m.get)(a).get()) << m.map;
        // By identity: another instance of the same name is another key.
        EXPECT_FALSE((session->*m.get)(named("a"))) << m.map;
        (session->*m.add)(load, api::InstanceRef(), b);
        EXPECT_FALSE((session->*m.get)(api::InstanceRef())) << m.map;
        (session->*m.add)(load, d, api::InstanceRef());
        EXPECT_FALSE((session->*m.get)(d)) << m.map;
    }
    // Each map is its own.
    session->AddInstanceRefToGroupToViewRefMap(load, d, a);
    EXPECT_FALSE(session->GetInstanceRefFromGroupToPolicyRefMap(d));
    EXPECT_FALSE(session->GetInstanceRefFromVoltoVolRefMap(d));
}

// Inserts into a list that inserts built take a shorter way; every other
// change of the list must still count: after each step the list is
// exactly as the one-by-one rule (new member first, same name dropped)
// makes it.
TEST_F(StoreTest, InsertsKeepTheRuleThroughEveryOtherChangeOfTheList)
{
    const api::InstanceRef a = named("root/vantor:L%Id=a"), b = named("root/vantor:L%Id=b"),
                           c = named("root/vantor:L%Id=c"), b2 = named("root/vantor:L%Id=b"),
                           c2 = named("root/vantor:L%Id=c");
    struct Step {
        const char* what;
        std::function<void()> run;
        std::vector<const xr::Session::InstanceVector::value_type*> expected;
    };
    const std::string key = "sys-groups";
    xr::Load load;
    const std::vector<Step> steps = {
        {"insert a", [&] { session->InsertTostrVecRefMap(load, key, a); }, {&a}},
        {"insert b", [&] { session->InsertTostrVecRefMap(load, key, b); }, {&b, &a}},
        {"insert c", [&] { session->InsertTostrVecRefMap(load, key, c); }, {&c, &b, &a}},
        {"insert another b", [&] { session->InsertTostrVecRefMap(load, key, b2); }, {&b2, &c, &a}},
        {"insert c again", [&] { session->InsertTostrVecRefMap(load, key, c); }, {&c, &b2, &a}},
        {"replace the list", [&] { session->AddTostrVecRefMap(load, key, {a}); }, {&a}},
        {"insert b after the replacement", [&] { session->InsertTostrVecRefMap(load, key, b); }, {&b, &a}},
        {"insert a after the replacement", [&] { session->InsertTostrVecRefMap(load, key, a); }, {&a, &b}},
        {"replace with names not inserted", [&] { session->AddTostrVecRefMap(load, key, {c}); }, {&c}},
        {"insert another c", [&] { session->InsertTostrVecRefMap(load, key, c2); }, {&c2}},
        {"replace with a list holding b twice", [&] { session->AddTostrVecRefMap(load, key, {b, c, b2}); },
         {&b, &c, &b2}},
        {"insert a beside the doubles", [&] { session->InsertTostrVecRefMap(load, key,
                                                                            a); }, {&a, &b, &c, &b2}},
        {"insert b over both", [&] { session->InsertTostrVecRefMap(load, key, b); }, {&b, &a, &c}},
        {"remove the list", [&] { session->RemovestrVecRefMap(load, key); }, {}},
        {"insert c after the removal", [&] { session->InsertTostrVecRefMap(load, key, c); }, {&c}},
        {"insert b after the removal", [&] { session->InsertTostrVecRefMap(load, key, b); }, {&b, &c}},
        {"release the instances", [&] { session->releaseInstances(); }, {}},
        {"insert a after the release", [&] { session->InsertTostrVecRefMap(load, key, a); }, {&a}},
        {"insert b after the release", [&] { session->InsertTostrVecRefMap(load, key, b); }, {&b, &a}},
    };
    for (const Step& step : steps) {
        step.run();
        const xr::Session::InstanceVector list = session->getStrVecRefMap(key);
        std::vector<const void*> got, want;
        for (const api::InstanceRef& member : list)
            got.push_back(member.get());
        for (const api::InstanceRef* member : step.expected)
            want.push_back(member->get());
        EXPECT_EQ(want, got) << step.what << ": " << testing::PrintToString(names(list));
    }
}

TEST_F(StoreTest, ListsInMemoryInsertAtTheFrontAndDropByName)
{
    xr::Load load;
    const api::InstanceRef a = named("root/vantor:L%Id=a"), b = named("root/vantor:L%Id=b"),
                           x = named("root/vantor:L%Id=x"), x2 = named("root/vantor:L%Id=x");
    // Persistence off: nothing is looked up, logged or cached.
    const std::string cacheFile = dir.path + "/xmlReaderSession.s1.InstCache.db";
    const std::string cachedBefore = readFile(cacheFile);
    {
        tirsatest::LogCapture log;
        EXPECT_TRUE(session->getStrVecRefMap("sys-groups").empty());
        EXPECT_EQ("", log.fresh());
    }
    session->InsertTostrVecRefMap(load, "one", x);
    EXPECT_EQ(std::vector<std::string>{"root/vantor:L%Id=x"}, names(session->getStrVecRefMap("one")));
    session->AddTostrVecRefMap(load, "sys-groups", {a, x2, b});
    session->InsertTostrVecRefMap(load, "sys-groups", x);
    const xr::Session::InstanceVector list = session->getStrVecRefMap("sys-groups");
    ASSERT_EQ(3u, list.size());
    EXPECT_EQ(x.get(), list[0].get());
    EXPECT_EQ(a.get(), list[1].get());
    EXPECT_EQ(b.get(), list[2].get());
    session->InsertTostrVecRefMap(load, "sys-groups", api::InstanceRef());
    EXPECT_EQ(3u, session->getStrVecRefMap("sys-groups").size());

    xr::Session::InstanceVector copy = list;
    EXPECT_EQ(copy.begin() + 1, xr::Session::findInstanceRef(copy, named("root/vantor:L%Id=a")));
    EXPECT_EQ(copy.end(), xr::Session::findInstanceRef(copy, named("root/vantor:L%Id=q")));

    session->AddTostrVecRefMap(load, "sys-groups", {});
    EXPECT_TRUE(session->getStrVecRefMap("sys-groups").empty());
    session->RemoveItemstrVecRefMap(load, "unknown", "Label", "x");
    EXPECT_TRUE(session->getStrVecRefMap("unknown").empty());
    session->RemovestrVecRefMap(load, "one");
    EXPECT_TRUE(session->getStrVecRefMap("one").empty());
    session->RemovestrVecRefMap(load, "one");
    session->flushCachedInstances(load);
    EXPECT_EQ(cachedBefore, readFile(cacheFile));
}

// A change notes what it did to a list, not the list: while it is open no
// copy of a long list holds its members (each member's count shows it),
// whichever way it changes the list, and taking it back gives the list back
// as it was, in order.
TEST_F(StoreTest, AChangeOfAListNotesWhatItDidNotTheList)
{
    xr::Load load;
    std::vector<api::InstanceRef> members;
    for (int n = 0; n < 200; ++n) {
        members.push_back(named("root/vantor:L%Id=" + std::to_string(n)));
        session->InsertTostrVecRefMap(load, "long", members.back());
    }
    const std::vector<std::string> before = names(session->getStrVecRefMap("long"));
    const api::InstanceRef& oldest = members.front();
    const uint32_t held = oldest->refCount(true);
    const api::InstanceRef added = named("root/vantor:L%Id=new");
    {
        xr::CallStores change(*session);
        session->InsertTostrVecRefMap(change, "long", added);
        EXPECT_EQ(held, oldest->refCount(true)) << "a member put first copied the list";
        session->InsertTostrVecRefMap(change, "long", named("root/vantor:L%Id=another"));
        EXPECT_EQ(held, oldest->refCount(true)) << "a second one in the same change copied it";
        change.abandon();
    }
    EXPECT_EQ(before, names(session->getStrVecRefMap("long")));
    EXPECT_EQ(held, oldest->refCount(true));
    {
        xr::CallStores change(*session);
        session->InsertTostrVecRefMap(change, "long", added);
        session->AddTostrVecRefMap(change, "long", {added});
        EXPECT_EQ(held, oldest->refCount(true)) << "the list replaced is held by its note alone, in its place";
        change.abandon();
    }
    EXPECT_EQ(before, names(session->getStrVecRefMap("long")));
    session->RemovestrVecRefMap(load, "long");
}

// Real instances of the test classes, made by the class's factory.
api::InstanceRef item(xr::Session& session, const std::string& id, const char* label = nullptr)
{
    const api::ClassDef* type = session.findClass("TST_StoreItem", true);
    if (type == nullptr)
        return api::InstanceRef();
    api::PropertySet keys(1);
    keys.add(api::Property(*type->findProperty("Id"), api::Value(id, api::Type::TYPE_STRING)));
    api::InstanceRef made = type->newInstance(api::SessionRef(&session), keys, api::PropertySet::EMPTY);
    if (label)
        made->setProperty("Label", api::Value(std::string(label), api::Type::TYPE_STRING));
    return made;
}

// The id map's and the job map's entries as their readers give them: by
// id the instance's label, as the map and as its index by class list it;
// the job map's entries of jobs, as its index lists them.
struct KeptEntries {
    std::map<std::string, std::string> ids;
    std::map<std::string, std::string> idsOfClass;
    xr::Session::JobVolEntries jobs;
    bool operator==(const KeptEntries& other) const
    {
        return ids == other.ids && idsOfClass == other.idsOfClass && jobs == other.jobs;
    }
};

std::ostream& operator<<(std::ostream& out, const KeptEntries& entries)
{
    out << entries.ids.size() << " ids, " << entries.idsOfClass.size() << " of the class, "
        << entries.jobs.size() << " job entries";
    return out;
}

std::string labelOf(const api::InstanceRef& instance)
{
    if (!instance)
        return "<none>";
    const api::FoundProperty label = instance->findProperty("Label");
    return label != nullptr && label->getValue() ? label->getValue().getString() : "<no label>";
}

KeptEntries keptEntries(const xr::Session& session, const std::vector<std::string>& ids)
{
    KeptEntries out;
    for (const std::string& id : ids)
        if (const api::InstanceRef found = session.GetInstanceRefFromInstIDMap(id))
            out.ids[id] = labelOf(found);
    for (const auto& entry : session.getInstIDMapEntriesOf("TST_StoreItem", nullptr))
        out.idsOfClass[entry.first] = labelOf(entry.second);
    out.jobs = session.getJobEntries(false);
    std::sort(out.jobs.begin(), out.jobs.end());
    return out;
}

// An entry a change makes is named by its notes and by the maps' indexes
// with the key the map holds: while the change is open, an entry of the id
// map and one of the job map hold one copy each of their keys of
// kilobytes, not one more per note and per index. Its entries taken out,
// put back and replaced, a change taken back leaves every map and index as
// it found them, and one stored keeps all it wrote.
TEST_F(StoreTest, AnEntryAChangeMakesHoldsOneCopyOfItsKey)
{
    const int ENTRIES = 200;
    const std::string longPart(2048, 'k');
    const auto idOf = [&](int n) {
        return "root/vantor:TST_StoreItem.Id=\"" + longPart + std::to_string(n) + "\"";
    };
    const auto jobOf = [&](int n) {
        return std::string("root/vantor:QX_ConcreteJob%InstanceID=") + longPart + "dev=" + std::to_string(n);
    };
    std::vector<std::string> ids;
    for (int n = 0; n < ENTRIES + 10; ++n)
        ids.push_back(idOf(n));
    const long long keys = static_cast<long long>(idOf(0).size() + jobOf(0).size());
    xr::Load load;
    // Ten there before, the last of them in the store's own writes.
    for (int n = ENTRIES; n < ENTRIES + 10; ++n) {
        session->AddInstanceRefToInstIDMap(load, ids[n], item(*session, std::to_string(n), "loaded"));
        session->AddInstanceRefToJobVolRefMap(load, jobOf(n), "volume " + std::to_string(n));
    }
    const KeptEntries loaded = keptEntries(*session, ids);
    ASSERT_EQ(10u, loaded.ids.size());
    ASSERT_EQ(loaded.ids, loaded.idsOfClass);
    ASSERT_EQ(10u, loaded.jobs.size());
    std::vector<api::InstanceRef> made;
    for (int n = 0; n < ENTRIES; ++n)
        made.push_back(item(*session, std::to_string(n), "made"));
    const auto change = [&](xr::Change& change) {
        for (int n = 0; n < ENTRIES; ++n) {
            session->AddInstanceRefToInstIDMap(change, ids[n], made[n]);
            session->AddInstanceRefToJobVolRefMap(change, jobOf(n), "volume " + std::to_string(n));
        }
        // Out, some back with others, some replaced: made ones and loaded.
        for (int n : {0, 1, 2, ENTRIES, ENTRIES + 1}) {
            session->RemoveInstanceRefToInstIDMap(change, ids[n]);
            session->AddInstanceRefToJobVolRefMap(change, jobOf(n), std::string());
        }
        for (int n : {1, 3, ENTRIES + 1, ENTRIES + 2}) {
            session->AddInstanceRefToInstIDMap(change, ids[n], item(*session, std::to_string(n), "again"));
            session->AddInstanceRefToJobVolRefMap(change, jobOf(n), "again " + std::to_string(n));
        }
    };
    {
        xr::CallStores open(*session);
        const long long before = tirsatest::requestedBytes();
        for (int n = 0; n < ENTRIES; ++n) {
            session->AddInstanceRefToInstIDMap(open, ids[n], made[n]);
            session->AddInstanceRefToJobVolRefMap(open, jobOf(n), "volume " + std::to_string(n));
        }
        const long long held = tirsatest::requestedBytes() - before;
        EXPECT_LT(held / ENTRIES, keys + keys / 2) << "bytes an entry of each map held, for keys of " << keys;
        open.abandon();
    }
    EXPECT_EQ(loaded, keptEntries(*session, ids));
    {
        xr::CallStores open(*session);
        change(open);
        open.abandon();
    }
    EXPECT_EQ(loaded, keptEntries(*session, ids));
    {
        xr::CallStores open(*session);
        change(open);
        open.commit();
    }
    KeptEntries stored;
    for (int n = 0; n < ENTRIES + 10; ++n) {
        if (n == 0 || n == 2 || n == ENTRIES)
            continue;
        const bool again = n == 1 || n == 3 || n == ENTRIES + 1 || n == ENTRIES + 2;
        stored.ids[ids[n]] = again ? "again" : n < ENTRIES ? "made" : "loaded";
        stored.jobs.emplace_back(jobOf(n), (again ? "again " : "volume ") + std::to_string(n));
    }
    stored.idsOfClass = stored.ids;
    std::sort(stored.jobs.begin(), stored.jobs.end());
    EXPECT_EQ(stored, keptEntries(*session, ids));
    for (const std::string& id : ids)
        session->RemoveInstanceRefToInstIDMap(load, id);
    for (int n = 0; n < ENTRIES + 10; ++n)
        session->AddInstanceRefToJobVolRefMap(load, jobOf(n), std::string());
    EXPECT_EQ(KeptEntries{}, keptEntries(*session, ids));
}

// A change handed to another thread takes its writes there with it: taken
// back, an entry, a member and a value written there are gone as those
// written on the change's own thread are.
TEST_F(StoreTest, AChangeHandedToAnotherThreadTakesBackWhatItWroteThere)
{
    xr::Load load;
    const api::InstanceRef kept = item(*session, "kept", "as loaded");
    ASSERT_TRUE(kept);
    session->AddTostrVecRefMap(load, "handed", {kept});
    const auto label = [&] {
        std::string read;
        std::thread([&] { read = kept->getProperty("Label").getValue().getString(); }).join();
        return read;
    };
    ASSERT_EQ("as loaded", label());
    {
        xr::CallStores change(*session);
        session->AddInstanceRefToInstIDMap(change, "here", kept);
        std::thread([&] {
            session->AddInstanceRefToInstIDMap(change, "there", kept);
            session->InsertTostrVecRefMap(change, "handed", item(*session, "there"));
            change.set(kept, "Label", api::Value(std::string("there"), api::Type::TYPE_STRING));
        }).join();
        EXPECT_EQ("as loaded", label()) << "read before the change is stored";
        change.abandon();
    }
    EXPECT_FALSE(session->GetInstanceRefFromInstIDMap("here"));
    EXPECT_FALSE(session->GetInstanceRefFromInstIDMap("there"));
    EXPECT_EQ(std::vector<std::string>{kept->instanceName()}, names(session->getStrVecRefMap("handed")));
    EXPECT_EQ("as loaded", label());
    session->RemovestrVecRefMap(load, "handed");
}

TEST_F(StoreTest, MembersAreDroppedByTheTextOfAProperty)
{
    xr::Load load;
    const api::InstanceRef a = item(*session, "a", "keep"), b = item(*session, "b", "drop"),
                           c = item(*session, "c"), d = item(*session, "d", "drop");
    ASSERT_TRUE(a && b && c && d);
    session->AddTostrVecRefMap(load, "k-view", {a, b, c, d});
    session->RemoveItemstrVecRefMap(load, "k-view", "Label", "drop");
    EXPECT_EQ((std::vector<std::string>{a->instanceName(), c->instanceName()}),
              names(session->getStrVecRefMap("k-view")));
    session->RemoveItemstrVecRefMap(load, "k-view", "Nothing", "keep");
    EXPECT_EQ(2u, session->getStrVecRefMap("k-view").size());
    session->RemoveItemstrVecRefMap(load, "k-view", "Id", "a");
    EXPECT_EQ(std::vector<std::string>{c->instanceName()}, names(session->getStrVecRefMap("k-view")));
    session->RemovestrVecRefMap(load, "k-view");
}

TEST_F(StoreTest, ConcurrentChangesOfOneListAreNeverLost)
{
    xr::Load load;
    // Eight clients add their own members to one list and take half of them
    // out again: the list ends with exactly the other half, each once.
    const int threads = 8, each = 60;
    std::vector<std::vector<api::InstanceRef>> made(threads);
    for (int t = 0; t < threads; ++t)
        for (int i = 0; i < each; ++i) {
            const std::string id = std::to_string(t) + "-" + std::to_string(i);
            made[t].push_back(item(*session, id, i % 2 == 0 ? ("out" + id).c_str() : "kept"));
            ASSERT_TRUE(made[t].back());
        }
    std::vector<std::thread> clients;
    for (int t = 0; t < threads; ++t)
        clients.emplace_back([&, t] {
            for (int i = 0; i < each; ++i) {
                session->InsertTostrVecRefMap(load, "shared", made[t][i]);
                if (i % 2 == 0)
                    session->RemoveItemstrVecRefMap(load, "shared", "Label",
                                                    "out" + std::to_string(t) + "-" + std::to_string(i));
            }
        });
    for (std::thread& c : clients)
        c.join();
    std::vector<std::string> expected;
    for (int t = 0; t < threads; ++t)
        for (int i = 1; i < each; i += 2)
            expected.push_back(made[t][i]->instanceName());
    std::vector<std::string> listed = names(session->getStrVecRefMap("shared"));
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(expected, listed);
    session->RemovestrVecRefMap(load, "shared");
}

std::string locationText(xr::Session& session, const std::string& key, const char* property)
{
    const api::InstanceRef location =
        session.searchCache("root/vantor:VANTOR_Location%PhysicalPosition=" + key, nullptr);
    if (!location)
        return "<none>";
    const api::FoundProperty found = location->getProperty(property);
    return !found.getValue() ? "<null>" : found.getValue().toString();
}

// The Names of a list's whole mirror in the list's order: its first part,
// then the full parts "ListPart <n> <key>" from the highest n down.
std::string mirrorText(xr::Session& session, const std::string& key)
{
    std::vector<std::string> parts;
    for (int n = 1;; ++n) {
        const std::string part = locationText(session, "ListPart " + std::to_string(n) + " " + key, "Name");
        if (part == "<none>")
            break;
        parts.push_back(part);
    }
    std::string text = locationText(session, key, "Name");
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        text += *it;
    return text;
}

TEST_F(SessionTest, PersistedListsAreMirroredAndRebuiltAfterARestart)
{
    xr::Load load;
    const Properties p = settings("p1", dir.path, {{"persist_to_disk", "yes"}});
    std::string aName, bName, cName;
    {
        api::SessionRef holder;
        testing::internal::CaptureStdout();
        xr::Session& s = open(holder, "p1", p);
        testing::internal::GetCapturedStdout();
        const api::InstanceRef a = item(s, "a1"), b = item(s, "b 2"), c = item(s, "c3");
        ASSERT_TRUE(a && b && c);
        aName = a->instanceName();
        bName = b->instanceName();
        cName = c->instanceName();
        std::string bEscaped;
        for (char ch : bName)
            bEscaped += ch == ' ' ? std::string("\\ ") : std::string(1, ch);

        s.AddTostrVecRefMap(load, "sys-groups", {a, b, a});
        EXPECT_EQ("sys-groups", locationText(s, "sys-groups", "PhysicalPosition"));
        EXPECT_EQ(aName + " " + bEscaped + " ", locationText(s, "sys-groups", "Name"));
        EXPECT_TRUE(s.searchCache(aName, nullptr));
        EXPECT_TRUE(s.searchCache(bName, nullptr));

        // Front insertion updates the mirror in place and caches the newcomer.
        s.InsertTostrVecRefMap(load, "sys-groups", c);
        EXPECT_EQ(cName + " " + aName + " " + bEscaped + " ", locationText(s, "sys-groups", "Name"));
        EXPECT_TRUE(s.searchCache(cName, nullptr));

        // Lists of manifests stay in memory: no mirror is cached for them,
        // and the restart below finds none.
        s.AddTostrVecRefMap(load, "col-Manifest", {a});
        EXPECT_EQ("<none>", locationText(s, "col-Manifest", "Name"));
        EXPECT_EQ(1u, s.getStrVecRefMap("col-Manifest").size());

        // An item of one character and one that names nothing are left out.
        const api::InstanceRef location =
            s.searchCache("root/vantor:VANTOR_Location%PhysicalPosition=sys-groups", nullptr);
        ASSERT_TRUE(location);
        location->setProperty("Name", api::Value(locationText(s, "sys-groups", "Name") +
                                                     "z root/vantor:TST_StoreItem%Id=gone ",
                                                 api::Type::TYPE_STRING));
        s.cacheInstance(load, location, true, 1);
        s.flushCachedInstances(load);
        for (const char* key : {"sys-groups", "col-Manifest"})
            s.RemovestrVecRefMap(load, key);
    }

    api::SessionRef holder;
    testing::internal::CaptureStdout();
    xr::Session& again = open(holder, "p1", p);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ((std::vector<std::string>{cName, aName, bName}), names(again.getStrVecRefMap("sys-groups")));
    // Rebuilt members are registered under their own names.
    EXPECT_TRUE(again.GetInstanceRefFromInstIDMap(aName));
    EXPECT_TRUE(again.getStrVecRefMap("col-Manifest").empty());
    EXPECT_TRUE(again.getStrVecRefMap("unknown-view").empty());
    again.RemovestrVecRefMap(load, "sys-groups");
    for (const std::string& n : {aName, bName, cName})
        again.RemoveInstanceRefToInstIDMap(load, n);
}

TEST_F(SessionTest, WithoutTheLocationClassAPersistedListStaysInMemory)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = dir.path;
    EXPECT_EXIT(
        {
            xr::Load load;
            Properties p;
            p.setProperty("bare" + PREFIX + "xmlfilepath", fixture("instances.xml"));
            p.setProperty("bare" + PREFIX + "prgxmlfilepath", fixture("noLocation.xml"));
            p.setProperty("db.dir", path);
            p.setProperty("persist_to_disk", "yes");
            api::SessionRef holder;
            testing::internal::CaptureStdout();
            xr::Session& s = open(holder, "bare", p);
            testing::internal::GetCapturedStdout();
            const api::InstanceRef a = named("root/bare:TST_BareItem%Id=1");
            // The classes load first: their loaders' lines are not the store's.
            s.findClass("TST_BareItem", true);
            tirsatest::LogCapture log;
            s.AddTostrVecRefMap(load, "sys-groups", {a});
            const std::vector<std::string> errors = log.lines("ERROR");
            const bool ok =
                errors == std::vector<std::string>{"ERROR : class VANTOR_Location is not defined: "
                                                   "the list sys-groups is kept in memory only"} &&
                names(s.getStrVecRefMap("sys-groups")) == std::vector<std::string>{a->instanceName()};
            for (const std::string& e : errors)
                std::fprintf(stderr, "%s\n", e.c_str());
            std::fprintf(stderr, ok ? "in memory\n" : "wrong\n");
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "in memory");
}

TEST_F(SessionTest, AtShutDownTheSessionLetsGoOfItsInstancesAndThenOfItsHooks)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = dir.path;
    EXPECT_EXIT(
        {
            xr::Load load;
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            api::SessionRef holder(new xr::Session("gone", settings("gone", path)));
            xr::Session& s = static_cast<xr::Session&>(*holder);
            const api::ClassDef* type = holder->findClass("TST_StoreItem", true);
            // The first enumeration registers the hooks and the instances,
            // which hold the session.
            int found = 0;
            for (auto it = holder->getInstances(*type, api::PropertySet::EMPTY); it->hasNext(); ++found)
                it->next();
            api::InstanceRef one = s.GetInstanceRefFromInstIDMap("root/vantor:TST_StoreItem%Id=one");
            s.InsertTostrVecRefMap(load, "sys-groups", one);
            s.AddInstanceRefToVoltoVolRefMap(load, one, one);
            s.appendSynchronization(load, one);
            testing::internal::GetCapturedStderr();
            testing::internal::GetCapturedStdout();
            testing::internal::CaptureStdout();
            api::MetaSession::Shutdown::runAll();
            const std::string stopped = testing::internal::GetCapturedStdout();
            const bool released = !s.GetInstanceRefFromInstIDMap("root/vantor:TST_StoreItem%Id=one") &&
                                  s.getStrVecRefMap("sys-groups").empty() &&
                                  !s.GetInstanceRefFromVoltoVolRefMap(one) && s.synchronizationsCopy().empty();
            one.clear();
            // Nothing holds the session now: it goes, and its hooks with it.
            holder.clear();
            testing::internal::CaptureStdout();
            api::MetaSession::Startup::runAll();
            const std::string started = testing::internal::GetCapturedStdout();
            const bool ok = found == 2 && released &&
                            stopped.find("QUMO is shutting down!!: time and date: ") == 0 && started.empty();
            std::fprintf(stderr, "%s\n", ok ? "withdrawn" : (stopped + "|" + started).c_str());
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "withdrawn");
}

void enumerate(xr::Session& session, const char* className)
{
    const api::ClassDef* type = session.findClass(className, true);
    ASSERT_NE(nullptr, type);
    for (auto it = session.getInstances(*type, api::PropertySet::EMPTY); it->hasNext();)
        it->next();
}

TEST_F(SessionTest, AnInitialisedSessionFindsCachedJobsAndDropsMirrors)
{
    xr::Load load;
    api::SessionRef holder;
    testing::internal::CaptureStdout();
    xr::Session& s = open(holder, "i1", settings("i1", dir.path, {{"persist_to_disk", "yes"}}));
    testing::internal::GetCapturedStdout();
    const api::ClassDef* jobClass = s.findClass("TST_StoreJob", true);
    ASSERT_NE(nullptr, jobClass);
    api::PropertySet keys(1);
    keys.add(api::Property(*jobClass->findProperty("InstanceID"), api::Value(std::string("77"), api::Type::TYPE_STRING)));
    const api::InstanceRef job = jobClass->newInstance(holder, keys, api::PropertySet::EMPTY);
    const std::string jobName = job->instanceName();
    ASSERT_EQ("root/vantor:TST_StoreJob%InstanceID=77", jobName);
    s.cacheInstance(load, job, true, 1);
    s.flushCachedInstances(load);
    const api::InstanceRef a = item(s, "a");
    s.AddTostrVecRefMap(load, "sys-view", {a});

    // Not yet initialised: the map alone answers.
    EXPECT_FALSE(s.GetInstanceRefFromInstIDMap(jobName));
    enumerate(s, "TST_StoreItem");
    ASSERT_TRUE(s.isInitialized());
    // The records of the instance data are registered under their names.
    EXPECT_TRUE(s.GetInstanceRefFromInstIDMap("root/vantor:TST_StoreItem%Id=one"));

    {
        tirsatest::LogCapture log;
        EXPECT_EQ(job.get(), s.GetInstanceRefFromInstIDMap(jobName).get());
        EXPECT_EQ(std::vector<std::string>{"DEBUG : get cache " + jobName}, log.lines("DEBUG : get cache"));
        EXPECT_FALSE(s.GetInstanceRefFromInstIDMap(a->instanceName()));
        EXPECT_EQ(0u, s.getInstIDMapCopy().count(jobName));
    }
    {
        tirsatest::LogCapture log;
        ASSERT_NE("<none>", locationText(s, "sys-view", "Name"));
        s.RemovestrVecRefMap(load, "sys-view");
        EXPECT_EQ("<none>", locationText(s, "sys-view", "Name"));
        EXPECT_TRUE(s.getStrVecRefMap("sys-view").empty());
        s.InsertTostrVecRefMap(load, "lone-groups", a);
        s.InsertTostrVecRefMap(load, "col-Manifest", a);
        // Only the mirror is dropped: the list stays absent in memory.
        s.AddTostrVecRefMap(load, "unmirrored-volume", {});
        s.RemovestrVecRefMap(load, "col-Manifest");
        s.RemovestrVecRefMap(load, "lone-groups");
        s.RemovestrVecRefMap(load, "never-stored");
        EXPECT_EQ(std::vector<std::string>{}, log.lines("ERROR"));
        // A list kept while persistence was off has no mirror to drop.
        xr::Session::persist_operation = "No";
        s.AddTostrVecRefMap(load, "memory-groups", {a});
        xr::Session::persist_operation = "yes";
        s.RemovestrVecRefMap(load, "memory-groups");
        EXPECT_EQ(std::vector<std::string>{"ERROR : not found in cache memory-groups"}, log.lines("ERROR"));
        s.RemovestrVecRefMap(load, "unmirrored-volume");
    }
}

TEST(SessionMirror, NamesAreWrittenWithEscapedBlanksAndReadAtTheOthers)
{
    struct {
        const char* text;
        std::vector<std::string> items;
    } const cases[] = {
        {"x y ", {"x", "y", ""}},
        {"a\\ b c ", {"a b", "c", ""}},
        {"a\\\\ b ", {"a\\\\", "b", ""}},
        {"a\\\\\\ b ", {"a\\\\ b", ""}},
        {"a  b", {"a", "", "b"}},
        {" \tsolo\t", {"", "\tsolo\t"}},
        {"\tsolo\n", {"solo"}},
        {"\t\n", {""}},
        {"", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.items, xr::mirror::items(c.text)) << '"' << c.text << '"';
    EXPECT_EQ("a\\ b\\ \\ c", xr::mirror::escapeName("a b  c"));
    EXPECT_EQ("root/vantor:X%Id=\\\"q\\\"", xr::mirror::escapeName("root/vantor:X%Id=\\\"q\\\""));
}

TEST_F(StoreTest, ConcurrentCallersGetEveryIdOnceAndLoseNoEntry)
{
    xr::Load load;
    const int threads = 4, rounds = 500;
    std::vector<std::vector<std::string>> wwns(threads);
    std::vector<std::vector<int64_t>> classIds(threads);
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&, t] {
            for (int i = 0; i < rounds; ++i) {
                wwns[t].push_back(xr::Session::getRandWwn());
                classIds[t].push_back(session->getNextClassID());
                const std::string id = "root/vantor:C%Id=" + std::to_string(t) + "-" + std::to_string(i);
                session->AddInstanceRefToInstIDMap(load, id, named(id));
                session->InsertTostrVecRefMap(load, "shared-groups", named(id));
            }
        });
    }
    for (std::thread& t : running)
        t.join();
    std::set<std::string> distinctWwns;
    std::set<int64_t> distinctIds;
    for (int t = 0; t < threads; ++t) {
        distinctWwns.insert(wwns[t].begin(), wwns[t].end());
        distinctIds.insert(classIds[t].begin(), classIds[t].end());
    }
    EXPECT_EQ(std::size_t(threads * rounds), distinctWwns.size());
    EXPECT_EQ(std::size_t(threads * rounds), distinctIds.size());
    EXPECT_EQ(1000001, *distinctIds.begin());
    EXPECT_EQ(1000000 + threads * rounds, *distinctIds.rbegin());
    std::unique_ptr<xr::Session::InstanceVector> all(session->FindInstanceRefInInstIDMap("root/vantor:C%Id="));
    EXPECT_EQ(std::size_t(threads * rounds), all->size());
    // Insertions of one list by several callers may overtake each other,
    // but every list they leave is whole: its members are distinct.
    const xr::Session::InstanceVector list = session->getStrVecRefMap("shared-groups");
    std::set<std::string> members;
    for (const api::InstanceRef& m : list)
        members.insert(m->instanceName());
    EXPECT_EQ(list.size(), members.size());
    EXPECT_FALSE(list.empty());
}

// Names of the list's members, sorted.
std::vector<std::string> sortedNames(const xr::Session::InstanceVector& list)
{
    std::vector<std::string> out = names(list);
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(StoreTest, ConcurrentInsertsOfOneNameListItOnce)
{
    xr::Load load;
    // Clients look a member up anew for each call, so two inserts of one
    // member bring two objects of one name; the list must hold it once,
    // whether its names are known beforehand (a list built by inserts) or
    // not (one stored whole).
    const int threads = 8, rounds = 150;
    const struct {
        const char* name;
        bool storedWhole;
    } cases[] = {{"stored whole", true}, {"built by inserts", false}};
    for (const auto& c : cases) {
        for (int r = 0; r < rounds; ++r) {
            const std::string key = std::string(c.name) + std::to_string(r) + "-groups";
            const api::InstanceRef first = item(*session, "first");
            ASSERT_TRUE(first);
            if (c.storedWhole)
                session->AddTostrVecRefMap(load, key, {first});
            else
                session->InsertTostrVecRefMap(load, key, first);
            std::vector<api::InstanceRef> same, own;
            for (int t = 0; t < threads; ++t) {
                same.push_back(item(*session, "same"));
                own.push_back(item(*session, "own" + std::to_string(t)));
            }
            std::atomic<int> waiting(threads);
            std::vector<std::thread> clients;
            for (int t = 0; t < threads; ++t)
                clients.emplace_back([&, t] {
                    --waiting;
                    while (waiting.load() != 0)
                        std::this_thread::yield();
                    session->InsertTostrVecRefMap(load, key, same[t]);
                    session->InsertTostrVecRefMap(load, key, own[t]);
                });
            for (std::thread& t : clients)
                t.join();
            std::vector<std::string> expected{first->instanceName(), same[0]->instanceName()};
            for (const api::InstanceRef& o : own)
                expected.push_back(o->instanceName());
            std::sort(expected.begin(), expected.end());
            const std::vector<std::string> listed = sortedNames(session->getStrVecRefMap(key));
            session->RemovestrVecRefMap(load, key);
            ASSERT_EQ(expected, listed) << c.name << ", round " << r;
        }
    }
}

// A member put first in a long list writes the first part of its mirror
// and itself, not the list: the journal grows by a few names where the
// list holds a thousand. After a restart the list comes back in its order,
// from a mirror written part by part, from one that a removal wrote whole
// again (with fewer parts) and from one location holding every name, as
// mirrors were written before.
TEST_F(SessionTest, AMemberPutFirstInALongListWritesTheMirrorsFirstPartOnly)
{
    xr::Load load;
    const Properties p = settings("q1", dir.path, {{"persist_to_disk", "yes"}});
    const std::string journal = dir.path + "/xmlReaderSession.q1.InstCache.db.journal";
    const int COUNT = 1000;
    std::vector<std::string> order;
    std::vector<std::string> old;
    {
        api::SessionRef holder;
        testing::internal::CaptureStdout();
        xr::Session& s = open(holder, "q1", p);
        testing::internal::GetCapturedStdout();
        // A few more than COUNT: a measured write that outgrew the file
        // and had it written whole is measured again with the next.
        const int SPARE = 4;
        std::vector<api::InstanceRef> made;
        for (int i = 0; i < COUNT + SPARE; ++i) {
            made.push_back(item(s, "L" + std::to_string(i), i % 4 == 0 ? "out" : "kept"));
            ASSERT_TRUE(made.back());
        }
        s.AddTostrVecRefMap(load, "long-view", {made[0]});
        for (int i = 1; i < COUNT - 1; ++i)
            s.InsertTostrVecRefMap(load, "long-view", made[i]);
        const std::string cacheFile = dir.path + "/xmlReaderSession.q1.InstCache.db";
        int last = COUNT - 1;
        for (;; ++last) {
            ASSERT_LT(last, COUNT + SPARE) << "every measured write had the file written whole";
            // With no whole write of the file due, the journal changes by
            // this write only, unless the write makes one due and the
            // folder has kept none of the journal since.
            ASSERT_TRUE(tirsatest::foldSettled(cacheFile));
            const std::size_t before = readFile(journal).size();
            s.InsertTostrVecRefMap(load, "long-view", made[static_cast<std::size_t>(last)]);
            const std::size_t after = readFile(journal).size();
            if (after < before)
                continue;
            const std::size_t written = after - before;
            EXPECT_GT(written, made[static_cast<std::size_t>(last)]->instanceName().size());
            EXPECT_LT(written * 10, mirrorText(s, "long-view").size()) << written << " bytes written";
            break;
        }
        for (int i = last; i >= 0; --i)
            order.push_back(made[static_cast<std::size_t>(i)]->instanceName());
        std::string text;
        for (const std::string& n : order)
            text += xr::mirror::escapeName(n) + " ";
        EXPECT_EQ(text, mirrorText(s, "long-view"));

        // Written before as one location.
        for (int i = 0; i < COUNT; i += 3)
            old.push_back(made[static_cast<std::size_t>(i)]->instanceName());
        const api::ClassDef* location = s.findClass("VANTOR_Location", true);
        ASSERT_TRUE(location);
        api::PropertySet keys(1);
        keys.add(api::Property(*location->findProperty("PhysicalPosition"),
                               api::Value(std::string("old-view"), api::Type::TYPE_STRING)));
        api::InstanceRef whole = location->newInstance(holder, keys, api::PropertySet::EMPTY);
        std::string oldText;
        for (const std::string& n : old)
            oldText += n + " ";
        whole->setProperty("Name", api::Value(oldText, api::Type::TYPE_STRING));
        s.cacheInstance(load, whole, true, 1);
        s.flushCachedInstances(load);
    }
    std::vector<std::string> kept;
    {
        api::SessionRef holder;
        testing::internal::CaptureStdout();
        xr::Session& s = open(holder, "q1", p);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(order, names(s.getStrVecRefMap("long-view")));
        EXPECT_EQ(old, names(s.getStrVecRefMap("old-view")));
        s.RemoveItemstrVecRefMap(load, "long-view", "Label", "out");
        for (const api::InstanceRef& member : s.getStrVecRefMap("long-view"))
            kept.push_back(member->instanceName());
        std::size_t out = 0;
        for (std::size_t i = 0; i < order.size(); ++i)
            out += i % 4 == 0;
        EXPECT_EQ(order.size() - out, kept.size());
        const api::InstanceRef newcomer = item(s, "N1", "kept");
        s.InsertTostrVecRefMap(load, "old-view", newcomer);
        old.insert(old.begin(), newcomer->instanceName());
    }
    api::SessionRef holder;
    testing::internal::CaptureStdout();
    xr::Session& again = open(holder, "q1", p);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(kept, names(again.getStrVecRefMap("long-view")));
    EXPECT_EQ(old, names(again.getStrVecRefMap("old-view")));
    std::string text;
    for (const std::string& n : kept)
        text += xr::mirror::escapeName(n) + " ";
    EXPECT_EQ(text, mirrorText(again, "long-view")) << "no part of the longer list is left";
    again.RemovestrVecRefMap(load, "long-view");
    again.RemovestrVecRefMap(load, "old-view");
}

TEST_F(SessionTest, ConcurrentChangesOfAPersistedListLeaveItsMirrorAsTheList)
{
    xr::Load load;
    // Each change writes the list's mirror; the last one written must be
    // the list as the last change left it, so that a restart finds it.
    const Properties p = settings("m1", dir.path, {{"persist_to_disk", "yes"}});
    const int threads = 8, each = 12;
    std::vector<std::string> expected, listed;
    std::string mirrored;
    {
        api::SessionRef holder;
        testing::internal::CaptureStdout();
        xr::Session& s = open(holder, "m1", p);
        testing::internal::GetCapturedStdout();
        std::vector<std::vector<api::InstanceRef>> made(threads);
        for (int t = 0; t < threads; ++t)
            for (int i = 0; i < each; ++i) {
                const std::string id = std::to_string(t) + "-" + std::to_string(i);
                made[t].push_back(item(s, id, i % 3 == 0 ? ("out" + id).c_str() : "kept"));
                ASSERT_TRUE(made[t].back());
                if (i % 3 != 0)
                    expected.push_back(made[t].back()->instanceName());
            }
        std::sort(expected.begin(), expected.end());
        std::vector<std::thread> clients;
        for (int t = 0; t < threads; ++t)
            clients.emplace_back([&, t] {
                for (int i = 0; i < each; ++i) {
                    s.InsertTostrVecRefMap(load, "shared-view", made[t][i]);
                    if (i % 3 == 0)
                        s.RemoveItemstrVecRefMap(load, "shared-view", "Label",
                                                 "out" + std::to_string(t) + "-" + std::to_string(i));
                }
            });
        for (std::thread& c : clients)
            c.join();
        listed = sortedNames(s.getStrVecRefMap("shared-view"));
        mirrored = mirrorText(s, "shared-view");
        std::string text;
        for (const std::string& n : names(s.getStrVecRefMap("shared-view")))
            text += xr::mirror::escapeName(n) + " ";
        EXPECT_EQ(text, mirrored);
    }
    EXPECT_EQ(expected, listed);

    api::SessionRef holder;
    testing::internal::CaptureStdout();
    xr::Session& again = open(holder, "m1", p);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(expected, sortedNames(again.getStrVecRefMap("shared-view")));
    again.RemovestrVecRefMap(load, "shared-view");
}

}  // namespace
