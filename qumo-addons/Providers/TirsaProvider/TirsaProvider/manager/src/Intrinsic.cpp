#include "manager/Intrinsic.h"

#include <fstream>
#include <memory>
#include <sstream>

#include "Globals.h"
#include "IndicationUse.h"
#include "QumoConfigManager.h"
#include "WXNLog.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/sys/System.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "manager/Container.h"
#include "manager/TirsaProvider.h"
#include "translator/Exception.h"

namespace qumo::provider::tirsa::manager {

const char* const internalReservedPrefix = "TIRSA_";
const char* const internalReservedNamespace = "root/vantor";

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace bio = com::vantor::pelk::bexl::io;
using translator::C::Exception;
typedef Exception::ErrorFamily Family;

const char* const configFileName = "TirsaProvider.conf";

void logLine(const WXNString& text, WexaTraceLog::Severity severity)
{
    WXNLog::log(n_providerName, text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
}

[[maybe_unused]] WXNString n(const std::string& text)
{
    return WXNString(text.data(), text.length());
}

// The object layer's severity for the server's log severity; anything else
// is a warning.
std::string chooseLogSeverity()
{
    static const struct {
        const char* server;
        const char* objectLayer;
    } sevs[] = {{"WEXA_WARNING", "WARNING"},
                {"WEXA_ERROR", "ERROR"},
                {"WEXA_INFORMATION", "INFO"},
                {"WEXA_CRITICAL", "FATAL"},
                {"WEXA_TRACE", "TRACE"}};
    WXNString value;
    if (QumoConfigManager* settings = QumoConfigManager::getInstance())
        settings->getString("Log", "Severity", value);
    for (const auto& row : sevs)
        if (!value.isNull() && value.compareTo(row.server, 1) == 0)
            return row.objectLayer;
    return sevs[0].objectLayer;
}

// The six settings of a native session served by this plug-in's own
// session manager.
std::string nativeConfiguration(const std::string& sid, const std::string& pid)
{
    static const std::string valueEntryName = "Native";
    static const std::string valueLogDir = "log";
    static const std::string valueIndication = "true";
    // Chosen at the first native start-up of the process.
    static const std::string valueLogSev = chooseLogSeverity();
    const std::string root = "com.vantor.pelk.";
    const std::string tirsa = root + "tirsa.";
    const std::string bexl = root + "bexl.";
    const std::string session = tirsa + "api.Session.";
    const std::string logControl = bexl + "log.Control.";
    std::string entryName = valueEntryName;
    std::string pidLower = pid;
    for (std::string* s : {&entryName, &pidLower})
        for (char& c : *s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::ostringstream lines;
    lines << sid << "/" << session << "providers=" << pid << "\n"
          << sid << "/" << session << "provider." << pid << ".resource=" << n_providerName.data()
          << "\n"
          << sid << "/" << session << "provider." << pid << ".entry=" << tirsa << entryName
          << ".Session\n"
          << sid << "/" << tirsa << pidLower << ".Session.indications.enable=" << valueIndication
          << "\n"
          << sid << "/" << logControl << "directory=" << valueLogDir << "\n"
          << sid << "/" << logControl << "severity.id=" << valueLogSev << "\n";
    return lines.str();
}

// The plug-in directories of the server's settings, in order, each made
// absolute; empty pieces are skipped.
std::vector<std::string> pluginDirectories()
{
    WXNString text;
    if (QumoConfigManager* settings = QumoConfigManager::getInstance())
        settings->getString("PluginManager", "PluginDir", text);
    std::vector<std::string> directories;
    const char* chars = text.data();
    size_t start = 0;
    for (size_t i = 0; i <= text.length(); ++i) {
        if (i == text.length() || chars[i] == ',') {
            if (i > start) {
                WXNString piece(chars + start, i - start);
                QumoConfigManager::cvtToAbsolutePath(piece);
                directories.emplace_back(piece.data(), piece.length());
            }
            start = i + 1;
        }
    }
    return directories;
}

// Opens "TirsaProvider.conf" in the first plug-in directory that holds
// it; family 6 with every path tried when none does.
void openConfiguration(std::ifstream& file, std::string& path, std::string& directory)
{
    std::string tried;
    for (const std::string& d : pluginDirectories()) {
        const std::string candidate = d + "/" + configFileName;
        file.open(candidate);
        if (file.is_open()) {
            path = candidate;
            directory = d;
            return;
        }
        file.clear();
        tried += (tried.empty() ? "" : ", ") + candidate;
    }
    if (tried.empty())
        tried = std::string(configFileName) + ": PluginManager/PluginDir names no directory";
    Exception::raise(tried, Family::ERROR_FAMILY_NOT_FOUND, Exception::Internal);
}

void logLoadMessages(const std::ostringstream& notes, const std::ostringstream& warnings)
{
    const std::string n = notes.str();
    const std::string w = warnings.str();
    if (!n.empty())
        logLine(WXNString("TirsaProvider.conf load Notes:\n") + n.c_str(),
                WexaTraceLog::WEXA_INFORMATION);
    if (!w.empty())
        logLine(WXNString("TirsaProvider.conf load Warnings:\n") + w.c_str(),
                WexaTraceLog::WEXA_WARNING);
}

// Interim until the translator is merged.
void setDefaultHost(const WXNString&) {}
[[noreturn]] void notYet()
{
    Exception::raise("not yet", Family::ERROR_FAMILY_NOT_SUPPORTED, Exception::Internal);
}

}  // namespace

void Intrinsic::startup(Container& container)
{
    const std::string::size_type colon = container.f_instanceId.find(':');
    if (colon != std::string::npos) {
        container.f_sessionId = container.f_instanceId.substr(0, colon);
        container.f_providerId = container.f_instanceId.substr(colon + 1);
    }
    if (colon == std::string::npos || container.f_sessionId.empty() ||
        container.f_providerId.empty())
        Exception::raise(container.f_instanceId.empty() ? std::string("instanceId")
                                                        : container.f_instanceId,
                         Family::ERROR_FAMILY_INVALID_PARAMETER, Exception::Internal);

    const bool native = container.n_provider.getProvider2() != nullptr;
    std::string configPath;
    std::string pluginDir;
    std::istringstream nativeLines;
    std::ifstream file;
    std::istream* source = &file;
    if (native) {
        container.f_sessionId = container.f_providerId;
        api::MetaSession::composeSessionId(container.f_instanceId, container.f_sessionId,
                                           container.f_providerId, true, true);
        nativeLines.str(nativeConfiguration(container.f_sessionId, container.f_providerId));
        source = &nativeLines;
    } else {
        openConfiguration(file, configPath, pluginDir);
    }

    bio::Properties configuration;
    std::ostringstream warnings;
    std::ostringstream notes;
    try {
        configuration.load(*source, configPath, warnings, notes, bio::Properties::SEV_WARNING,
                           false);
    } catch (const std::exception& e) {
        logLoadMessages(notes, warnings);
        logLine(e.what(), WexaTraceLog::WEXA_ERROR);
        throw;
    }
    logLoadMessages(notes, warnings);

    const std::unique_ptr<bio::Properties> defaulted(
        bio::Config::getDefaultedProperties(configuration, container.f_sessionId, false));
    if (!native) {
        const std::string oopp = container.f_sessionId + "/com.vantor.pelk.tirsa.api.Session.oopp.config.";
        configuration.setProperty(oopp + "path", configPath);
        configuration.setProperty(oopp + "prg_dir", pluginDir);
    }
    com::vantor::pelk::bexl::sys::System::setConfiguration(*defaulted);

    // The native session manager serves native sessions; until it is
    // part of the plug-in native mode opens none.
    if (!native)
        container.f_session = api::Session::getSession(container.f_instanceId, configuration);
    container.n_indicationManager = container.n_provider.getProviderContext();
    if (container.f_session)
        container.f_indicationManager =
            new Indication(container.f_session, container.n_indicationManager);
    if (!container.n_indicationManager.IsNull())
        setDefaultHost(container.n_indicationManager->getAdvertisedHostName());
    container.state.shutdown.store(false);
}

void Intrinsic::postStartup(Container&)
{
    api::MetaSession::Startup::runAll();
}

void Intrinsic::postStartupIsComplete(Container& container)
{
    container.state.postStartupIsComplete.store(true);
}

void Intrinsic::shutdown(Container& container) noexcept
{
    container.state.shutdown.store(true);
    try {
        api::MetaSession::Shutdown::runAll();
    } catch (...) {
    }
    try {
        container.f_session.clear();
    } catch (...) {
    }
    try {
        api::Session::releaseSessions(true);
    } catch (...) {
    }
}

Intrinsic::Intrinsic(const Container& c, const WXNString& nameSpace)
    : container(c), f_session(c.f_session), n_namespace(nameSpace)
{
    if (!nameSpace.isNull())
        f_namespace.assign(nameSpace.data(), nameSpace.length());
}

Intrinsic::~Intrinsic() noexcept = default;

api::SessionRef Intrinsic::getSession(const std::string&) const { notYet(); }
api::InstanceRef Intrinsic::getInstance(const std::string&, const api::PropertySet&) const { notYet(); }
api::InstanceRef Intrinsic::getInstance(const WXNSmrPtr<IWexaInstanceName>&, const PropertyList&) const { notYet(); }
void Intrinsic::EnumerateInstanceNames(NameCollector&, const WXNString&) const { notYet(); }
void Intrinsic::EnumerateInstances(ObjectCollector&, const WXNString&, const PropertyList&, const WXNSmrPtr<IWexaTransaction>&) const { notYet(); }
void Intrinsic::GetInstance(WXNSmrPtr<IWexaObject>&, const WXNSmrPtr<IWexaInstanceName>&, const PropertyList&) const { notYet(); }
void Intrinsic::CreateInstance(WXNSmrPtr<IWexaInstanceName>&, const WXNSmrPtr<IWexaObject>&) const { notYet(); }
void Intrinsic::ModifyInstance(const WXNSmrPtr<IWexaObject>&, const PropertyList&) const { notYet(); }
void Intrinsic::DeleteInstance(const WXNSmrPtr<IWexaInstanceName>&) const { notYet(); }
void Intrinsic::SetProperty(const WXNSmrPtr<IWexaInstanceName>&, const WXNString&, const WXNSmrPtr<IWexaValue>&) const { notYet(); }
void Intrinsic::InvokeMethod(WXNSmrPtr<IWexaValue>&, const WXNSmrPtr<IWexaInstanceName>&, const WXNString&, const ParameterList&, const ParameterList&) const { notYet(); }
void Intrinsic::AssociatorNames(NameCollector&, const WXNSmrPtr<IWexaInstanceName>&, const WXNString&, const WXNString&, const WXNString&, const WXNString&) const { notYet(); }
void Intrinsic::Associators(ValueCollector&, const WXNSmrPtr<IWexaInstanceName>&, const WXNString&, const WXNString&, const WXNString&, const WXNString&, const PropertyList&) const { notYet(); }
void Intrinsic::ReferenceNames(NameCollector&, const WXNSmrPtr<IWexaInstanceName>&, const WXNString&, const WXNString&) const { notYet(); }
void Intrinsic::References(ObjectCollector&, const WXNSmrPtr<IWexaInstanceName>&, const WXNString&, const WXNString&, const PropertyList&) const { notYet(); }

}  // namespace qumo::provider::tirsa::manager
