#include "com/vantor/pelk/bexl/log/LogTypes.h"

#include <limits.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <iostream>
#include <stdexcept>

#include "com/vantor/pelk/bexl/sys/System.h"
#include "com/vantor/pelk/bexl/sys/internal/OSFunctions.h"

namespace com::vantor::pelk::bexl::log {

const char* const SEPARATOR = " ";
const char* const TERMINATOR = " : ";
std::atomic<bool> LOG_LOCALTIME(false);

const LogStreamRec STD_LOG_STREAMS[] = {
    {"STDERR", &std::cerr},
    {"STDOUT", &std::cout},
    {"STDLOG", &std::clog},
};
const unsigned int NUM_STD_LOG_STREAMS = 3;

namespace {

const char* const SEVERITIES[Severity_COUNT] = {"NONE",   "TRACE",   "DEBUG", "INFO",
                                                 "NOTICE", "WARNING", "ERROR", "FATAL"};

struct OutputBit {
    unsigned int value;
    const char* name;
};

const OutputBit OUTPUTBITS[] = {
    {Mask_NONE, "NONE"},
    {Mask_DATETIME, "DATETIME"},
    {Mask_TIMEZONE, "TIMEZONE"},
    {Mask_SEVERITY, "SEVERITY"},
    {Mask_HOSTNAME, "HOSTNAME"},
    {Mask_PROCESSNAME, "PROCESSNAME"},
    {Mask_PROCESSID, "PROCESSID"},
    {Mask_THREADID, "THREADID"},
    {Mask_MODULENAME, "MODULENAME"},
    {Mask_SOURCEFILE, "SOURCEFILE"},
    {Mask_LINENUMBER, "LINENUMBER"},
};

}  // namespace

String getSeverityName(Severity severity)
{
    if (severity > Severity_MAX)
        throw std::out_of_range("Unrecognized BEXL Log Severity");
    return SEVERITIES[severity];
}

Severity getSeverityId(const String& name)
{
    for (uint32_t i = 0; i < Severity_COUNT; ++i)
        if (name == SEVERITIES[i])
            return static_cast<Severity>(i);
    throw std::out_of_range("Unrecognized BEXL Log Severity");
}

String getOutputName(unsigned int bit)
{
    for (const OutputBit& b : OUTPUTBITS)
        if (b.value == bit)
            return b.name;
    throw std::out_of_range("Unrecognized BEXL Log Output Mask Bit");
}

unsigned int getOutputBit(const String& name)
{
    for (const OutputBit& b : OUTPUTBITS)
        if (name == b.name)
            return b.value;
    throw std::out_of_range("Unrecognized BEXL Log Output Mask Bit");
}

String getDateTime(long t)
{
    const time_t when = t != 0 ? static_cast<time_t>(t) : ::time(nullptr);
    struct tm parts;
    const bool local = LOG_LOCALTIME.load(std::memory_order_relaxed);
    try {
        if (local)
            sys::System::localtime(parts, when);
        else
            sys::System::utctime(parts, when);
    } catch (const std::exception&) {
        return String();
    }
    char text[64];
    const size_t n = ::strftime(
        text, sizeof text, local ? sys::internal::LOCAL_TIME_FORMAT : sys::internal::UTC_TIME_FORMAT,
        &parts);
    return String(text, n);
}

String toString(int value)
{
    return std::to_string(static_cast<unsigned int>(value));
}

const String& getProcessName()
{
    // Never destroyed: objects destroyed at exit still log, also when the
    // first record was written after they were made.
    static const String* const name = new String([] {
        try {
            return sys::System::getProcessPath(sys::System::EXECUTABLE_NAME_ONLY);
        } catch (const std::exception&) {
            return String();
        }
    }());
    return *name;
}

int getProcessId()
{
    return static_cast<int>(sys::System::procId());
}

std::ostream& writeLogLine(std::ostream* out, const String& text)
{
    std::size_t length = text.size();
    while (length > 0 && std::isspace(static_cast<unsigned char>(text[length - 1])))
        --length;
    if (out == nullptr || out->fail()) {
        std::cerr << "ERROR: Unable to write to log output stream." << std::endl;
        out = &std::cerr;
    }
    out->write(text.data(), static_cast<std::streamsize>(length));
    out->put('\n');
    out->flush();
    return *out;
}

}  // namespace com::vantor::pelk::bexl::log
