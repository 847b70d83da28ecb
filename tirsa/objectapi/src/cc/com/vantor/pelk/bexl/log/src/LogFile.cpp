#include "com/vantor/pelk/bexl/log/LogFile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <iostream>
#include <limits>
#include <stdexcept>

#include "CI_Exception.h"
#include "CI_Filespec.h"
#include "CI_FilespecIterator.h"
#include "com/vantor/pelk/bexl/log/LogTypes.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/sys/internal/ClassLibraryError.h"
#include "com/vantor/pelk/bexl/sys/system_error.h"
#include "dv_si_fsquery.h"

namespace com::vantor::pelk::bexl::log {

namespace {

typedef mt::MutexHolder<mt::CriticalSection> Guard;

// Written straight to standard error, never through a logger.
void diagnostic(unsigned int line, const char* operation, const std::string& text)
{
    std::string out = "LogFile:" + std::to_string(line) + ":" + operation + "(): " + text + "\n";
    std::cerr.write(out.data(), static_cast<std::streamsize>(out.size()));
    std::cerr.flush();
}

#define LOGFILE_DIAG(op, text) diagnostic(__LINE__, op, text)

// Log records may carry what only the server's owner should read: a file
// that does not exist yet is made readable by its owner alone before the
// stream opens it. An existing file keeps its mode.
void createPrivate(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

// The path made absolute by the class library's rules; as given when it
// cannot be.
std::string resolve(const std::string& path)
{
    try {
        CI_Filespec spec(CI_String(path.c_str()), CI_Filespec::DONTCARE);
        std::string full = spec.filespec().data();
        return full.empty() ? path : full;
    } catch (const CI_Exception&) {
        return path;
    }
}

}  // namespace

LogFile::LogFile()
    : outputStream(&std::cerr), ownedOutStream(nullptr), maxFileSize(0), maxFiles(0), numFiles(0)
{
}

LogFile::~LogFile()
{
    unlockedClose();
}

LogFile::String LogFile::getPath() const
{
    Guard guard(stateSync.acquire());
    return outputPath;
}

void LogFile::setPath(const String& path)
{
    Guard guard(stateSync.acquire());
    unlockedClose();
    if (path.empty())
        return;
    outputPath = path;
    filePath = resolve(path);
    countLogFiles();
}

std::ostream* LogFile::getStream()
{
    Guard guard(stateSync.acquire());
    return unlockedGetStream();
}

void LogFile::setStream(std::ios& stream)
{
    std::ostream* out = dynamic_cast<std::ostream*>(&stream);
    if (out == nullptr)
        throw std::invalid_argument("Supplied std::ios is not a std::ostream.");
    Guard guard(stateSync.acquire());
    unlockedClose();
    outputStream = out;
}

std::size_t LogFile::getMaxFileSize() const
{
    Guard guard(stateSync.acquire());
    return maxFileSize;
}

void LogFile::setMaxFileSize(std::size_t size)
{
    Guard guard(stateSync.acquire());
    maxFileSize = size;
}

std::size_t LogFile::getMaxNumberOfFiles() const
{
    Guard guard(stateSync.acquire());
    return maxFiles;
}

void LogFile::setMaxNumberOfFiles(std::size_t count)
{
    Guard guard(stateSync.acquire());
    maxFiles = count;
    if (count != 0 && count < numFiles) {
        removeFiles(count, numFiles - 1);
        numFiles = count;
    }
}

bool LogFile::is_open() const
{
    Guard guard(stateSync.acquire());
    return outputStream != nullptr && !outputStream->fail();
}

bool LogFile::is_valid() const
{
    Guard guard(stateSync.acquire());
    if (!outputPath.empty())
        return outputStream != nullptr && ownedOutStream != nullptr;
    return outputStream != nullptr;
}

bool LogFile::is_reserved() const
{
    Guard guard(stateSync.acquire());
    return outputStream != nullptr && outputStream != ownedOutStream;
}

void LogFile::log(const String& text)
{
    Guard guard(stateSync.acquire());
    std::ostream& out = writeLogLine(unlockedGetStream(), text);
    const std::streamoff at = out.tellp();
    const std::size_t position =
        at < 0 ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(at);
    if (maxFileSize != 0 && position >= maxFileSize)
        switchFile();
}

void LogFile::getCurrentPath(String& result, bool) const
{
    Guard guard(stateSync.acquire());
    unlockedGetCurrentPath(result);
}

void LogFile::close()
{
    Guard guard(stateSync.acquire());
    unlockedClose();
}

bool LogFile::revertStream()
{
    Guard guard(stateSync.acquire());
    return unlockedRevertStream();
}

std::ostream* LogFile::unlockedGetStream()
{
    if (outputStream != nullptr)
        return outputStream;
    if (outputPath.empty()) {
        outputStream = &std::cerr;
        return outputStream;
    }
    try {
        CI_Filespec spec(CI_String(filePath.c_str()), CI_Filespec::DONTCARE);
        const std::string dir = spec.directory().data();
        if (!dir.empty() && dv_si_isdir(dir.c_str()) == ENOENT)
            ::mkdir(dir.c_str(), 0755);
        CI_Filespec creatable(CI_String(filePath.c_str()), CI_Filespec::CREATE);
        (void)creatable.filespec();
    } catch (const CI_ExWarning&) {
        outputPath.clear();
        filePath.clear();
        throw sys::system_error(13);
    } catch (const CI_Exception& e) {
        throw sys::internal::fromClassLibrary(e);
    }
    createPrivate(filePath);
    std::ofstream* file = new std::ofstream(filePath.c_str(), std::ios::out | std::ios::app);
    if (file->fail()) {
        const int error = errno;
        delete file;
        outputPath.clear();
        filePath.clear();
        throw sys::system_error(error);
    }
    ownedOutStream = file;
    outputStream = file;
    return outputStream;
}

void LogFile::unlockedClose()
{
    outputPath.clear();
    filePath.clear();
    outputStream = nullptr;
    delete ownedOutStream;
    ownedOutStream = nullptr;
}

void LogFile::unlockedGetCurrentPath(String& result) const
{
    if (!outputPath.empty()) {
        result = outputPath;
        return;
    }
    if (outputStream == nullptr) {
        result = "<not set>";
        return;
    }
    for (unsigned int i = 0; i < NUM_STD_LOG_STREAMS; ++i) {
        if (STD_LOG_STREAMS[i].addr == outputStream) {
            result = STD_LOG_STREAMS[i].name;
            return;
        }
    }
    result = "<user assigned stream>";
}

bool LogFile::unlockedRevertStream()
{
    if (outputStream == &std::cerr)
        return false;
    unlockedClose();
    outputStream = &std::cerr;
    return true;
}

LogFile::String LogFile::copyName(std::size_t index) const
{
    return filePath + "." + std::to_string(index);
}

void LogFile::countLogFiles()
{
    numFiles = 0;
    try {
        CI_Filespec pattern(CI_String((filePath + ".<->").c_str()), CI_Filespec::DONTCARE);
        CI_FilespecIterator it(pattern, 1);
        while (it.next()) {
            LOGFILE_DIAG("countLogFiles", "Found [" + std::string(it.filespec().data()) + "]");
            ++numFiles;
        }
    } catch (const CI_Exception&) {
        // No copies can be listed: none are counted.
    }
}

void LogFile::removeFiles(std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i <= to; ++i) {
        const std::string name = copyName(i);
        LOGFILE_DIAG("removeFiles", "Removing file [" + name + "] ...");
        if (::remove(name.c_str()) != 0)
            LOGFILE_DIAG("removeFiles", "Could not remove file [" + name + "]");
    }
}

void LogFile::switchFile()
{
    if (outputPath.empty())
        return;
    LOGFILE_DIAG("switchFile", "Switching log file [" + filePath + "] ...");
    try {
        if (ownedOutStream == nullptr || outputStream != ownedOutStream)
            throw std::invalid_argument("Current log stream is not a std::ofstream.");
        ownedOutStream->close();
        LOGFILE_DIAG("switchFile",
                     "numFiles=" + std::to_string(numFiles) + " maxFiles=" + std::to_string(maxFiles));
        if (maxFiles != 0 && numFiles >= maxFiles) {
            const std::string oldest = copyName(numFiles - 1);
            LOGFILE_DIAG("switchFile", "Removing [" + oldest + "]");
            if (::remove(oldest.c_str()) != 0)
                LOGFILE_DIAG("switchFile", "Failed to remove [" + oldest + "]: " +
                                               sys::sys_err_string(errno));
        } else {
            ++numFiles;
        }
        auto move = [](const std::string& from, const std::string& to) {
            LOGFILE_DIAG("switchFile", "Moving [" + from + "] to [" + to + "]");
            if (::rename(from.c_str(), to.c_str()) != 0) {
                const int error = errno;
                throw sys::system_error(error,
                                        "Failed to move old log files: " + sys::sys_err_string(error));
            }
        };
        for (std::size_t i = numFiles - 1; i >= 1; --i)
            move(copyName(i - 1), copyName(i));
        move(filePath, copyName(0));
        ownedOutStream->clear();
        createPrivate(filePath);
        ownedOutStream->open(filePath.c_str(), std::ios::out | std::ios::app);
        if (!ownedOutStream->is_open()) {
            const int error = errno;
            throw sys::system_error(error, "Failed to open log file [" + filePath + "]" +
                                               sys::sys_err_string(error));
        }
    } catch (const std::exception& e) {
        LOGFILE_DIAG("switchFile", std::string("ERROR: ") + e.what());
        unlockedRevertStream();
    }
}

}  // namespace com::vantor::pelk::bexl::log
