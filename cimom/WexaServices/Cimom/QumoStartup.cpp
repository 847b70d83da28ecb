#include "QumoStartup.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <iostream>
#include <vector>

#include "CIMOM.h"
#include "CIMOMException.h"
#include "CI_Closure.h"
#include "CI_Exception.h"
#include "CI_ShutdownRegistry.h"
#include "CI_Time.h"
#include "CIndicationNotifier.h"
#include "CimomStartTimerThread.h"
#include "ConfigDirectoryLoader.h"
#include "FileSyncUtil.h"
#include "IdleMemoryTrimmer.h"
#include "IQumoSharedStore.h"
#include "QumoConfigManager.h"
#include "QumoPluginLoader.h"
#include "QumoSecurityHelper.h"
#include "SecurityChangeLog.h"
#include "ServerSettings.h"
#include "WXNHTTPServerListener.h"
#include "WXNHTTPUrlProcessor.h"
#include "WXNLog.h"
#include "WXNNetException.h"
#include "WXNPort.h"
#include "WXNSocket.h"
#include "WXNSAXXercesImpl.h"
#include "WXNValSlist.h"
#include "WexaBaseException.h"
#include "dv_si_init.h"
#include "dv_si_netif.h"
#include "dv_si_option.h"
#include "dv_si_security.h"
#include "dv_si_shutdown.h"

WXNSmrPtr<qumo::IQumoContextManager> cimomContextManager;
qumo::IQumoContextUtilities* cimomContextUtilities = nullptr;
qumo::IQumoCommunicationThread* cimomCommunicationThread = nullptr;

