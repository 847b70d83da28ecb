#include "Session.h"

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

#include "PDCConfigDataParser.h"
#include "XMLInstanceParser.h"
#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/LogTypes.h"
#include "com/vantor/pelk/bexl/mt/SysMutex.h"
#include "com/vantor/pelk/bexl/sys/StackTrace.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace blog = com::vantor::pelk::bexl::log;
using com::vantor::pelk::bexl::io::Properties;
using com::vantor::pelk::bexl::sys::StackTrack;

const char* const Session::CLASS_NAME = "Session";

std::string Session::createVolume = "CreateVolume";
std::string Session::deleteVolume = "DeleteVolume";
std::string Session::createReplica = "CreateReplica";
std::string Session::deleteSnap = "DeleteSnapshot";
std::string Session::PLUS = "-+-";
std::string Session::MINUS = "-";
namespace {
// Owned by the library, so that unloading it frees them.
bexl::mt::SysMutex mapLocks[7];
}  // namespace
bexl::mt::SysMutex* Session::mutex2 = &mapLocks[0];
bexl::mt::SysMutex* Session::mutex3 = &mapLocks[1];
bexl::mt::SysMutex* Session::mutex4 = &mapLocks[2];
bexl::mt::SysMutex* Session::mutex5 = &mapLocks[3];
bexl::mt::SysMutex* Session::mutex6 = &mapLocks[4];
bexl::mt::SysMutex* Session::mutex7 = &mapLocks[5];
bexl::mt::SysMutex* Session::mutex8 = &mapLocks[6];
std::string Session::failed_operation = "NotApplicable";
std::string Session::persist_operation = "No";
std::string Session::smis_version = "80";
std::string Session::add_v2_corv = "yes";
std::atomic<uint64_t> Session::uniqueID(1);
std::atomic<int64_t> Session::corvVolCreateDelay(0);
std::atomic<int64_t> Session::farlVolCreateDelay(0);
std::atomic<int64_t> Session::corvVolDeleteDelay(0);
std::atomic<int64_t> Session::farlVolDeleteDelay(0);
std::atomic<int64_t> Session::farlSnapCreateDelay(0);
std::atomic<int64_t> Session::corvSnapCreateDelay(0);
std::atomic<int64_t> Session::farlSnapDeleteDelay(0);
std::atomic<int64_t> Session::corvSnapDeleteDelay(0);
std::atomic<int64_t> Session::corvExportDelay(0);
std::atomic<int64_t> Session::farlExportDelay(0);
std::atomic<int64_t> Session::farlUnExportDelay(0);
std::atomic<int64_t> Session::corvUnExportDelay(0);

std::string prgXMLFilePath;
std::string prgNameSpace;
std::string pdcConfigDataFilePath;
std::string latencyMinStr;
std::string latencyMaxStr;
std::string pdcMetricsRefreshEnableStr;
std::string pdcMetricsRefreshTimeStr;

