// qumo::IndicationIdentifiers: the numbers of the identifiers the server
// gives the indications that carry none ("VANTOR:QUMO.<n>"), never one
// twice, across restarts too, after a kill -9 or a power loss as well.
//
// A run counts up by one from where it starts: the clock at its first
// number (microseconds since 1970), or past it the mark of the file (the
// indication store's "identifiers"), whichever is later. With the file the
// numbers are drawn from ranges reserved there: it holds the first number
// not reserved, written and synced before any number of a range is given,
// so a crash cannot make a later run give a number again, however the clock
// goes. Without a file (no store, or one that cannot be written: logged
// once) the clock alone keeps two runs apart, as long as it does not go
// back between them and a run gives fewer numbers than microseconds pass.
//
// Thread-safety: next() from any thread.
#ifndef QUMO_INDICATION_IDENTIFIERS_H
#define QUMO_INDICATION_IDENTIFIERS_H

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "WXNString.h"
#include "WexaTraceLog.h"

namespace qumo {

class IndicationIdentifiers {
public:
    typedef std::function<void(const WXNString&, WexaTraceLog::Severity)> Log;
    // Numbers reserved by one write of the file.
    static const uint64_t RANGE = uint64_t(1) << 20;

    // An empty path: no file. The file is opened, never through a link, at
    // the first number.
    IndicationIdentifiers(const std::string& path, Log log);
    ~IndicationIdentifiers();

    uint64_t next();

private:
    IndicationIdentifiers(const IndicationIdentifiers&) = delete;
    IndicationIdentifiers& operator=(const IndicationIdentifiers&) = delete;

    // Under the lock: the file's mark read, and the file kept open.
    void open();
    // Under the lock: a range from the next number on, synced; false (the
    // file given up, logged) when it cannot be written.
    bool reserve();
    void giveUpFile(const std::string& why, int err);

    const std::string _path;
    const Log _log;
    std::mutex _lock;
    bool _opened = false;
    int _fd = -1;
    uint64_t _next = 0;
    // The first number past the range reserved; 0 without a file.
    uint64_t _reservedEnd = 0;
};

}  // namespace qumo

#endif