namespace {

const char* const QUMO_CATEGORY = "QUMO";
const char* const LOG_CATEGORY = "Log";
const char* const CONFIG_DIR_ENV = "PELK_QUMO_DIR_CONFIG";
const char* const TERMINATING = "QUMO terminating ...";
// Where the legacy security plug-in writes the first password of "admin",
// in the settings directory.
const char* const FIRST_PASSWORD_FILE = "DefaultAdminPassword.txt";
const uint64_t DEFAULT_LOG_SIZE = 3864000;
const uint32_t MIN_START_TIMEOUT = 600;

// The lock file's descriptor, open for the life of the process.
int lockFileDescriptor = -1;

// Whether the server object has been built, for a shutdown that comes
// while the process is still starting.
std::atomic<bool> serverBuilt{false};

[[noreturn]] void terminate(int code)
{
    // No thread of the start-up may be inside Xerces while the process ends.
    WXNSAXXercesImpl::awaitInitialization();
    std::cout.flush();
    dv_si_server_shutdown(code);
}

void info(const WXNString& source, const WXNString& text)
{
    WXNLog::log(source, text, WexaTraceLog::WEXA_INFORMATION, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
}

void error(const WXNString& source, const WXNString& text)
{
    WXNLog::log(source, text, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
}

WXNString decimal(unsigned long long n)
{
    char buf[32];
    snprintf(buf, sizeof buf, "%llu", n);
    return WXNString(buf);
}

using qumo::settings::getBool;
using qumo::settings::getString;
using qumo::settings::getUint32;

// The configured log directory, made absolute; null when not configured.
WXNString logDirectory()
{
    WXNString dir;
    if (!QumoConfigManager::getInstance()->getString(LOG_CATEGORY, "LogDir", dir) || dir.isNull())
        return WXNString();
    QumoConfigManager::cvtToAbsolutePath(dir);
    return dir;
}

WXNString joinPath(const WXNString& dir, const WXNString& name)
{
    if (dir.isNull())
        return name;
    return dir + "/" + name;
}

// -p: waits until a debugger clears the flag.
void waitForDebugger()
{
    volatile int predebug = 1;
    long pid = static_cast<long>(dv_si_getpid());
    std::cerr << "PID " << pid << " waiting for attach before program load;"
              << " set predebug = 0 to continue" << std::endl;
    while (predebug != 0) {
        sleep(1);
        dv_si_stop_point();
    }
    std::cerr << "PID " << pid << " detected predebug = 0 ... " << std::endl;
}

// Malformed values and unread names of the settings files, kept until the
// server log is open.
std::vector<SettingsFinding> settingsFindings;

// The absolute form of a directory that exists; the path as given otherwise.
WXNString absoluteDirectory(const WXNString& dir)
{
    char* real = realpath(dir.data(), nullptr);
    if (real == nullptr)
        return dir;
    const WXNString result(real);
    free(real);
    return result;
}

// False, said on the console, when BaseDir names another directory than
// the run directory the server was started on: a run directory copied
// with its settings would otherwise run on the original's files.
bool baseIsRunDirectory(const WXNString& baseDir, const WXNString& configDir)
{
    const WXNString run = QumoConfigManager::getRunDirectory();
    if (run.isNull() || absoluteDirectory(baseDir) == absoluteDirectory(run))
        return true;
    WXNString file = QumoConfigManager::getInstance()->getSourceName(QUMO_CATEGORY);
    if (file.isNull())
        file = configDir;
    std::cout << "-E- BaseDir (category " << QUMO_CATEGORY << ", " << file.data() << ") is "
              << baseDir.data() << ", but this server was started on the run directory " << run.data()
              << " (the directory above -c " << configDir.data()
              << "): set BaseDir to \".\", the run directory, under which relative paths are taken"
              << std::endl
              << TERMINATING << std::endl;
    return false;
}

void loadSettings(const WXNString& configDir)
{
    std::cout << "-I- Loading configuration files from " << configDir.data() << std::endl;
    bool loaded = false;
    try {
        ConfigDirectoryLoader loader(QumoConfigManager::getInstance(), configDir, "*_settings.xml");
        loaded = loader.load(true);
        settingsFindings = loader.findings();
    } catch (...) {
        loaded = false;
    }
    if (loaded)
        return;
    if (ConfigDirectoryLoader::endsStartup(settingsFindings)) {
        // Said at once; start-up goes on only to open its log and ends there.
        for (const SettingsFinding& f : settingsFindings) {
            if (f.kind == SettingsFinding::INVALID_ENDS_STARTUP)
                std::cout << "-E- " << f.text().data() << std::endl;
        }
        return;
    }
    WXNLog::writeSystemLog(WXNString("Could not load configuration data from ") + configDir + "\n" +
                               TERMINATING,
                           qumo::log::ILogDestination::LOGSEV_ERROR);
    terminate(1);
}

// Writes what the settings load noticed to the server log; ends the
// start-up when a value that must not be guessed was malformed.
void reportSettingsFindings()
{
    for (const SettingsFinding& f : settingsFindings) {
        if (f.kind == SettingsFinding::INVALID_ENDS_STARTUP) {
            error("QUMO", f.text());
            continue;
        }
        WXNLog::log("QUMO", f.text(), WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                    WXNLog::CIMOMLOG);
        // A misspelled key silently leaves its default in force: whoever
        // starts the server should see that without reading the log.
        std::cout << "-W- " << f.text().data() << std::endl;
    }
    if (!ConfigDirectoryLoader::endsStartup(settingsFindings))
        return;
    error("QUMO", TERMINATING);
    std::cout << TERMINATING << std::endl;
    terminate(1);
}

void setNameResolution()
{
    bool lookup = true;
    if (!QumoConfigManager::getInstance()->getBool(QUMO_CATEGORY, "EnableDNSLookup", lookup))
        return;
    bool local = lookup;
    bool peer = lookup;
    WXNSocket::NameResolutionPolicy::setPolicy(local, peer);
}

void setBindRetries()
{
    uint32_t value = 0;
    if (QumoConfigManager::getInstance()->getUint32(QUMO_CATEGORY, "BindRetryCount", value))
        WXNSocket::bindRetryCount = value;
    if (QumoConfigManager::getInstance()->getUint32(QUMO_CATEGORY, "BindRetryDelay", value))
        WXNSocket::bindRetryDelay = static_cast<int32_t>(value > 0x7fffffffu ? 0x7fffffffu : value);
}

void connectContextHandler(const WXNString& configDir)
{
    cimomContextUtilities = cimomContextManager->getContextUtilities();
    cimomCommunicationThread = cimomContextManager->getCommunicationThread();
    qumo::IQumoSharedStore* store = cimomContextManager->getSharedStore();
    if (store != nullptr && store->SetConfigManager(QumoConfigManager::getInstance(), configDir))
        return;
    error("main", "Could not load shared store configuration files.");
    terminate(1);
}

void registerWebContent()
{
    if (WXNHTTPUrlProcessor::initialize(nullptr))
        return;
    WXNString dir;
    if (QumoConfigManager::getInstance()->getString(QUMO_CATEGORY, "ManagementWebContent", dir) &&
        !dir.isNull()) {
        QumoConfigManager::cvtToAbsolutePath(dir);
    } else {
        dir = QumoConfigManager::getPropertyBaseDir() + "/www";
    }
    WXNHTTPUrlProcessor::addToWebContentDirs("cimom", dir);
}

void logWebContent()
{
    WXNValSlist<WXNString> dirs;
    WXNHTTPUrlProcessor::getWebContentDirectoryPaths(dirs);
    WXNString joined;
    for (size_t i = 0; i < dirs.entries(); ++i) {
        if (i > 0)
            joined += ";";
        joined += dirs.at(i);
    }
    info("CIMOM", WXNString("The web content directories are: ") + joined);
}

// Where the security plug-in writes the first password of "admin"; empty
// without a configuration directory.
WXNString firstPasswordFile()
{
    const char* configDir = getenv(CONFIG_DIR_ENV);
    if (configDir == nullptr || *configDir == '\0')
        return WXNString();
    return joinPath(configDir, FIRST_PASSWORD_FILE);
}

bool isRegularFile(const WXNString& path)
{
    struct stat st;
    return stat(path.data(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether the first password file was there before the security plug-in
// loaded: only the start that writes it announces it.
bool firstPasswordKnownBefore = false;

// Each start while the first password of "admin" still stands in the
// settings: the security manager made the account from it (this start or
// an earlier one) and reads it no more, so it only waits there in the clear.
void remindOfFirstPasswordSetting()
{
    WXNString configured;
    if (!QumoConfigManager::getInstance()->getString("Security", "DefaultAdminPassword", configured) ||
        configured.isNull())
        return;
    const char* configDir = getenv(CONFIG_DIR_ENV);
    const WXNString file = configDir != nullptr && *configDir != '\0'
                               ? joinPath(configDir, "Security_settings.xml")
                               : WXNString("Security_settings.xml");
    const WXNString text = "The setting DefaultAdminPassword still holds the first password of the administrator "
                           "\"admin\" in the clear, and nothing reads it now that the account exists: remove its "
                           "line from " + file;
    WXNLog::log("QUMO", text, WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    std::cout << "-W- " << text.data() << std::endl;
}

// Tells the person at the console that requests are answered now, where,
// and where to find the first password of "admin" when the security
// plug-in wrote one.
void announceReady()
{
    std::vector<WXNString> urls;
    WXNHTTPServerListener::waitForAnnouncements(10000);
    WXNHTTPServerListener::getListeningURLs(urls);
    // The listeners announce themselves in no fixed order: plain HTTP
    // first, whichever came up first.
    std::stable_partition(urls.begin(), urls.end(),
                          [](const WXNString& url) { return url.beginsWith("http:", 0); });
    std::cout << "-I- QUMO is ready to answer requests";
    for (size_t i = 0; i < urls.size(); ++i)
        std::cout << (i == 0 ? " on " : ", ") << urls[i].data();
    std::cout << std::endl;
    const WXNString passwordFile = firstPasswordFile();
    if (!firstPasswordKnownBefore && !passwordFile.isNull() && isRegularFile(passwordFile))
        std::cout << "-I- The first password of the administrator \"admin\" was written to "
                  << passwordFile.data() << std::endl;
}

// Ends the start-up after a fatal exception of its last steps.
[[noreturn]] void fatal(const WXNString& text)
{
    error("CIMOM fatal error", text);
    terminate(1);
}

// The steps after the server object exists (inside the start-up's guard).
void runServer()
{
    WXNString cimomDir = QumoConfigManager::getPropertyCimomDir();
    if (!cimomDir.isNull() && chdir(cimomDir.data()) != 0)
        error("CIMOM", WXNString("Could not change the working directory to ") + cimomDir);
    info("CIMOM", WXNString("Starting Webserver & QUMO Version ") + qumo::getVersionString(true));
    if (!cimomDir.isNull())
        info("CIMOM", WXNString("Working directory of CIMOM is: ") + cimomDir);

    bool rasReady = false;
    if (cimomCommunicationThread != nullptr) {
        rasReady = cimomCommunicationThread->InitRasThread();
        if (!rasReady)
            error("QUMO", "Could not initialize the RAS Thread.");
    }

    if (cimomCommunicationThread != nullptr && rasReady)
        cimomCommunicationThread->StartRasThread();

    uint32_t startSeconds = startWatchdogTimeout(getUint32(QUMO_CATEGORY, "StartTimeout", MIN_START_TIMEOUT));
    CimomStartTimerThread watchdog(startSeconds);
    // The server's shutdown stops its two start-up steps itself (at the
    // next provider or the next part of a step): a stop need not wait for
    // them, only for the main thread to leave them.
    dv_si_stop_aside();
    watchdog.start();
    CIMOM& server = CIMOM::getInstance();
    server.startup();
    server.postStartup();
    watchdog.stopTimerThread();
    dv_si_stop_point();
    announceReady();
}

// The server's shutdown, registered before anything it ends is built: a
// stop from here on also ends what the start-up has built.
void registerShutdown()
{
    uint32_t seconds = CIMOM::configuredShutdownTimeout();
    // The whole stop, from its signal to the process's end.
    dv_si_set_stop_bound(seconds);
    try {
        CI_ShutdownRegistry::std()->insert(new CI_Closure0(serverShutdown),
                                           CI_RelTime(static_cast<int32_t>(seconds), 0));
    } catch (const CI_ExWarning&) {
        // Closed: a stop began and gave up waiting for the stage in
        // progress. The start-up goes no further.
        dv_si_stop_point();
        fatal("General CI Exception Caught ");
    }
}

WXNString hex(unsigned long n)
{
    char buf[32];
    snprintf(buf, sizeof buf, "%lx", n);
    return WXNString(buf);
}

}  // namespace

void printUsage()
{
    std::cout << "Usage:  QUMO [options...]" << std::endl
              << "Options:" << std::endl
              << "    -c <dir>       Directory where the config files are found (overrides "
                 "environment variable PELK_QUMO_DIR_CONFIG"
              << std::endl
              << "    -d             Make QUMO a daemon" << std::endl
              << "    -u <username>  Make QUMO run as username (only applies for Unix platforms)"
              << std::endl
              << "    -v             Show QUMO version" << std::endl;
}

bool parseCmdline(int argc, char** argv, command_parameters& params)
{
    char* scan = nullptr;
    int index = 0;
    char* arg = nullptr;
    int option;
    while ((option = dv_si_getopt(const_cast<const char**>(argv), "c:u:vdp-:", &scan, &index,
                                  &arg)) != -1) {
        switch (option) {
        case 'c':
            params.configDir = arg;
            break;
        case 'u':
            params.switchUser = arg;
            break;
        case 'd':
            params.daemonFlag = true;
            break;
        case 'p':
            params.predebugFlag = true;
            break;
        case 'v':
            if (argc == 2) {
                params.showVersion = true;
                break;
            }
            printUsage();
            return false;
        default:
            // Unknown letters, missing arguments and "--name" forms.
            printUsage();
            return false;
        }
    }
    return true;
}

uint64_t parseLogSize(const WXNString& text, uint64_t fallback)
{
    if (text.isNull())
        return fallback;
    const char* s = text.data();
    for (const char* p = s; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return fallback;
    }
    errno = 0;
    unsigned long long value = strtoull(s, nullptr, 10);
    return errno == ERANGE ? fallback : static_cast<uint64_t>(value);
}

uint32_t startWatchdogTimeout(uint32_t configured)
{
    return configured < MIN_START_TIMEOUT ? MIN_START_TIMEOUT : configured;
}

WXNString qumoLockFilePath()
{
    return joinPath(logDirectory(), "QUMO.lock");
}

bool takeQumoLockFile(const WXNString& path)
{
    if (path.isNull())
        return false;
    int fd = FileSyncUtil::openOwnerOnly(path, O_WRONLY);
    if (fd < 0)
        return false;
    // The region lock is what keeps a second server out; the text is for
    // people. Nothing is truncated, so a refused server changes nothing.
    if (lseek(fd, 0, SEEK_SET) != 0 || lockf(fd, F_TLOCK, 32) != 0) {
        close(fd);
        return false;
    }
    char text[64];
    int n = snprintf(text, sizeof text, "PID = %-24ld\n", static_cast<long>(getpid()));
    if (n != 31 || pwrite(fd, text, static_cast<size_t>(n), 0) != n) {
        close(fd);
        return false;
    }
    lockFileDescriptor = fd;
    return true;
}

long qumoLockHolder(const WXNString& path)
{
    if (path.isNull())
        return 0;
    int fd = open(path.data(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    // A shared lock conflicts with the holder's exclusive one, so the probe
    // names the holder.
    struct flock probe = {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 32;
    long holder = 0;
    if (fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK)
        holder = static_cast<long>(probe.l_pid);
    close(fd);
    return holder;
}

void initializeLogging()
{
    WXNString logDir = logDirectory();
    if (logDir.isNull()) {
        std::cout << "-E- Cimom log directory entry not configured." << std::endl;
        if (getBool(LOG_CATEGORY, "AbortOnLogInitErrors", true)) {
            std::cout << TERMINATING << std::endl;
            terminate(1);
        }
    }
    WXNString mode = getString(LOG_CATEGORY, "Mode", "ENABLED");
    WXNString facility = getString(LOG_CATEGORY, "Facility", "TRACE_FILE");
    WXNString severity = getString(LOG_CATEGORY, "Severity", "WEXA_TRACE");
    WXNString verbosity = getString(LOG_CATEGORY, "Verbosity", "WEXA_DEBUG_HIGH");
    uint64_t maxSize = parseLogSize(getString(LOG_CATEGORY, "MaxSize", "3864000"), DEFAULT_LOG_SIZE);
    uint32_t maxVersions = getUint32(LOG_CATEGORY, "MaxVersions", 3);

    WXNLog::Initialize(WXNLog::CIMOMLOG, logDir, "cimomlog.txt", mode, facility, severity, verbosity,
                       maxSize, maxVersions);
    // A start-up that ends on a malformed setting only says why in the
    // server log: the other logs' places may be among what was not read.
    if (ConfigDirectoryLoader::endsStartup(settingsFindings))
        return;
    WXNString securityDir = QumoSecurityHelper::getInstance()->securityLogDirectory();
    QumoConfigManager::cvtToAbsolutePath(securityDir);
    WXNLog::Initialize(WXNLog::SECURITYLOG, securityDir, "securitylog.txt", mode, facility, severity,
                       verbosity, maxSize, maxVersions);
    // The changes, in a file of their own beside it: no flood of failures
    // rolls them out, and every one is kept whatever the severity set.
    WXNLog::Initialize(WXNLog::SECURITYCHANGELOG, securityDir, SecurityChangeLog::FileName, mode, facility,
                       "WEXA_INFORMATION", verbosity, maxSize, maxVersions);

    WXNString traceDest = getString(LOG_CATEGORY, "HTTPTraceDest", "TRACE");
    WXNLog::setHTTPTraceDest(traceDest.equals("LOG") ? WXNLog::CIMOMLOG : WXNLog::HTTP_TRACE_LOG);
    if (WXNLog::getHTTPTraceDest() == WXNLog::HTTP_TRACE_LOG) {
        WXNLog::setHTTPTraceMaxFileSize(
            parseLogSize(getString(LOG_CATEGORY, "HTTPTraceMaxSize", "3864000"), DEFAULT_LOG_SIZE));
        WXNLog::Initialize(WXNLog::HTTP_TRACE_LOG, logDir, "HTTP_trace.log", mode, facility,
                           "WEXA_TRACE", verbosity, maxSize,
                           getUint32(LOG_CATEGORY, "HTTPTraceMaxVersions", 3));
    }

    static const struct {
        const char* key;
        const char* text;
    } traces[] = {
        {"HTTPTraceOutput", "HTTP Output Tracing initialized. Messages will be logged to "},
        {"HTTPTraceInput", "HTTP Input Tracing initialized. Messages will be logged to "},
        {"TraceIndications", "Indication Tracing initialized. Messages will be logged to "},
    };
    WXNString traceFile = WXNLog::getLogFileName(WXNLog::getHTTPTraceDest());
    for (const auto& trace : traces) {
        if (!getBool(LOG_CATEGORY, trace.key, false))
            continue;
        WXNString line = WXNString(trace.text) + traceFile;
        std::cout << line.data() << std::endl;
        info("QUMO", line);
    }
}

bool changeLogFilesOwner(uint32_t uid, uint32_t gid)
{
    WXNString securityDir;
    WXNString logDir;
    if (!QumoConfigManager::getInstance()->getString("Security", "SecurityLogDirectory", securityDir) ||
        securityDir.isNull() || !QumoConfigManager::getInstance()->getString(LOG_CATEGORY, "LogDir", logDir) ||
        logDir.isNull())
        return false;
    QumoConfigManager::cvtToAbsolutePath(securityDir);
    QumoConfigManager::cvtToAbsolutePath(logDir);
    WXNString securityLog = joinPath(securityDir, WXNLog::getLogFileName(WXNLog::SECURITYLOG));
    WXNString serverLog = joinPath(logDir, WXNLog::getLogFileName(WXNLog::CIMOMLOG));
    bool ok = WXNPort::changeFileOwner(securityLog.data(), uid, gid) == 0;
    const WXNString changeLog = joinPath(securityDir, WXNLog::getLogFileName(WXNLog::SECURITYCHANGELOG));
    ok = WXNPort::changeFileOwner(changeLog.data(), uid, gid) == 0 && ok;
    ok = WXNPort::changeFileOwner(serverLog.data(), uid, gid) == 0 && ok;
    WXNString indicationLog = CIndicationNotifier::getIndicationsLogFileName();
    (void)WXNPort::changeFileOwner(indicationLog.data(), uid, gid);
    return ok;
}

void downgradeQumoPrivileges(const WXNString& userName)
{
    std::cout << "-I- " << "Switching QUMO process ownership to user '" << userName.data() << "'"
              << std::endl;
    uid_t uid = 0;
    gid_t gid = 0;
    bool ok = dv_si_getuserids(userName.data(), &uid, &gid) == 0 &&
              changeLogFilesOwner(static_cast<uint32_t>(uid), static_cast<uint32_t>(gid));
    if (ok) {
        // ERANGE: switched completely, only the over-long name was not recorded.
        dv_err_t rc = dv_si_setuser(userName.data());
        ok = rc == 0 || rc == ERANGE;
    }
    if (ok)
        return;
    std::cout << "-E- ERROR switching to user '" << userName.data() << "':" << std::endl
              << TERMINATING << std::endl;
    terminate(1);
}

void serverShutdown()
{
    IdleMemoryTrimmer::stopForServer();
    // A stop in the start-up's first stages finds no server object yet.
    if (serverBuilt)
        CIMOM::getInstance().shutdown();
    else
        endContextHandler(false);
}

void endContextHandler(bool keepParts)
{
    if (cimomContextManager.IsNull())
        return;
    cimomContextUtilities = nullptr;
    cimomCommunicationThread = nullptr;
    // The loader is the handler's one owner; this was a copy of its pointer.
    cimomContextManager = WXNSmrPtr<qumo::IQumoContextManager>();
    qumo::QumoPluginLoader::getQumoPluginLoader()->endContextManager(keepParts);
}

int startup(int argc, char** argv)
{
    // The start-up is a series of stages: a stop (a SIGTERM) waits for the
    // stage in progress and ends the start-up before the next, so that the
    // shutdown never runs beside what a stage builds.
    dv_si_stop_point();
    IdleMemoryTrimmer::boundArenas();
    command_parameters params;
    const char* env = getenv(CONFIG_DIR_ENV);
    if (env != nullptr)
        params.configDir = env;
    if (!parseCmdline(argc, argv, params))
        terminate(1);
    if (params.showVersion) {
        std::cout << "QUMO Version " << qumo::getVersionString(true).data() << std::endl;
        return 0;
    }
    if (params.predebugFlag)
        waitForDebugger();
    if (params.configDir.isNull()) {
        std::cout << "-E- Cannot continue execution. No configuration information could be loaded"
                  << std::endl
                  << "Please specify the directory where config files can be found either on the "
                     "command line or"
                  << std::endl
                  << "by setting " << CONFIG_DIR_ENV << " environment variable" << std::endl
                  << TERMINATING << std::endl;
        terminate(1);
    }
    // The rest of the process (installation key, plug-ins) finds the
    // directory through the environment, so -c must win there as well.
    // Absolute, as the run directory above it is found from it after the
    // working directory has changed.
    params.configDir = absoluteDirectory(params.configDir);
    setenv(CONFIG_DIR_ENV, params.configDir.data(), 1);
    // The settings are read with Xerces, whose set-up (its tables of
    // character ranges, mostly) runs beside the interface listing's start.
    WXNSAXXercesImpl::initializeAhead();
    // The port set-up lists the interfaces: the listing tool runs beside
    // the settings' load and the rest of the set-up instead of after them,
    // as a child of the process that will wait for it (a daemon's, once it
    // is one).
    if (!params.daemonFlag)
        dv_si_netif_read_ahead();
    loadSettings(params.configDir);
    // Read with Xerces, so its set-up has ended: its thread goes before
    // anything forks (a daemon, a tool), which must find one thread only.
    WXNSAXXercesImpl::awaitInitialization();
    dv_si_stop_point();

    WXNString baseDir = QumoConfigManager::getPropertyBaseDir();
    if (baseDir.isNull()) {
        std::cout << "-E- Could not get the value of config parameter: Category=" << QUMO_CATEGORY
                  << " ,Property=BaseDir" << std::endl
                  << TERMINATING << std::endl;
        terminate(1);
    }
    std::cout << "-I- Base directory set to " << baseDir.data() << std::endl;
    if (!baseIsRunDirectory(baseDir, params.configDir))
        terminate(1);

    if (params.daemonFlag) {
        (void)dv_si_daemonize();
        dv_si_netif_read_ahead();
    }
    // In the daemon: the first process's exit must not run it.
    registerShutdown();
    dv_si_stop_point();

    WXNString lockPath = qumoLockFilePath();
    if (!takeQumoLockFile(lockPath)) {
        std::cout << "-E- " << "Failed to lock file \"" << lockPath.data() << "\"" << std::endl;
        const long holder = qumoLockHolder(lockPath);
        if (holder > 0)
            std::cout << "-E- Another QUMO server (process " << holder
                      << ") holds the lock: one server runs on a run directory at a time."
                      << std::endl;
        std::cout << TERMINATING << std::endl;
        terminate(1);
    }
    initializeLogging();
    IdleMemoryTrimmer::startForServer();
    reportSettingsFindings();
    dv_si_stop_point();
    setNameResolution();
    cimomContextManager = qumo::QumoPluginLoader::getQumoPluginLoader()->getContextManager();
    setBindRetries();
    connectContextHandler(params.configDir);

    const WXNString passwordFile = firstPasswordFile();
    firstPasswordKnownBefore = !passwordFile.isNull() && isRegularFile(passwordFile);
    // Before the listeners start, which they do inside the server's
    // construction: a file asked for meanwhile is found, not refused as an
    // unknown address.
    registerWebContent();
    logWebContent();
    dv_si_stop_point();
    try {
        CIMOM::initialize(params.switchUser);
        serverBuilt = true;
        remindOfFirstPasswordSetting();
    } catch (const WexaBaseException& e) {
        // Every start-up failure ends with code 1.
        std::cout << "-E- " << e.getMessage().data() << std::endl << TERMINATING << std::endl;
        fatal(e.getMessage());
    } catch (const std::exception& e) {
        std::cout << "-E- " << e.what() << std::endl << TERMINATING << std::endl;
        fatal(e.what());
    }
    dv_si_stop_point();

    try {
        runServer();
    } catch (const WXNNetException& e) {
        fatal(e.GetMessageText() + " " + decimal(static_cast<unsigned long long>(e.GetErrorCode())));
    } catch (const CIMOMException& e) {
        fatal(e.getMessage() + " " + hex(static_cast<unsigned long>(e.getCode())));
    } catch (const CI_ExWarning&) {
        fatal("General CI Exception Caught ");
    } catch (const WexaBaseException& e) {
        fatal(e.getMessage());
    } catch (const std::exception& e) {
        fatal(e.what());
    }
    dv_si_await_end();
}