namespace {

// Sessions may be built in parallel: the shared settings change under it.
std::mutex& settingsLock()
{
    static std::mutex lock;
    return lock;
}

void logLine(blog::Severity severity, unsigned int line, const std::string& text)
{
    xmlreaderLog(severity, __FILE__, line, text);
}

// The C library's atoi, kept inside int: leading blanks, a sign, digits.
int64_t atoiText(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > int64_t(INT_MAX) + 1)
            value = int64_t(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return value;
}

// One configured delay: its key, where it goes, the value for a 0, how
// its line is logged (NONE: not at all).
struct DelayKey {
    const char* key;
    std::atomic<int64_t>* target;
    int64_t zero;
    blog::Severity severity;
};

const DelayKey DELAY_KEYS[] = {
    {SessionConfig::TAG_CORV_VOLCREATE_DELAY_TIME, &Session::corvVolCreateDelay, 0, blog::Severity_INFO},
    {SessionConfig::TAG_FARL_VOLCREATE_DELAY_TIME, &Session::farlVolCreateDelay, 0, blog::Severity_INFO},
    {SessionConfig::TAG_CORV_VOLDELETE_DELAY_TIME, &Session::corvVolDeleteDelay, 0, blog::Severity_DEBUG},
    {SessionConfig::TAG_FARL_VOLDELETE_DELAY_TIME, &Session::farlVolDeleteDelay, 0, blog::Severity_DEBUG},
    // A job runs its time: 0 is no time, as for the volumes.
    {SessionConfig::TAG_FARL_SNAPCREATE_DELAY_TIME, &Session::farlSnapCreateDelay, 0, blog::Severity_DEBUG},
    {SessionConfig::TAG_CORV_SNAPCREATE_DELAY_TIME, &Session::corvSnapCreateDelay, 0, blog::Severity_DEBUG},
    {SessionConfig::TAG_FARL_SNAPDELETE_DELAY_TIME, &Session::farlSnapDeleteDelay, 0, blog::Severity_DEBUG},
    {SessionConfig::TAG_CORV_SNAPDELETE_DELAY_TIME, &Session::corvSnapDeleteDelay, 0, blog::Severity_DEBUG},
    {SessionConfig::TAG_CORV_EXPORT_DELAY_TIME, &Session::corvExportDelay, 0, blog::Severity_DEBUG},
    {SessionConfig::TAG_FARL_EXPORT_DELAY_TIME, &Session::farlExportDelay, 0, blog::Severity_DEBUG},
    {SessionConfig::TAG_FARL_UNEXPORT_DELAY_TIME, &Session::farlUnExportDelay, 0, blog::Severity_DEBUG},
    {SessionConfig::TAG_CORV_UNEXPORT_DELAY_TIME, &Session::corvUnExportDelay, 0, blog::Severity_NONE},
    {SessionConfig::TAG_JOB_TIME_BEFORE_REMOVAL, &Session::jobTimeBeforeRemoval, 0, blog::Severity_INFO},
};

// Prints and logs the stamp; needs no session.
void printOutTime(const std::string& text)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64] = "";
    asctime_r(&local, stamp);
    std::cout << text << ": time and date: " << stamp << std::endl;
    std::string logged(stamp);
    // One record, one line.
    if (!logged.empty() && logged.back() == '\n')
        logged.pop_back();
    logLine(blog::Severity_INFO, __LINE__, text + ": time and date: " + logged);
}

}  // namespace

// ---- hooks

void Session::XMLReaderStartup::run()
{
    // Logged, not printed: the server's console says when it is ready, in
    // one line of its own.
    logLine(blog::Severity_INFO, __LINE__, "QUMO has started!!");
}

void Session::XMLReaderShutdown::run()
{
    if (session) {
        session->PrintOutTime("QUMO is shutting down!!");
        // So that the object layer can let the session go.
        session->releaseInstances();
    } else
        printOutTime("QUMO is shutting down!!");
}

// ---- construction

