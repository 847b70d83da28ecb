// qumo::IndicationStore: what the SMI-S indication manager keeps on disk
// from the moment an indication is raised until each of its deliveries is
// done: the intake (the indications raised and not yet matched, in the
// order raised) and one line per listener destination (its deliveries in
// the order matched), across a restart of the server.
//
// One directory of its own (made owner-only): the folder "intake", one
// folder per line ("line-N", its key in the file "key"), and the file
// "committed", the turn up to which the intake's indications were matched
// and their deliveries put in their lines. A folder holds segment files
// ("<seq>.seg", at most segmentBytes() each) of checksummed records: the
// destination and subscription instances a segment's deliveries refer to
// are kept once per segment, each delivery whole with its turn. Beside a
// segment partly done its progress ("<seq>.pos"); one done whole is
// deleted. A start drops from the lines what a crash left of turns past
// the committed one: the intake still holds their indications, which are
// matched again. Records are read back in order; a damaged one costs only
// itself: reading goes on from the next record whose frame and checksum
// hold, found with at most RESYNC_BYTES of checksums a read of a segment,
// so that reading past damage stays linear in what the files hold. Every
// file is opened never through a link; an entry of another kind than the
// store keeps there is refused with a line naming it.
//
// What is appended becomes durable at sync(), which the manager calls for
// each group of appends; progress and the committed turn are written in
// place, without a sync of their own, and a segment of the intake done
// whole goes at the sync that puts the committed turn covering it on disk.
//
// The segments take at most maxBytes on disk. The intake takes an eighth of
// it at most and each line has an equal share of the rest, whatever the
// intake holds; a line may use room no other needs, and when an append of a
// line within its share does not fit, the lines past their share give it
// room from their newest segments, failing lines first. A line that gave up
// room goes past its share no more until it is emptied, and the rest of
// its share is its own until it holds it again or a delivery of it is
// done. What still does not fit is refused whole, never written in part.
// What a line holds read and not done is bounded by the reader (read's
// maxBytes), so that its newer segments can still be given up.
// Without a directory or bound the lines are kept in memory, each up to
// setMemoryBound deliveries.
//
// Thread-safety: every operation takes the store's one lock, but for the
// syncs; none calls out of the store while holding it, but for the log.
#ifndef QUMO_INDICATION_STORE_H
#define QUMO_INDICATION_STORE_H

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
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

    // The largest segment; a small bound gets smaller ones.
    static const uint64_t SEGMENT_BYTES = 1u << 20;
    // The line of the indications raised and not yet matched.
    static const WXNString INTAKE;

    // The checksum a record's frame carries of its payload.
    static uint32_t checksum(const char* data, size_t size);
    // The checksums one read of a segment may compute, in bytes, looking
    // past damage for the next whole frame: reading on costs at most the
    // segment's size and this.
    static const uint64_t RESYNC_BYTES = uint64_t(32) << 20;
    // The first position in [from, end) of data where a whole frame of a
    // record of a kind the store writes starts (its length fits, its
    // checksum holds), or end. Each checksum computed takes its length from
    // budget; one that would take more than is left ends the search at
    // end, the budget spent. A start and a read of a segment look with a
    // budget of RESYNC_BYTES each, so both find the same frames.
    static size_t nextWholeFrame(const std::string& data, size_t from, size_t end, uint64_t& budget);

    // An empty directory or a bound of 0 keeps the lines in memory.
    IndicationStore(const std::string& directory, uint64_t maxBytes, Log log);
    ~IndicationStore();

    // Opens the directory, made when missing, and reads what an earlier
    // run left in it: each line's key with the deliveries waiting in it
    // (the intake apart). Only the first call reads; later ones answer
    // nothing.
    std::vector<std::pair<WXNString, uint64_t> > open();
    // The committed turn read at the start, and the last turn found then.
    uint64_t committed() const;
    uint64_t lastTurn() const;

    // Keeps the deliveries, in their order, behind what the line holds.
    // All or none: false when they do not fit (the line's share, the
    // bound, the memory bound) or cannot be written (logged with the path
    // and the system's reason).
    bool append(const WXNString& line, const std::vector<Delivery>& deliveries);
    // Whether the intake could keep the deliveries were it empty: false
    // for what its eighth of the bound cannot hold in one append.
    bool fitsEmptyIntake(const std::vector<Delivery>& deliveries) const;
    // Makes what was appended so far durable.
    void sync();

    // The line's next deliveries past those read: up to count, and past
    // the first the line holds (read and not done) only while the records
    // it holds take less than maxBytes, however often it is read; none
    // while they take more than half of maxBytes. One that
    // cannot be read back is left out and counted in unreadable. A
    // segment whose file cannot be opened or read now (logged) ends the
    // read and stays for a later one.
    std::vector<Delivery> read(const WXNString& line, size_t count, uint64_t maxBytes,
                               size_t& unreadable);
    // The first n deliveries read and not yet done are done (with the
    // unreadable among and right behind them): the line's progress is kept
    // past them, and a segment done whole goes.
    void ack(const WXNString& line, uint64_t n);
    // read, then ack of all that was read.
    std::vector<Delivery> take(const WXNString& line, size_t count, size_t& unreadable);
    // The deliveries read and not done go back to be read again.
    void rewind(const WXNString& line);

    // The intake's indications up to turn are matched and their deliveries
    // kept.
    void commit(uint64_t turn);
    // A line whose listener fails gives up its own first.
    void setFailing(const WXNString& line, bool failing);
    void setMemoryBound(size_t deliveries);

    // Deliveries waiting in the line (not done), of them those not read;
    // bytes the segments take on disk, in all and of one line.
    uint64_t waiting(const WXNString& line) const;
    uint64_t unread(const WXNString& line) const;
    uint64_t bytes() const;
    uint64_t bytesOf(const WXNString& line) const;
    uint64_t maxBytes() const { return _maxBytes; }
    uint64_t segmentBytes() const { return _segmentBytes; }
    // Opened on a directory it may write, with a bound.
    bool usable() const;
    const std::string& directory() const { return _directory; }

