// qumo::IndicationStore: the deliveries that a listener destination's line
// cannot hold in memory, kept on disk in the order they were matched until
// the line takes them back, and across a restart of the server.
//
// One directory of its own (made owner-only), one folder per line ("line-N",
// its key in the file "key"), and in it segment files ("<seq>.seg", at most
// about SEGMENT_BYTES each) of checksummed records: the destination and
// subscription instances a segment's deliveries refer to are kept once per
// segment, each delivery's indication whole. A segment partly taken has its
// progress beside it ("<seq>.pos"); one taken whole is deleted. What the
// segments take on disk is bounded by maxBytes: what would go beyond it is
// refused, never written in part. A damaged segment is read up to its first
// damaged frame, which is logged; a whole frame that does not read costs
// only its own delivery (or those that refer to it), one of no known kind
// is skipped and logged, and a progress file that is no count the segment
// can hold is logged and the segment delivered from its first.
//
// Thread-safety: every operation takes the store's one lock; none calls out
// of the store while holding it, but for the log.
#ifndef QUMO_INDICATION_STORE_H
#define QUMO_INDICATION_STORE_H

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "DeliveryInfo.h"
#include "IWexaObject.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WexaTraceLog.h"

namespace qumo {

class IndicationStore {
public:
    typedef WXNSmrPtr<DeliveryInfo> Delivery;
    typedef std::function<void(const WXNString&, WexaTraceLog::Severity)> Log;

    static const uint64_t SEGMENT_BYTES = 4u << 20;

    // The checksum a record's frame carries of its payload.
    static uint32_t checksum(const char* data, size_t size);

    // An empty directory keeps nothing: every append is refused.
    IndicationStore(const std::string& directory, uint64_t maxBytes, Log log);
    ~IndicationStore();

    // Opens the directory, made when missing, and reads what an earlier
    // run left in it: each line's key with the deliveries waiting in it.
    // Only the first call reads; later ones answer nothing.
    std::vector<std::pair<WXNString, uint64_t> > open();

    // Keeps the deliveries, in their order, behind what waits for the line,
    // or ahead of it (front). All or none: false when they do not fit in
    // the bound, or cannot be written (logged with the path and the
    // system's reason).
    bool append(const WXNString& line, const std::vector<Delivery>& deliveries, bool front = false);

    // Takes up to count of the line's first deliveries, in order. One that
    // cannot be read back is left out and counted in unreadable, as are
    // those after the damage of a damaged segment. A segment whose file
    // cannot be opened or read now (logged) ends the take and stays for a
    // later one: what the take used up is what it answers and unreadable.
    std::vector<Delivery> take(const WXNString& line, size_t count, size_t& unreadable);

    // Deliveries waiting in the line; bytes the segments take on disk.
    uint64_t waiting(const WXNString& line) const;
    uint64_t bytes() const;
    uint64_t maxBytes() const { return _maxBytes; }
    // Opened on a directory it may write.
    bool usable() const;
    const std::string& directory() const { return _directory; }

private:
    IndicationStore(const IndicationStore&) = delete;
    IndicationStore& operator=(const IndicationStore&) = delete;

    struct Segment {
        uint64_t seq = 0;
        uint64_t size = 0;
        uint64_t deliveries = 0;
        uint64_t taken = 0;
    };
    struct Line {
        std::string folder;
        std::deque<Segment> segments;
        uint64_t waiting = 0;
        // The tail segment being written: its descriptor and the objects its
        // records refer to, by their bytes.
        int tailFd = -1;
        uint64_t tailSeq = 0;
        std::map<std::string, uint32_t> tailObjects;
        // The head segment being read: from the file offset bufferStart on,
        // what is buffered, the read position in it, and the objects read
        // (objectRead false where a record could not be read).
        uint64_t readSeq = 0;
        uint64_t bufferStart = 0;
        std::string buffer;
        size_t at = 0;
        std::vector<WXNSmrPtr<IWexaObject> > readObjects;
        std::vector<bool> objectRead;
    };

    // How a head segment's bytes came back: those asked for, too few (the
    // segment is damaged), or none since its file could not be opened or
    // read now.
    enum HeadRead { READ, DAMAGED, NOT_READ };

    bool ready();
    Line* lineFor(const WXNString& key, bool make);
    std::string segmentPath(const Line& line, uint64_t seq, const char* suffix) const;
    void scanLine(const std::string& folder);
    bool scanSegment(Line& line, Segment& segment);
    // Encodes deliveries into records; objects already in table are
    // referred to, the others added to it.
    void encode(std::string& out, const std::vector<Delivery>& deliveries,
                std::map<std::string, uint32_t>& table) const;
    bool writeAll(int fd, const std::string& bytes, const std::string& path);
    void closeTail(Line& line);
    HeadRead loadHead(Line& line);
    static void readObject(Line& line, const char* payload, uint32_t length);
    HeadRead fillBuffer(Line& line, size_t needed);
    void savePosition(Line& line);
    void dropHead(Line& line);
    void dropLineIfEmpty(const WXNString& key);
    void note(const std::string& text, WexaTraceLog::Severity severity);
    void error(const std::string& text, const std::string& path, int err);

    const std::string _directory;
    const uint64_t _maxBytes;
    const Log _log;
    mutable std::mutex _lock;
    bool _opened = false;
    bool _usable = false;
    uint64_t _bytes = 0;
    uint64_t _nextFolder = 1;
    std::map<WXNString, Line> _lines;
};

}  // namespace qumo

#endif