std::string Session::session_name(const std::string& instanceId)
{
    StackTrack track("session_name()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return std::string(NAMESPACE_NAME) + "." + CLASS_NAME + ":" + instanceId;
}

std::string Session::session_persist_path(const std::string& instanceId, const Properties& config)
{
    StackTrack track("session_persist_path()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        std::string id(instanceId);
        for (char& c : id) {
            const unsigned char u = static_cast<unsigned char>(c);
            if (!std::isalnum(u) && c != '.' && c != '_' && c != '-')
                c = '_';
        }
        const std::string file = "xmlReaderSession." + id + ".InstCache.db";
        std::string dir = config.getProperty(TAG_DATABASE_DIRECTORY);
        if (dir.empty())
            return "./" + file;
        if (dir.back() != '/')
            dir += '/';
        return dir + file;
    } catch (const std::exception& e) {
        std::ostringstream text;
        text << "session_persist_path : " << e.what() << " " << bexl::sys::StackTrace();
        logLine(blog::Severity_ERROR, __LINE__, text.str());
        return "./xmlReaderSession.InstCache.db";
    }
}

Session::Session(const std::string& instanceId, const Properties& config)
    : AnyClassDefSession(session_name(instanceId), instanceId, config,
                         session_persist_path(instanceId, config)),
      deletedInstancesMap(*this, classLock, &relationChangeCount),
      xmlClassVector(*this, classLock, &relationChangeCount),
      initialized(false),
      classIDCounter(1000000),
      minLatency(0),
      maxLatency(0),
      manifestCollectionCounter(0)
{
    StackTrack track("Session()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    strVecRefMap.afterTakeBack([this](const std::string& key) {
        // Its mirror is the cache's, taken back with it: written whole next.
        const std::lock_guard<std::recursive_mutex> mirroring(listMirrorLock);
        listMirrors.erase(key);
    });
    startupHook = XMLReaderStartup(this);
    shutdownHook = XMLReaderShutdown(this);

    const std::string prefix = instanceId + "/" + NAMESPACE_NAME + "." + CLASS_NAME + ".";
    const std::string xmlKey = prefix + TAG_XMLFILEPATH;

    if (config.containsKey(TAG_PERSIST_OPERATION_NAME)) {
        std::lock_guard<std::mutex> hold(settingsLock());
        persist_operation = config.getProperty(TAG_PERSIST_OPERATION_NAME);
    }

    const std::string xmlPath = config.getProperty(xmlKey);
    XMLInstanceParser parser(xmlPath.c_str());
    setInstanceXML(xmlPath);
    logLine(blog::Severity_INFO, __LINE__, "Parsing XML file: " + xmlPath);
    // A file that cannot be read leaves the list as far as it got.
    xmlClassVector.load([&parser](std::vector<XMLClass>& records) { parser.ParseXMLInstanceFile(&records); });

    const std::string prgKey = prefix + TAG_PRG_XMLFILEPATH;
    if (config.containsKey(prgKey)) {
        std::lock_guard<std::mutex> hold(settingsLock());
        prgXMLFilePath = config.getProperty(prgKey);
    } else {
        std::cout << "Error : ************** Missing : Prg XML File path   ********************"
                  << std::endl;
        std::cout << "Error : ************** Please add Key ** " << prgKey
                  << " ** to TirsaProvider.conf ** " << std::endl;
    }

    if (!config.containsKey(TAG_CONFIG_FILEPATH))
        return;

    bool refreshEnabled = false;
    int64_t refreshTime = 0;
    {
        std::lock_guard<std::mutex> hold(settingsLock());
        pdcConfigDataFilePath = config.getProperty(TAG_CONFIG_FILEPATH);
        if (config.containsKey(TAG_VERSION_NAME))
            smis_version = config.getProperty(TAG_VERSION_NAME);
        if (config.containsKey("ADD_V2_CORV"))
            add_v2_corv = config.getProperty("ADD_V2_CORV");

        for (const DelayKey& delay : DELAY_KEYS) {
            if (!config.containsKey(delay.key))
                continue;
            int64_t value = atoiText(config.getProperty(delay.key));
            if (value == 0)
                value = delay.zero;
            delay.target->store(value);
            if (delay.severity != blog::Severity_NONE)
                logLine(delay.severity, __LINE__, std::string(delay.key) + " val " + std::to_string(value));
        }

        latencyMinStr = config.getProperty(TAG_LATENCY_MIN);
        minLatency = static_cast<int32_t>(atoiText(latencyMinStr));
        latencyMaxStr = config.getProperty(TAG_LATENCY_MAX);
        maxLatency = static_cast<int32_t>(atoiText(latencyMaxStr));
        pdcMetricsRefreshEnableStr = config.getProperty(TAG_PDC_METRICS_REFRESH_ENABLE);
        refreshEnabled = pdcMetricsRefreshEnableStr == "y" || pdcMetricsRefreshEnableStr == "Y";
        pdcMetricsRefreshTimeStr = config.getProperty(TAG_PDC_METRICS_REFRESH_TIME);
        refreshTime = atoiText(pdcMetricsRefreshTimeStr) * 60000000LL;
    }
    if (refreshEnabled && refreshTime <= 0) {
        // No interval to step by: the statistics would never advance.
        logLine(blog::Severity_WARNING, __LINE__,
                std::string(TAG_PDC_METRICS_REFRESH_ENABLE) + " is set but " +
                    TAG_PDC_METRICS_REFRESH_TIME + " is not positive: metrics refresh is off");
        refreshEnabled = false;
    }
    setPdcMetricsRefreshEnabled(refreshEnabled);
    setPdcMetricsRefreshTime(refreshTime);
    manifestCollectionCounter = 0;
    classIDCounter = 1000000;

    struct stat status;
    if (::stat(xmlPath.c_str(), &status) != 0)
        std::cout << "Error in reading the timestamp of the instance XML" << std::flush;
    else
        setPdcConfigFile(xmlPath);

    // Statistics of an earlier run are not restored: nothing writes them.
    const std::string pdcPath = getPdcConfigFile();
    std::ifstream previous(pdcPath.c_str());
    if (previous.fail())
        logLine(blog::Severity_DEBUG, __LINE__,
                "Config file " + pdcPath + " does not exist! Cannot continue PDC from previous run!!");
    else if (!previous.is_open())
        logLine(blog::Severity_DEBUG, __LINE__,
                "Unable to open the config file " + pdcPath + "! Cannot continue PDC from previous run!!");
    else if (!previous.good())
        logLine(blog::Severity_DEBUG, __LINE__,
                "Cannot read the config file " + pdcPath + "! Cannot continue PDC from previous run!!");
    previous.close();

    setPdcLastSampledTime(api::DateTime(true));
}