private:
    IndicationStore(const IndicationStore&) = delete;
    IndicationStore& operator=(const IndicationStore&) = delete;

    struct Segment {
        uint64_t seq = 0;
        uint64_t size = 0;
        uint64_t deliveries = 0;
        uint64_t acked = 0;
        // The latest turn of its deliveries.
        uint64_t lastTurn = 0;
    };
    // The segment being read: from the file offset bufferStart on, what is
    // buffered and the read position in it; the delivery records passed
    // in it, and the objects read (null where a record could not be read).
    struct Reader {
        uint64_t seq = 0;
        uint64_t bufferStart = 0;
        std::string buffer;
        size_t at = 0;
        uint64_t passed = 0;
        std::map<uint32_t, WXNSmrPtr<IWexaObject> > objects;
        std::set<uint32_t> unreadObjects;
        uint32_t implicitNext = 0;
        // Left for looking past damage in this read of the segment.
        uint64_t budget = RESYNC_BYTES;
    };
    struct Line {
        std::string folder;
        std::deque<Segment> segments;
        uint64_t waiting = 0;
        uint64_t unread = 0;
        uint64_t bytes = 0;
        bool failing = false;
        // Gave up its newest to make room for another line: it goes past
        // its share no more until it is emptied, and claims the rest of
        // its share until it holds it again or takes a delivery off.
        bool gaveUp = false;
        bool claiming = false;
        // The tail segment being written: its descriptor and the objects
        // its records refer to, by their bytes.
        int tailFd = -1;
        uint64_t tailSeq = 0;
        std::map<std::string, uint32_t> tailObjects;
        Reader reader;
        // Read and not done, in order (readable false for one that did not
        // read), with the bytes of their records.
        struct Handed {
            bool readable;
            uint32_t bytes;
        };
        std::deque<Handed> handed;
        uint64_t handedBytes = 0;
        // The progress file of the head segment, kept open.
        int posFd = -1;
        uint64_t posSeq = 0;
        // Without a disk.
        std::deque<Delivery> memory;
        size_t memoryRead = 0;
    };

    // How a segment's bytes came back: those asked for, too few (the
    // segment ends before them), or none since its file could not be opened
    // or read now.
    enum Got { READ, SHORT, NOT_READ };

    bool onDisk() const;
    Line* lineFor(const WXNString& key, bool make);
    std::string segmentPath(const Line& line, uint64_t seq, const char* suffix) const;
    void scanLine(const std::string& folder, const WXNString& key);
    bool scanSegment(Line& line, Segment& segment, bool intake, bool& cut);
    void encode(std::string& out, const std::vector<Delivery>& deliveries,
                std::map<std::string, uint32_t>& table) const;
    bool makeRoom(const WXNString& key, uint64_t need);
    void dropSegment(Line& line, size_t index);
    void closeTail(Line& line);
    void resetReader(Line& line);
    Got openReader(Line& line);
    const Segment* readerSegment(const Line& line) const;
    Got fill(Line& line, size_t needed);
    // The reader at the next whole frame of its segment (its length given),
    // past any damage; SHORT at the segment's end.
    Got nextFrame(Line& line, uint32_t& length);
    // Past damage: the read position at the next whole frame of the
    // reader's segment, or at its end.
    Got resync(Line& line);
    void readObject(Reader& reader, const char* payload, uint32_t length);
    void savePosition(Line& line);
    void dropLineIfEmpty(const WXNString& key);
    // The intake's segments done whole whose turns the committed turn on
    // disk covers.
    void dropDoneIntake();
    void note(const std::string& text, WexaTraceLog::Severity severity);
    void error(const std::string& text, const std::string& path, int err);
    // Whether the entry is there and of the kind the store keeps there (a
    // directory, else a regular file). One of another kind is refused with
    // a line naming it; a symbolic link, which the store never makes, is
    // removed.
    bool isEntry(const std::string& path, bool directory);

    const std::string _directory;
    const uint64_t _maxBytes;
    const uint64_t _segmentBytes;
    const Log _log;
    mutable std::mutex _lock;
    bool _opened = false;
    bool _usable = false;
    uint64_t _bytes = 0;
    uint64_t _nextFolder = 1;
    uint64_t _committed = 0;
    uint64_t _lastTurn = 0;
    int _commitFd = -1;
    uint64_t _commitSynced = 0;
    // Full segments written since the last sync, closed by it.
    std::vector<int> _closing;
    size_t _memoryBound = 0;
    std::map<WXNString, Line> _lines;
    // Written since the last sync: descriptors, and folders given a file.
    std::set<int> _dirtyFds;
    std::set<std::string> _dirtyFolders;
};

}  // namespace qumo

#endif
