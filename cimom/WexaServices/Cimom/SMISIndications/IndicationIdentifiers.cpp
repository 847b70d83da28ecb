#include "IndicationIdentifiers.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace qumo {

namespace {

uint64_t clockMicros()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const long long us = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    return us < 0 ? 0 : static_cast<uint64_t>(us);
}

// The mark as the file holds it: decimal digits and a line end.
bool markOf(const char* text, size_t size, uint64_t& n)
{
    n = 0;
    if (size < 2 || size > 21 || text[size - 1] != '\n')
        return false;
    for (size_t i = 0; i + 1 < size; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9' || n > (UINT64_MAX - static_cast<uint64_t>(c - '0')) / 10)
            return false;
        n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

}  // namespace

const uint64_t IndicationIdentifiers::RANGE;

IndicationIdentifiers::IndicationIdentifiers(const std::string& path, Log log) : _path(path), _log(log) {}

IndicationIdentifiers::~IndicationIdentifiers()
{
    if (_fd >= 0)
        ::close(_fd);
}

void IndicationIdentifiers::giveUpFile(const std::string& why, int err)
{
    if (_fd >= 0)
        ::close(_fd);
    _fd = -1;
    _reservedEnd = 0;
    if (_log)
        _log(WXNString(("Indication store: " + why + " " + _path + ": " + std::strerror(err) +
                        "; the identifiers the server gives follow the clock alone")
                           .c_str()),
             WexaTraceLog::WEXA_ERROR);
}

void IndicationIdentifiers::open()
{
    _opened = true;
    _next = clockMicros();
    if (_path.empty())
        return;
    _fd = ::open(_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (_fd < 0) {
        giveUpFile("cannot open", errno);
        return;
    }
    struct stat st;
    if (::fstat(_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        giveUpFile("not a regular file:", EINVAL);
        return;
    }
    char text[32];
    const ssize_t got = ::pread(_fd, text, sizeof text, 0);
    uint64_t mark = 0;
    if (got > 0 && markOf(text, static_cast<size_t>(got), mark)) {
        if (mark > _next)
            _next = mark;
    } else if (got != 0 && _log) {
        _log(WXNString(("Indication store: " + _path +
                        " is damaged; the identifiers the server gives start from the clock")
                           .c_str()),
             WexaTraceLog::WEXA_ERROR);
    }
}

bool IndicationIdentifiers::reserve()
{
    const uint64_t end = _next + RANGE;
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%020llu\n", static_cast<unsigned long long>(end));
    for (;;) {
        const ssize_t w = ::pwrite(_fd, text, static_cast<size_t>(n), 0);
        if (w < 0 && errno == EINTR)
            continue;
        if (w != n) {
            giveUpFile("cannot write", w < 0 ? errno : EIO);
            return false;
        }
        break;
    }
    if (::fdatasync(_fd) != 0) {
        giveUpFile("cannot sync", errno);
        return false;
    }
    _reservedEnd = end;
    return true;
}

uint64_t IndicationIdentifiers::next()
{
    std::lock_guard<std::mutex> guard(_lock);
    if (!_opened)
        open();
    if (_fd >= 0 && _next >= _reservedEnd)
        reserve();
    return _next++;
}

}  // namespace qumo