Session::~Session()
{
    StackTrack track("~Session()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    // The lists must not keep the address of a hook that goes now.
    startupHook.remove();
    shutdownHook.remove();
}

// ---- settings

std::string Session::sharedText(const std::string& text)
{
    StackTrack track("sharedText()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    std::lock_guard<std::mutex> hold(settingsLock());
    return text;
}

void Session::setSharedText(std::string& text, const std::string& value)
{
    StackTrack track("setSharedText()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    std::lock_guard<std::mutex> hold(settingsLock());
    text = value;
}

void Session::setPLUS(bool smis80)
{
    StackTrack track("setPLUS()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const char* const wanted = smis80 ? "-+-" : "+";
    std::lock_guard<std::mutex> hold(settingsLock());
    if (PLUS != wanted)
        PLUS = wanted;
}

int64_t Session::getDelay(const std::string& operation, const std::string& systemClass)
{
    StackTrack track("getDelay()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const struct {
        const std::string& operation;
        const std::atomic<int64_t>& farl;
        const std::atomic<int64_t>& corv;
    } table[] = {
        {createVolume, farlVolCreateDelay, corvVolCreateDelay},
        {deleteVolume, farlVolDeleteDelay, corvVolDeleteDelay},
        {createReplica, farlSnapCreateDelay, corvSnapCreateDelay},
        {deleteSnap, farlSnapDeleteDelay, corvSnapDeleteDelay},
    };
    for (const auto& row : table) {
        if (operation != row.operation)
            continue;
        if (systemClass == "Farl_StorageSystem")
            return row.farl.load() * 1000000;
        if (systemClass == "Corv_StorageSystem")
            return row.corv.load() * 1000000;
        break;
    }
    return 1000000;
}

int64_t Session::getNextClassID()
{
    StackTrack track("getNextClassID()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return ++classIDCounter;
}

int32_t Session::setManifestCollectionCounter(int32_t value)
{
    manifestCollectionCounter = value;
    return value;
}

std::string Session::getRandWwn()
{
    StackTrack track("getRandWwn()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return wwnOf(uniqueID.fetch_add(1));
}

int32_t Session::setMinLatency(int32_t value)
{
    StackTrack track("setMinLatency()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    minLatency = value;
    return value;
}

int32_t Session::setMaxLatency(int32_t value)
{
    maxLatency = value;
    return value;
}

int32_t Session::sleep() const
{
    StackTrack track("sleep()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const int32_t low = minLatency;
    const int32_t high = maxLatency;
    if (low < high) {
        RandomGenerator random;
        return random.getRandomNumberInt(low, high, 0);
    }
    return low == high ? low : 0;
}

bool Session::getPersistOperation()
{
    StackTrack track("getPersistOperation()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    std::lock_guard<std::mutex> hold(settingsLock());
    return persist_operation.find("yes") != std::string::npos;
}

bool Session::isV2Supported()
{
    StackTrack track("isV2Supported()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    std::lock_guard<std::mutex> hold(settingsLock());
    return add_v2_corv.find("yes") != std::string::npos;
}

bool Session::isSmis80version()
{
    StackTrack track("isSmis80version()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    std::lock_guard<std::mutex> hold(settingsLock());
    return smis_version.find("80") != std::string::npos;
}

bool Session::isCorvVTwoInstance(const std::string& text)
{
    StackTrack track("isCorvVTwoInstance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return text.find("Corv_") != std::string::npos || text.find("CORV") != std::string::npos;
}

bool Session::isFarlInstance(const std::string& text)
{
    StackTrack track("isFarlInstance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return text.find("FARL") != std::string::npos || text.find("Farlight") != std::string::npos ||
           text.find("Farl_") != std::string::npos;
}

const api::ClassDef* Session::findClass(const std::string& fq_name) const
{
    StackTrack track("findClass()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return AnyClassDefSession::findClass(fq_name);
}

const api::ClassDef* Session::findClass(const std::string& name, const std::string& ns_name) const
{
    StackTrack track("findClass()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return AnyClassDefSession::findClass(name, ns_name);
}

const api::ClassDef* Session::findClass(const std::string& name, bool search_all_ns) const
{
    StackTrack track("findClass()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return AnyClassDefSession::findClass(name, search_all_ns);
}

void Session::setInstanceXML(std::string path)
{
    StackTrack track("setInstanceXML()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    std::lock_guard<std::mutex> hold(pathLock);
    instanceXMLPath = std::move(path);
}

std::string Session::getInstanceXML() const
{
    StackTrack track("getInstanceXML()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    std::lock_guard<std::mutex> hold(pathLock);
    return instanceXMLPath;
}

void Session::setPdcConfigFile(std::string path)
{
    StackTrack track("setPdcConfigFile()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    std::lock_guard<std::mutex> hold(pathLock);
    pdcConfigFilePath = std::move(path);
}

std::string Session::getPdcConfigFile() const
{
    StackTrack track("getPdcConfigFile()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    std::lock_guard<std::mutex> hold(pathLock);
    return pdcConfigFilePath;
}

void Session::split(std::vector<std::string>& out, const std::string& text,
                    const std::string& delimiter)
{
    StackTrack track("split()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    out.clear();
    if (delimiter.empty()) {
        if (!text.empty())
            out.push_back(text);
        return;
    }
    std::size_t start = 0;
    std::size_t found;
    while ((found = text.find(delimiter, start)) != std::string::npos) {
        const std::string piece = text.substr(start, found - start);
        bool known = false;
        for (const std::string& have : out)
            known = known || have == piece;
        if (!known)
            out.push_back(piece);
        start = found + 1;
    }
    if (start < text.size())
        out.push_back(text.substr(start));
}

void Session::PrintOutTime(const std::string& text) const
{
    StackTrack track("PrintOutTime()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    printOutTime(text);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
