#include "com/vantor/pelk/bexl/log/Write.h"

#include <errno.h>
#include <time.h>

#include <cctype>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/log/Header.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/log/ModuleRegistration.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/sys/System.h"
#include "com/vantor/pelk/bexl/sys/system_error.h"

namespace com::vantor::pelk::bexl::log {

const char* const Write::CLASS_NAME = "Write";
const char* const Write::CIMOM_MODULE_NAME = "com_vantor_pelk_bexl_log_module_CIMOM";

namespace {

typedef mt::MutexHolder<mt::CriticalSection> Guard;

const Write* defaultLogger = nullptr;

// The module of the default logger's own records.
Module& internalModule();

String quoted(const String& text)
{
    return "\"" + text + "\"";
}

String hex(uint32_t value)
{
    std::ostringstream os;
    os << "0x" << std::hex << value;
    return os.str();
}

String outputMaskForm(unsigned int mask)
{
    if (mask == 0)
        return "0x0 [NONE]";
    String names;
    for (unsigned int bit = 1; bit < Mask_MAX; bit <<= 1) {
        if ((mask & bit) == 0)
            continue;
        if (!names.empty())
            names += ",";
        names += getOutputName(bit);
    }
    return hex(mask) + " [" + names + "]";
}

String severityMaskForm(uint32_t mask)
{
    if (mask == 0)
        return "0x0 [NONE]";
    String names;
    for (uint32_t s = 0; s < Severity_COUNT; ++s) {
        if ((mask & (1u << s)) == 0)
            continue;
        if (!names.empty())
            names += ",";
        names += getSeverityName(static_cast<Severity>(s));
    }
    return hex(mask) + " [" + names + "]";
}

Severity lowest(uint32_t mask)
{
    for (uint32_t s = 0; s < Severity_COUNT; ++s)
        if ((mask & (1u << s)) != 0)
            return static_cast<Severity>(s);
    return Severity_NONE;
}

void checkSeverity(Severity severity)
{
    if (severity > Severity_MAX)
        throw std::out_of_range("Illegal Severity");
}

String utcDate()
{
    const time_t now = ::time(nullptr);
    struct tm parts;
    sys::System::utctime(parts, now);
    char text[16];
    return String(text, ::strftime(text, sizeof text, "%Y%m%d", &parts));
}

std::vector<String> words(const String& text)
{
    std::vector<String> result;
    std::istringstream in(text);
    String word;
    while (in >> word)
        result.push_back(word);
    return result;
}

bool isTrue(const String& text)
{
    String lower = text;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "true";
}

std::size_t leadingNumber(const String& text)
{
    std::size_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return value;
}

}  // namespace

Write::Write()
    : flagAllowRemoteControl(false), streamHeaderDone(false),
      outputMask(Control::getOutputMaskDefault()), severityMask(0),
      severityMin(Control::getSeverityDefault()), gate(0), logFile(new LogFile),
      ownedLogFile(true), modules(new ModuleRegistration)
{
    storeGate(severityMask, severityMin);
}

Write::~Write()
{
    modules.reset();
}

bool Write::isDefault() const
{
    return this == defaultLogger;
}

void Write::storeGate(uint32_t mask, Severity minimum)
{
    gate.store((mask << 8) | static_cast<uint32_t>(minimum), std::memory_order_release);
}

void Write::recordText(unsigned int line, const String& text)
{
    if (!isDefault())
        return;
    Header header(Severity_INFO, __FILE__, line);
    header.os() << text;
    log(internalModule(), header, true);
}

void Write::record(unsigned int line, const String& setting, const String& before,
                   const String& after)
{
    recordText(line, "Changing logging setting: " + setting + "\n\told: " + before +
                         "\n\tnew: " + after);
}

void Write::getOwnedLogFile()
{
    if (ownedLogFile)
        return;
    logFile = new LogFile;
    ownedLogFile = true;
}

bool Write::remoteControlAllowed() const
{
    return flagAllowRemoteControl;
}

bool Write::allowRemoteControl(bool allow)
{
    bool previous;
    {
        Guard guard(stateSync.acquire());
        previous = flagAllowRemoteControl;
        flagAllowRemoteControl = allow;
    }
    if (previous != allow)
        record(__LINE__, "RemoteControlAllowed", previous ? "true" : "false",
               allow ? "true" : "false");
    return previous;
}

String Write::getPath() const
{
    Guard guard(stateSync.acquire());
    return logFile->getPath();
}

void Write::setPath(const String& path)
{
    String before;
    {
        Guard guard(stateSync.acquire());
        getOwnedLogFile();
        if (path == logFile->getPath())
            return;
        logFile->getCurrentPath(before, false);
        logFile->setPath(path);
        streamHeaderDone = false;
    }
    record(__LINE__, "OutputPath", quoted(before), quoted(path));
}

void Write::setStream(const String& name)
{
    String before;
    String after;
    {
        Guard guard(stateSync.acquire());
        if (name == "CIMOM") {
            Module* module = modules->getModuleActual(CIMOM_MODULE_NAME);
            Write* other = module != nullptr ? dynamic_cast<Write*>(&module->logger()) : nullptr;
            if (other == nullptr)
                throw std::invalid_argument("CIMOM stream is not available");
            LogFileRef shared;
            if (other == this) {
                shared = logFile;
            } else {
                Guard otherGuard(other->stateSync.acquire());
                shared = other->logFile;
            }
            if (shared == logFile)
                return;
            logFile->getCurrentPath(before, false);
            if (ownedLogFile)
                logFile->close();
            logFile = shared;
            ownedLogFile = false;
            logFile->getCurrentPath(after, false);
        } else {
            std::ostream* stream = nullptr;
            for (unsigned int i = 0; i < NUM_STD_LOG_STREAMS; ++i)
                if (name == STD_LOG_STREAMS[i].name)
                    stream = STD_LOG_STREAMS[i].addr;
            if (stream == nullptr)
                throw std::out_of_range("Illegal output stream name");
            String current;
            logFile->getCurrentPath(current, false);
            if (current == name)
                return;
            getOwnedLogFile();
            logFile->getCurrentPath(before, false);
            logFile->setStream(*stream);
            logFile->getCurrentPath(after, false);
        }
        streamHeaderDone = false;
    }
    record(__LINE__, "OutputStream", quoted(before), quoted(after));
}

unsigned int Write::getOutputMask() const
{
    return outputMask.load(std::memory_order_relaxed);
}

void Write::setOutputMask(unsigned int mask)
{
    if (mask > Mask_ALL)
        throw std::out_of_range("Illegal Output Mask");
    unsigned int previous;
    {
        Guard guard(stateSync.acquire());
        previous = outputMask.load();
        if (previous == mask)
            return;
        outputMask.store(mask);
    }
    record(__LINE__, "OutputMask", outputMaskForm(previous), outputMaskForm(mask));
}

Severity Write::getSeverity() const
{
    return static_cast<Severity>(gate.load(std::memory_order_acquire) & 0xFF);
}

void Write::setSeverity(Severity severity)
{
    checkSeverity(severity);
    Severity previous;
    {
        Guard guard(stateSync.acquire());
        previous = severityMin;
        if (severity == severityMin && severityMask == 0)
            return;
        severityMin = severity;
        severityMask = 0;
        storeGate(severityMask, severityMin);
    }
    record(__LINE__, "Severity", getSeverityName(previous), getSeverityName(severity));
}

Write::SeverityMaskData Write::maskToList(uint32_t mask)
{
    SeverityMaskData data{0, {}};
    if (mask == 0) {
        data.sevs[data.count++] = Severity_NONE;
        return data;
    }
    for (uint32_t s = 0; s < Severity_COUNT; ++s)
        if ((mask & (1u << s)) != 0)
            data.sevs[data.count++] = static_cast<Severity>(s);
    return data;
}

void Write::getSeverityMask(SeverityColl& result) const
{
    result.clear();
    uint32_t mask;
    {
        Guard guard(stateSync.acquire());
        mask = severityMask;
    }
    const SeverityMaskData data = maskToList(mask);
    result.assign(data.sevs, data.sevs + data.count);
}

void Write::getSeverityMask(StringColl& result) const
{
    SeverityColl severities;
    getSeverityMask(severities);
    result.clear();
    for (Severity s : severities)
        result.push_back(getSeverityName(s));
}

void Write::setSeverityMask(Severity severity, bool on)
{
    checkSeverity(severity);
    uint32_t before;
    uint32_t mask;
    {
        Guard guard(stateSync.acquire());
        before = severityMask;
        mask = severityMask;
        Severity minimum = Severity_NONE;
        if (severity != Severity_NONE) {
            if (on)
                mask |= 1u << severity;
            else
                mask &= ~(1u << severity);
        } else if (!on) {
            mask = 0;
            minimum = Control::getSeverityDefault();
        }
        if (mask != 0)
            minimum = lowest(mask);
        else if (on)
            minimum = Severity_NONE;
        if (mask == severityMask && minimum == severityMin)
            return;
        severityMask = mask;
        severityMin = minimum;
        storeGate(severityMask, severityMin);
    }
    record(__LINE__, "SeverityMask", severityMaskForm(before), severityMaskForm(mask));
}

void Write::setSeverityMask(const SeverityColl& severities, bool on)
{
    if (severities.empty())
        return;
    if (severities.size() == 1) {
        setSeverityMask(severities.front(), on);
        return;
    }
    uint32_t listed = 0;
    for (Severity s : severities) {
        checkSeverity(s);
        if (s != Severity_NONE)
            listed |= 1u << s;
    }
    uint32_t before;
    uint32_t mask;
    {
        Guard guard(stateSync.acquire());
        before = severityMask;
        mask = on ? (severityMask | listed) : (severityMask & ~listed);
        if (mask == severityMask)
            return;
        severityMask = mask;
        severityMin = lowest(mask);
        storeGate(severityMask, severityMin);
    }
    record(__LINE__, "SeverityMask", severityMaskForm(before), severityMaskForm(mask));
}

void Write::setSeverityMask(const StringColl& names, bool on)
{
    if (names.empty())
        return;
    if (names.size() == 1) {
        Control::setSeverityMask(names.front(), on);
        return;
    }
    SeverityColl severities;
    for (const String& name : names)
        severities.push_back(getSeverityId(name));
    setSeverityMask(severities, on);
}

bool Write::getLocaltime() const
{
    return LOG_LOCALTIME.load();
}

bool Write::setLocaltime(bool on)
{
    bool previous;
    {
        Guard guard(stateSync.acquire());
        previous = LOG_LOCALTIME.exchange(on);
    }
    if (previous != on)
        record(__LINE__, "TimestampInLocalTime", previous ? "true" : "false",
               on ? "true" : "false");
    return previous;
}

void Write::getModuleFilter(StringColl& result) const
{
    result.clear();
    Guard guard(stateSync.acquire());
    for (const String& entry : modules->getModulesRequested())
        result.push_back(entry);
}

void Write::setModuleFilter(const String& module, bool on)
{
    {
        Guard guard(stateSync.acquire());
        if (!on)
            modules->removeModulesRequested(module);
        else if (!module.empty())
            modules->addModulesRequested(module);
    }
    recordText(__LINE__, "Changing logging setting: ModuleFilter\n\tmodule \"" + module + "\" " +
                             (on ? "added" : "removed"));
}

std::size_t Write::getMaxFileSize() const
{
    Guard guard(stateSync.acquire());
    return logFile->getMaxFileSize();
}

void Write::setMaxFileSize(std::size_t size)
{
    std::size_t before;
    {
        Guard guard(stateSync.acquire());
        if (!ownedLogFile)
            return;
        before = logFile->getMaxFileSize();
        if (before == size)
            return;
        logFile->setMaxFileSize(size);
    }
    record(__LINE__, "MaxFileSize", quoted(std::to_string(before)), quoted(std::to_string(size)));
}

std::size_t Write::getMaxNumberOfFiles() const
{
    Guard guard(stateSync.acquire());
    return logFile->getMaxNumberOfFiles();
}

void Write::setMaxNumberOfFiles(std::size_t count)
{
    std::size_t before;
    {
        Guard guard(stateSync.acquire());
        if (!ownedLogFile)
            return;
        before = logFile->getMaxNumberOfFiles();
        if (before == count)
            return;
        logFile->setMaxNumberOfFiles(count);
    }
    record(__LINE__, "MaxFiles", quoted(std::to_string(before)), quoted(std::to_string(count)));
}

void Write::getModulesRegisteredDynamic(StringColl& result) const
{
    result.clear();
    Guard guard(stateSync.acquire());
    for (const Module* module : modules->getModulesActual())
        result.push_back(module->getName());
}

void Write::getModulesRegisteredStatic(StringColl& result) const
{
    getModulesRegisteredDynamic(result);
}

bool Write::isSeveritySatisfied(Severity severity) const
{
    const uint32_t word = gate.load(std::memory_order_acquire);
    const uint32_t mask = word >> 8;
    if (mask != 0)
        return severity < Severity_COUNT && (mask & (1u << severity)) != 0;
    return severity >= static_cast<Severity>(word & 0xFF);
}

bool Write::is_open() const
{
    Guard guard(stateSync.acquire());
    return logFile->is_open();
}

bool Write::is_valid() const
{
    Guard guard(stateSync.acquire());
    return logFile->is_valid();
}

bool Write::is_reserved() const
{
    Guard guard(stateSync.acquire());
    return logFile->is_reserved();
}

std::ios* Write::getStream()
{
    Guard guard(stateSync.acquire());
    std::ostream* stream = logFile->getStream();
    if (!streamHeaderDone)
        streamHeader(*stream);
    return stream;
}

void Write::setStream(std::ios& stream)
{
    Guard guard(stateSync.acquire());
    getOwnedLogFile();
    logFile->setStream(stream);
}

void Write::log(const Module& module, const Header& header, bool force)
{
    if (!force && !isSeveritySatisfied(header.getSeverityId()))
        return;
    Guard guard(stateSync.acquire());
    if (!streamHeaderDone)
        streamHeader(*logFile->getStream());
    log(format(module, header) + header.str());
}

void Write::log(const String& text)
{
    logFile->log(text);
}

void Write::registerModule(const Module& module)
{
    Guard guard(stateSync.acquire());
    if (modules->getModuleActual(module.getName()) == nullptr)
        modules->addModulesActual(module);
}

void Write::unregisterModule(const Module& module)
{
    Guard guard(stateSync.acquire());
    modules->removeFromModulesActual(module);
}

ModuleRegistration& Write::moduleRegistrar()
{
    return *modules;
}

const mt::CriticalSection* Write::registrySync() const
{
    return &stateSync;
}

void Write::writeLogMessage(std::ostream& os, Severity severity, const String& message)
{
    os << getDateTime(0) << ' ';
    try {
        os << sys::System::hostname();
    } catch (const std::exception&) {
    }
    os << ' ' << getProcessName() << ' ' << getProcessId() << ' ' << sys::System::threadId()
       << ' ' << internal_log_mod_name() << ' ' << getSeverityName(severity) << ' ' << "Write:"
       << ' ' << message << '\n';
}

void Write::writeLogConfig(std::ostream& os)
{
    String path;
    logFile->getCurrentPath(path, false);
    os << "\tOutputPath:   " << quoted(path) << '\n';
    os << "\tOutputMask:   " << outputMaskForm(outputMask.load()) << '\n';
    if (severityMask != 0)
        os << "\tSeverityMask: " << severityMaskForm(severityMask) << '\n';
    else
        os << "\tSeverityMin:  " << getSeverityName(severityMin) << '\n';
    const ModuleRegistration::NameList& filter = modules->getModulesRequested();
    if (filter.empty()) {
        os << "\tModuleFilter: *\n";
    } else {
        os << "\tModuleFilter:\n";
        for (const String& entry : filter)
            os << '\t' << entry << '\n';
    }
    os.flush();
}

void Write::streamHeader(std::ostream& os)
{
    if (!isDefault()) {
        streamHeaderDone = true;
        return;
    }
    writeLogMessage(os, Severity_INFO, "Log Configuration:");
    writeLogConfig(os);
    if (os.fail()) {
        int error = errno;
        String path;
        logFile->getCurrentPath(path, false);
        const String message = "Unable to write to log output stream \"" + path + "\": ";
        if (!logFile->revertStream())
            throw sys::system_error(error, message + sys::sys_err_string(error));
        std::ostream& fallback = *logFile->getStream();
        writeLogMessage(fallback, Severity_ERROR,
                        message + sys::sys_err_string(error) + "; Log Configuration:");
        writeLogConfig(fallback);
        if (fallback.fail()) {
            error = errno;
            throw sys::system_error(error, message + sys::sys_err_string(error));
        }
    }
    streamHeaderDone = true;
}

void Write::setConfiguration(const io::Properties& properties)
{
    const String& prefix = Control::keyPrefix();
    auto value = [&](const char* tag) -> const String& {
        return properties.getProperty(prefix + tag);
    };

    const String& stream = value(TAG_OUTPUT_STREAM);
    if (!stream.empty()) {
        setStream(stream);
    } else {
        String file = value(TAG_OUTPUT_FILE);
        const String::size_type date = file.rfind("<date>");
        if (date != String::npos)
            file.replace(date, 6, utcDate());
        const String& directory = value(TAG_OUTPUT_DIRECTORY);
        if (file.find('/') != String::npos || file.find('\\') != String::npos)
            setPath(file);
        else if (!directory.empty())
            setPath(directory + "/" +
                    (file.empty() ? getProcessName() + "-" + utcDate() + ".log" : file));
        else if (!file.empty())
            setPath("log/" + file);
        else
            setStream(std::cerr);
    }

    const String& localtime = value(TAG_RECORD_LOCAL_TIME);
    if (!localtime.empty())
        setLocaltime(isTrue(localtime));

    const String& severityMaskText = value(TAG_SEVERITY_MASK);
    if (!severityMaskText.empty()) {
        setSeverityMask(words(severityMaskText), true);
    } else {
        const String& severityId = value(TAG_SEVERITY_ID);
        if (!severityId.empty())
            Control::setSeverity(severityId);
    }

    const String& outputMaskText = value(TAG_OUTPUT_MASK);
    if (!outputMaskText.empty()) {
        unsigned int mask = 0;
        for (const String& name : words(outputMaskText))
            mask |= getOutputBit(name);
        setOutputMask(mask);
    }

    const String& moduleList = value(TAG_MODULE_LIST);
    if (!moduleList.empty())
        for (const String& entry : words(moduleList))
            setModuleFilter(entry, true);

    const String& remote = value(TAG_ALLOW_REMOTE);
    if (!remote.empty())
        allowRemoteControl(isTrue(remote));

    const String& maxFiles = value(TAG_MAX_NUMBER_OF_FILES);
    if (!maxFiles.empty())
        setMaxNumberOfFiles(leadingNumber(maxFiles));
    const String& maxSize = value(TAG_MAX_FILE_SIZE);
    if (!maxSize.empty())
        setMaxFileSize(leadingNumber(maxSize));
}

// The default logger and the modules that live with it. Never destroyed:
// threads that outlive the static objects at exit (a provider's worker
// still running) log through them to the end, and every record is flushed
// as it is written, so nothing is left to write at exit.
namespace {

struct DefaultLogging {
    Write writer;
    Module global;
    Module internal;
    DefaultLogging()
        : global(Module::DEFAULT_NAME, writer), internal(internal_log_mod_name(), writer)
    {
        defaultLogger = &writer;
    }
};

DefaultLogging& defaultLogging()
{
    static DefaultLogging* logging = new DefaultLogging;
    return *logging;
}

Module& internalModule()
{
    return defaultLogging().internal;
}

}  // namespace

Write& default_write_instance()
{
    return defaultLogging().writer;
}

Log& GET_BEXL_LOG_LOGGER_VAR()
{
    return defaultLogging().writer;
}

String internal_log_mod_name()
{
    return String(NAMESPACE_NAME) + ".internal";
}

Module& Module::DEFAULT_INSTANCE = defaultLogging().global;
Module& INTERNAL_LOG_MODULE = defaultLogging().internal;
Control& com_vantor_pelk_bexl_log_control = defaultLogging().writer;

}  // namespace com::vantor::pelk::bexl::log

com::vantor::pelk::bexl::log::Module& com_vantor_pelk_bexl_log_module =
    com::vantor::pelk::bexl::log::Module::DEFAULT_INSTANCE;

namespace com::vantor::pelk::bexl {
log::Module& com_vantor_pelk_bexl_log_module =
    log::Module::getInstance(NAMESPACE_NAME, log::GET_BEXL_LOG_LOGGER_VAR());
}  // namespace com::vantor::pelk::bexl
