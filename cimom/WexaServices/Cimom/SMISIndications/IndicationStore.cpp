#include "IndicationStore.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DeliveryCodec.h"
#include "FileSyncUtil.h"

namespace qumo {

namespace {

const char MAGIC[] = "QUMOIND1";
const size_t MAGIC_SIZE = sizeof(MAGIC) - 1;
const size_t FRAME_HEAD = 8;
// The first segment of a line; later ones count up from here.
const uint64_t FIRST_SEQ = uint64_t(1) << 40;
// An instance its deliveries refer to, with its index; an older store
// numbered them in their order ('T'). A delivery with its turn; an older
// store wrote none ('D').
const char OBJECT_RECORD = 'O';
const char OLD_OBJECT_RECORD = 'T';
const char DELIVERY_RECORD = 'E';
const char OLD_DELIVERY_RECORD = 'D';
// What a segment's deliveries refer to when they have no destination (the
// intake).
const uint32_t NO_OBJECT = 0xffffffffu;
const char INTAKE_FOLDER[] = "intake";
const char COMMITTED_FILE[] = "committed";
const uint64_t SMALLEST_SEGMENT = 64u << 10;

uint32_t readU32(const char* p)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

uint64_t readU64(const char* p)
{
    return static_cast<uint64_t>(readU32(p)) | static_cast<uint64_t>(readU32(p + 4)) << 32;
}

void frame(std::string& out, const std::string& payload)
{
    DeliveryCodec::putU32(out, static_cast<uint32_t>(payload.size()));
    DeliveryCodec::putU32(out, IndicationStore::checksum(payload.data(), payload.size()));
    out += payload;
}

bool isDelivery(char kind)
{
    return kind == DELIVERY_RECORD || kind == OLD_DELIVERY_RECORD;
}

// The turn of a delivery record's payload; 0 for one of an older store.
uint64_t turnOf(const char* payload, uint32_t length)
{
    return payload[0] == DELIVERY_RECORD && length >= 9 ? readU64(payload + 1) : 0;
}

// A whole frame at data[at, size): its length fits and its checksum holds.
bool frameHolds(const std::string& data, size_t at, size_t size)
{
    if (size < at || size - at < FRAME_HEAD)
        return false;
    const uint32_t length = readU32(data.data() + at);
    return length != 0 && size - at - FRAME_HEAD >= length &&
           IndicationStore::checksum(data.data() + at + FRAME_HEAD, length) == readU32(data.data() + at + 4);
}

// The budget of one read of a segment for looking past damage.
uint64_t resyncBudget()
{
    return IndicationStore::RESYNC_BYTES;
}

std::string textOf(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

// Every file of the store is opened so: never through a link, never
// waiting on what is no file.
int openFile(const std::string& path, int flags, mode_t mode = 0600)
{
    return ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
}

// A file the store reads: a regular file (EINVAL for any other kind).
bool readWhole(const std::string& path, std::string& out)
{
    const int fd = openFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return false;
    }
    out.clear();
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            errno = err;
            return false;
        }
        if (n == 0)
            break;
        out.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

bool writeBytes(int fd, const std::string& bytes)
{
    return FileSyncUtil::writeAll(fd, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

bool writeFileWhole(const std::string& path, const std::string& text)
{
    const std::string part = path + ".part";
    const int fd = openFile(part, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0)
        return false;
    if (!writeBytes(fd, text) || ::fdatasync(fd) != 0) {
        ::close(fd);
        ::unlink(part.c_str());
        return false;
    }
    if (::close(fd) != 0 || ::rename(part.c_str(), path.c_str()) != 0) {
        ::unlink(part.c_str());
        return false;
    }
    return true;
}

// A count as the progress and committed files hold it: decimal digits and a
// line end.
bool countOf(const std::string& text, uint64_t& n)
{
    n = 0;
    if (text.size() < 2 || text.size() > 21 || text.back() != '\n')
        return false;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9' || n > (UINT64_MAX - static_cast<uint64_t>(c - '0')) / 10)
            return false;
        n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

// Written in place over the one before: twenty digits and a line end.
std::string countText(uint64_t n)
{
    char text[32];
    std::snprintf(text, sizeof text, "%020llu\n", static_cast<unsigned long long>(n));
    return text;
}

bool writeCount(int fd, uint64_t n)
{
    const std::string text = countText(n);
    for (;;) {
        const ssize_t w = ::pwrite(fd, text.data(), text.size(), 0);
        if (w < 0 && errno == EINTR)
            continue;
        return w == static_cast<ssize_t>(text.size());
    }
}

// The sequence number of a segment's or progress file's name, or 0.
uint64_t seqOf(const std::string& name, const char* suffix)
{
    if (name.size() != 16 + 4 || name.compare(16, 4, suffix) != 0)
        return 0;
    uint64_t seq = 0;
    for (size_t i = 0; i < 16; ++i) {
        const char c = name[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return 0;
        seq = seq * 16 + static_cast<uint64_t>(digit);
    }
    return seq;
}

// What an entry of the store is, not following a link.
enum Kind { MISSING, REGULAR, DIRECTORY, LINK, OTHER };

Kind kindOf(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return MISSING;
    if (S_ISREG(st.st_mode))
        return REGULAR;
    if (S_ISDIR(st.st_mode))
        return DIRECTORY;
    return S_ISLNK(st.st_mode) ? LINK : OTHER;
}

std::vector<std::string> entriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A line's folder goes, with its key, once nothing else is in it: a
// segment that could not be read stays with the key that names its
// destination, for a later start. The intake's folder stays.
void removeLineFolder(const std::string& folder)
{
    for (const std::string& name : entriesOf(folder))
        if (name != "key")
            return;
    ::unlink((folder + "/key").c_str());
    ::rmdir(folder.c_str());
}

void syncFolder(const std::string& folder)
{
    const int fd = openFile(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// A delivery record: its turn, the indices of its destination and
// subscription in the segment's objects, the originating namespace, the
// property list and the indication.
void putDelivery(std::string& out, uint32_t destination, uint32_t subscription,
                 const DeliveryInfo& info)
{
    DeliveryCodec::putU8(out, static_cast<uint8_t>(DELIVERY_RECORD));
    DeliveryCodec::putU64(out, info.getTurn());
    DeliveryCodec::putU32(out, destination);
    DeliveryCodec::putU32(out, subscription);
    DeliveryCodec::putText(out, info.getOriginatingNamespace());
    const DeliveryInfo::PropertyList list = info.getPropertyList();
    DeliveryCodec::putU8(out, list.IsNull() ? 0 : 1);
    if (!list.IsNull()) {
        DeliveryCodec::putU32(out, static_cast<uint32_t>(list->entries()));
        for (uint64_t i = 0; i < list->entries(); ++i)
            DeliveryCodec::putText(out, list->at(i));
    }
    DeliveryCodec::putObject(out, info.getIndication());
}

}  // namespace

const uint64_t IndicationStore::SEGMENT_BYTES;
const uint64_t IndicationStore::RESYNC_BYTES;
const WXNString IndicationStore::INTAKE("\x01intake");

size_t IndicationStore::nextWholeFrame(const std::string& data, size_t from, size_t end, uint64_t& budget)
{
    end = std::min(end, data.size());
    for (size_t at = from; at < end && end - at >= FRAME_HEAD; ++at) {
        const uint32_t length = readU32(data.data() + at);
        if (length == 0 || end - at - FRAME_HEAD < length)
            continue;
        // Past damage only a record of a kind the store writes is looked
        // for: most of the bytes of a record that could be read as the
        // length of a frame start none.
        const char kind = data[at + FRAME_HEAD];
        if (kind != OBJECT_RECORD && kind != OLD_OBJECT_RECORD && !isDelivery(kind))
            continue;
        if (length > budget) {
            budget = 0;
            return end;
        }
        budget -= length;
        if (checksum(data.data() + at + FRAME_HEAD, length) == readU32(data.data() + at + 4))
            return at;
    }
    return end;
}

uint32_t IndicationStore::checksum(const char* data, size_t size)
{
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 16777619u;
    }
    return h;
}

IndicationStore::IndicationStore(const std::string& directory, uint64_t maxBytes, Log log)
    : _directory(directory),
      _maxBytes(maxBytes),
      _segmentBytes(std::max(SMALLEST_SEGMENT, std::min<uint64_t>(SEGMENT_BYTES, maxBytes / 64))),
      _log(log)
{
}

IndicationStore::~IndicationStore()
{
    for (auto& entry : _lines) {
        closeTail(entry.second);
        if (entry.second.posFd >= 0)
            ::close(entry.second.posFd);
    }
    for (int fd : _closing)
        ::close(fd);
    if (_commitFd >= 0)
        ::close(_commitFd);
}

void IndicationStore::note(const std::string& text, WexaTraceLog::Severity severity)
{
    if (_log)
        _log(WXNString(text.c_str()), severity);
}

void IndicationStore::error(const std::string& text, const std::string& path, int err)
{
    note(text + " " + path + ": " + std::strerror(err), WexaTraceLog::WEXA_ERROR);
}

bool IndicationStore::isEntry(const std::string& path, bool directory)
{
    const Kind kind = kindOf(path);
    if (kind == MISSING)
        return false;
    if (kind == (directory ? DIRECTORY : REGULAR))
        return true;
    if (kind == LINK && ::unlink(path.c_str()) == 0) {
        note("Indication store: " + path + " is a symbolic link, which the store never makes: removed, not followed",
             WexaTraceLog::WEXA_ERROR);
        return false;
    }
    note("Indication store: " + path + " is not a " + (directory ? "directory" : "regular file") +
             ": refused, left as it is",
         WexaTraceLog::WEXA_ERROR);
    return false;
}

bool IndicationStore::onDisk() const
{
    return _opened && _usable;
}

std::vector<std::pair<WXNString, uint64_t> > IndicationStore::open()
{
    std::vector<std::pair<WXNString, uint64_t> > restored;
    std::lock_guard<std::mutex> guard(_lock);
    if (_opened)
        return restored;
    _opened = true;
    if (_directory.empty() || _maxBytes == 0)
        return restored;
    // The parents first: the store may be the first to use the work area.
    for (size_t slash = _directory.find('/', 1); ; slash = _directory.find('/', slash + 1)) {
        const std::string part = _directory.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error("Indication store: cannot make the directory", part, errno);
            return restored;
        }
        if (slash == std::string::npos)
            break;
    }
    struct stat st;
    if (::stat(_directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error("Indication store: not a directory:", _directory, ENOTDIR);
        return restored;
    }
    ::chmod(_directory.c_str(), 0700);
    const std::string committedPath = _directory + "/" + COMMITTED_FILE;
    if (kindOf(committedPath) != MISSING && !isEntry(committedPath, false))
        return restored;
    std::string committed;
    bool committedRead = false;
    if (readWhole(committedPath, committed)) {
        // Made and not yet written to: nothing was committed.
        committedRead = committed.empty() || countOf(committed, _committed);
        if (!committedRead)
            note("Indication store: " + committedPath +
                     " is damaged; the deliveries in the lines are kept as they are",
                 WexaTraceLog::WEXA_ERROR);
    } else {
        committedRead = errno == ENOENT;
    }
    _commitFd = openFile(committedPath, O_WRONLY | O_CREAT);
    if (_commitFd < 0) {
        error("Indication store: cannot write", committedPath, errno);
        return restored;
    }
    const std::string intake = _directory + "/" + INTAKE_FOLDER;
    if (::mkdir(intake.c_str(), 0700) != 0 && errno != EEXIST) {
        error("Indication store: cannot make", intake, errno);
        return restored;
    }
    if (!isEntry(intake, true))
        return restored;
    _usable = true;
    // Without a committed turn that reads, none is cut from the lines.
    if (!committedRead)
        _committed = UINT64_MAX;
    for (const std::string& name : entriesOf(_directory)) {
        if (name.compare(0, 5, "line-") != 0)
            continue;
        const uint64_t n = std::strtoull(name.c_str() + 5, nullptr, 10);
        _nextFolder = std::max(_nextFolder, n + 1);
        std::string key;
        const std::string folder = _directory + "/" + name;
        if (!isEntry(folder, true))
            continue;
        const std::string keyPath = folder + "/key";
        if (kindOf(keyPath) != REGULAR && kindOf(keyPath) != MISSING && !isEntry(keyPath, false))
            continue;
        if (!readWhole(keyPath, key) || key.empty()) {
            note("Indication store: " + folder + " names no destination; left as it is",
                 WexaTraceLog::WEXA_WARNING);
            continue;
        }
        scanLine(folder, WXNString(key.data(), key.size()));
    }
    if (!committedRead)
        _committed = _lastTurn;
    _commitSynced = committedRead ? _committed : 0;
    // The intake last: what of it is committed is done.
    scanLine(intake, INTAKE);
    for (const auto& entry : _lines)
        if (!(entry.first == INTAKE))
            restored.push_back(std::make_pair(entry.first, entry.second.waiting));
    return restored;
}

uint64_t IndicationStore::committed() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _committed;
}

uint64_t IndicationStore::lastTurn() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return std::max(_lastTurn, _committed);
}

bool IndicationStore::usable() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return onDisk();
}

void IndicationStore::setMemoryBound(size_t deliveries)
{
    std::lock_guard<std::mutex> guard(_lock);
    _memoryBound = deliveries;
}

void IndicationStore::scanLine(const std::string& folder, const WXNString& key)
{
    if (_lines.count(key) != 0) {
        note("Indication store: " + folder + " names a destination kept elsewhere; left as it is",
             WexaTraceLog::WEXA_WARNING);
        return;
    }
    const bool intake = key == INTAKE;
    Line line;
    line.folder = folder;
    const std::vector<std::string> names = entriesOf(folder);
    const std::set<std::string> present(names.begin(), names.end());
    bool cut = false;
    for (const std::string& name : names) {
        // What a write cut short left: its file was never renamed into place.
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0) {
            ::unlink((folder + "/" + name).c_str());
            continue;
        }
        // The progress of a segment that is gone would be taken for that of
        // a later one of its number.
        if (seqOf(name, ".pos") != 0) {
            if (!isEntry(folder + "/" + name, false))
                continue;
            if (present.count(name.substr(0, 16) + ".seg") == 0)
                ::unlink((folder + "/" + name).c_str());
            continue;
        }
        Segment segment;
        segment.seq = seqOf(name, ".seg");
        if (segment.seq == 0 || !isEntry(folder + "/" + name, false))
            continue;
        // Past a turn the crash left uncommitted nothing of the line stays.
        if (cut) {
            ::unlink((folder + "/" + name).c_str());
            ::unlink(segmentPath(line, segment.seq, ".pos").c_str());
            continue;
        }
        if (!scanSegment(line, segment, intake, cut))
            continue;
        line.waiting += segment.deliveries - segment.acked;
        line.bytes += segment.size;
        _bytes += segment.size;
        line.segments.push_back(segment);
    }
    line.unread = line.waiting;
    if (line.segments.empty() && !intake) {
        removeLineFolder(folder);
        return;
    }
    _lines[key] = line;
}

// Counts a segment's deliveries and reads how many were done. A damaged
// stretch is skipped to the next whole record; a segment that ends in one
// is cut there, and so is a line at a turn past the committed one. One
// done whole goes.
bool IndicationStore::scanSegment(Line& line, Segment& segment, bool intake, bool& cut)
{
    const std::string path = segmentPath(line, segment.seq, ".seg");
    std::string data;
    if (!readWhole(path, data)) {
        error("Indication store: cannot read", path, errno);
        return false;
    }
    size_t at = MAGIC_SIZE;
    size_t unknown = 0;
    uint64_t committedHere = 0;
    size_t end = data.size();
    bool damaged = false;
    uint64_t budget = resyncBudget();
    if (data.size() < MAGIC_SIZE || data.compare(0, MAGIC_SIZE, MAGIC) != 0) {
        note("Indication store: " + path + " is damaged: it is no segment; nothing of it is delivered",
             WexaTraceLog::WEXA_ERROR);
        at = 0;
        end = 0;
    }
    while (at < end) {
        if (!frameHolds(data, at, end)) {
            const size_t next = nextWholeFrame(data, at + 1, end, budget);
            damaged = true;
            note("Indication store: " + path + " is damaged at byte " + std::to_string(at) + ": " +
                     std::to_string(next - at) + " bytes are skipped" +
                     (next < end ? ", what follows them is read" : ""),
                 WexaTraceLog::WEXA_ERROR);
            if (next >= end) {
                end = at;
                break;
            }
            at = next;
            continue;
        }
        const uint32_t length = readU32(data.data() + at);
        const char* payload = data.data() + at + FRAME_HEAD;
        const char kind = payload[0];
        if (isDelivery(kind)) {
            const uint64_t turn = turnOf(payload, length);
            if (!intake && turn > _committed) {
                // Its indication waits in the intake, to be matched again.
                end = at;
                cut = true;
                break;
            }
            _lastTurn = std::max(_lastTurn, turn);
            segment.lastTurn = std::max(segment.lastTurn, turn);
            if (intake && turn != 0 && turn <= _committed && committedHere == segment.deliveries)
                ++committedHere;
            ++segment.deliveries;
        } else if (kind != OBJECT_RECORD && kind != OLD_OBJECT_RECORD) {
            ++unknown;
        }
        at += FRAME_HEAD + length;
    }
    if (end < data.size() && end >= MAGIC_SIZE) {
        const int fd = openFile(path, O_WRONLY);
        if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(end)) != 0)
            error("Indication store: cannot cut", path, errno);
        if (fd >= 0)
            ::close(fd);
    }
    if (end < MAGIC_SIZE)
        end = data.size();
    if (unknown > 0)
        note("Indication store: " + path + " holds " + std::to_string(unknown) +
                 (unknown == 1 ? " record" : " records") + " of no kind it knows; skipped",
             WexaTraceLog::WEXA_WARNING);
    segment.size = end;
    // Any other text than a count the segment can hold is damage: the
    // segment is delivered again from its first rather than lost.
    std::string position;
    const std::string positionPath = segmentPath(line, segment.seq, ".pos");
    if (readWhole(positionPath, position)) {
        uint64_t acked = 0;
        if (!countOf(position, acked) || (acked > segment.deliveries && !damaged && !cut)) {
            note("Indication store: " + positionPath + " is damaged; the " +
                     std::to_string(segment.deliveries) +
                     " deliveries of its segment are delivered from the first",
                 WexaTraceLog::WEXA_ERROR);
            acked = 0;
        }
        segment.acked = std::min<uint64_t>(acked, segment.deliveries);
    }
    segment.acked = std::max(segment.acked, committedHere);
    if (segment.acked == segment.deliveries) {
        ::unlink(path.c_str());
        ::unlink(positionPath.c_str());
        return false;
    }
    return true;
}

std::string IndicationStore::segmentPath(const Line& line, uint64_t seq, const char* suffix) const
{
    char name[32];
    std::snprintf(name, sizeof name, "/%016llx", static_cast<unsigned long long>(seq));
    return line.folder + name + suffix;
}

IndicationStore::Line* IndicationStore::lineFor(const WXNString& key, bool make)
{
    auto found = _lines.find(key);
    if (found != _lines.end())
        return &found->second;
    if (!make)
        return nullptr;
    if (!onDisk()) {
        Line& line = _lines[key];
        return &line;
    }
    const bool intake = key == INTAKE;
    const std::string folder =
        intake ? _directory + "/" + INTAKE_FOLDER : _directory + "/line-" + std::to_string(_nextFolder++);
    if (!intake) {
        if (::mkdir(folder.c_str(), 0700) != 0) {
            error("Indication store: cannot make", folder, errno);
            return nullptr;
        }
        if (!writeFileWhole(folder + "/key", textOf(key))) {
            error("Indication store: cannot write", folder + "/key", errno);
            ::rmdir(folder.c_str());
            return nullptr;
        }
        _dirtyFolders.insert(_directory);
    }
    Line& line = _lines[key];
    line.folder = folder;
    return &line;
}

void IndicationStore::encode(std::string& out, const std::vector<Delivery>& deliveries,
                             std::map<std::string, uint32_t>& table) const
{
    std::string payload;
    // The objects of one pass are one: their bytes are made once.
    std::map<const IWexaObject*, uint32_t> seen;
    const auto indexOf = [&](const WXNSmrPtr<IWexaObject>& object) {
        if (object.IsNull())
            return NO_OBJECT;
        const auto known = seen.find(object.Get());
        if (known != seen.end())
            return known->second;
        std::string bytes;
        DeliveryCodec::putObject(bytes, object);
        auto found = table.find(bytes);
        uint32_t index = 0;
        if (found != table.end()) {
            index = found->second;
        } else {
            index = static_cast<uint32_t>(table.size());
            payload.assign(1, OBJECT_RECORD);
            DeliveryCodec::putU32(payload, index);
            payload += bytes;
            frame(out, payload);
            table.emplace(std::move(bytes), index);
        }
        seen.emplace(object.Get(), index);
        return index;
    };
    for (const Delivery& d : deliveries) {
        const uint32_t destination = indexOf(d->getDestination());
        const uint32_t subscription = indexOf(d->getSubscription());
        payload.clear();
        putDelivery(payload, destination, subscription, *d);
        frame(out, payload);
    }
}

void IndicationStore::closeTail(Line& line)
{
    if (line.tailFd >= 0) {
        if (_dirtyFds.erase(line.tailFd) != 0)
            _closing.push_back(line.tailFd);
        else
            ::close(line.tailFd);
    }
    line.tailFd = -1;
    line.tailSeq = 0;
    line.tailObjects.clear();
}

void IndicationStore::resetReader(Line& line)
{
    line.reader = Reader();
}

void IndicationStore::dropSegment(Line& line, size_t index)
{
    const Segment segment = line.segments[index];
    if (line.tailFd >= 0 && line.tailSeq == segment.seq)
        closeTail(line);
    if (line.reader.seq == segment.seq)
        resetReader(line);
    if (line.posFd >= 0 && line.posSeq == segment.seq) {
        ::close(line.posFd);
        line.posFd = -1;
        line.posSeq = 0;
    }
    // The segment before its progress: a progress file alone is removed at
    // the next start, a segment alone would be delivered again.
    ::unlink(segmentPath(line, segment.seq, ".seg").c_str());
    ::unlink(segmentPath(line, segment.seq, ".pos").c_str());
    _bytes -= std::min(_bytes, segment.size);
    line.bytes -= std::min(line.bytes, segment.size);
    line.waiting -= std::min(line.waiting, segment.deliveries - segment.acked);
    line.segments.erase(line.segments.begin() + static_cast<std::ptrdiff_t>(index));
}

// Room for need more bytes of the line. The intake may take an eighth of
// the bound, and only room there is: what is kept stays kept. The lines
// share the rest, each an equal part, whatever the intake holds of its own
// eighth. A line within its part always gets room: room no other line
// claims, else the newest segments of the lines past theirs (failing ones
// first, then those most past it), never a segment read or being read. A
// line may go past its part only into room that no other line claims, and
// not once it has given up room, until it is emptied. One that gave up
// room claims the rest of its part until it holds it again or its
// listener takes a delivery: a segment given up frees more than was asked
// for, and were that taken past another's part, the two would take turns
// giving up their newest.
bool IndicationStore::makeRoom(const WXNString& key, uint64_t need)
{
    const uint64_t forIntake = _maxBytes / 8;
    const auto intake = _lines.find(INTAKE);
    const uint64_t inIntake = intake == _lines.end() ? 0 : intake->second.bytes;
    if (key == INTAKE)
        return inIntake + need <= forIntake && _bytes + need <= _maxBytes;
    size_t lines = 0;
    for (const auto& entry : _lines)
        if (!(entry.first == INTAKE))
            ++lines;
    if (_lines.count(key) == 0)
        ++lines;
    const uint64_t forLines = _maxBytes - forIntake;
    const uint64_t share = forLines / lines;
    const auto own = _lines.find(key);
    const uint64_t ownBytes = own == _lines.end() ? 0 : own->second.bytes;
    const bool within = ownBytes + need <= share;
    if (!within && own != _lines.end())
        own->second.claiming = false;
    // What the lines hold, apart from the intake's eighth, and what the
    // other lines claim of their parts.
    const auto taken = [&] {
        uint64_t sum = _bytes - std::min(_bytes, inIntake);
        for (const auto& entry : _lines)
            if (!(entry.first == INTAKE) && !(entry.first == key) && entry.second.claiming &&
                entry.second.bytes < share)
                sum += share - entry.second.bytes;
        return sum;
    };
    if (taken() + need <= forLines && (within || own == _lines.end() || !own->second.gaveUp))
        return true;
    // A line past its share gives up its own.
    if (!within)
        return false;
    while (taken() + need > forLines) {
        Line* giver = nullptr;
        WXNString giverKey;
        for (auto& entry : _lines) {
            Line& l = entry.second;
            if (entry.first == key || entry.first == INTAKE || l.bytes <= share || l.segments.size() < 2)
                continue;
            // Neither the head nor a segment read from.
            const Segment& newest = l.segments.back();
            if (l.handed.size() > l.waiting - (newest.deliveries - newest.acked))
                continue;
            if (giver == nullptr || (l.failing && !giver->failing) ||
                (l.failing == giver->failing && l.bytes - share > giver->bytes - share)) {
                giver = &l;
                giverKey = entry.first;
            }
        }
        if (giver == nullptr)
            return false;
        const Segment newest = giver->segments.back();
        const uint64_t lost = newest.deliveries - newest.acked;
        dropSegment(*giver, giver->segments.size() - 1);
        giver->unread -= std::min(giver->unread, lost);
        giver->gaveUp = true;
        giver->claiming = true;
        note("Indication store full: " + std::to_string(lost) + " deliveries to " + textOf(giverKey) +
                 " are given up, the newest of a line past its share of " + std::to_string(share) +
                 " bytes, to keep those of another",
             WexaTraceLog::WEXA_ERROR);
    }
    return true;
}

bool IndicationStore::fitsEmptyIntake(const std::vector<Delivery>& deliveries) const
{
    if (!onDisk())
        return true;
    std::map<std::string, uint32_t> table;
    std::string bytes(MAGIC, MAGIC_SIZE);
    encode(bytes, deliveries, table);
    return bytes.size() <= _maxBytes / 8;
}

bool IndicationStore::append(const WXNString& key, const std::vector<Delivery>& deliveries)
{
    std::lock_guard<std::mutex> guard(_lock);
    if (!_opened)
        return false;
    if (deliveries.empty())
        return true;
    if (!onDisk()) {
        Line* line = lineFor(key, true);
        if (_memoryBound == 0 || line->memory.size() - line->memoryRead + deliveries.size() > _memoryBound) {
            dropLineIfEmpty(key);
            return false;
        }
        line->memory.insert(line->memory.end(), deliveries.begin(), deliveries.end());
        line->waiting += deliveries.size();
        line->unread += deliveries.size();
        return true;
    }
    const bool known = _lines.count(key) != 0;
    Line* line = lineFor(key, true);
    if (line == nullptr)
        return false;
    // A new segment when the tail is full or was not written by this run
    // (it may have been cut at a damaged record).
    const bool fresh = line->tailFd < 0 || line->segments.empty() ||
                       line->segments.back().seq != line->tailSeq ||
                       line->segments.back().size >= _segmentBytes;
    std::map<std::string, uint32_t> table;
    if (!fresh)
        table = line->tailObjects;
    std::string bytes;
    if (fresh)
        bytes.assign(MAGIC, MAGIC_SIZE);
    encode(bytes, deliveries, table);
    if (!makeRoom(key, bytes.size())) {
        if (!known)
            dropLineIfEmpty(key);
        return false;
    }
    uint64_t seq = line->tailSeq;
    if (fresh)
        seq = line->segments.empty() ? FIRST_SEQ : line->segments.back().seq + 1;
    const std::string path = segmentPath(*line, seq, ".seg");
    if (fresh)
        ::unlink(segmentPath(*line, seq, ".pos").c_str());
    int fd = fresh ? openFile(path, O_WRONLY | O_CREAT | O_EXCL | O_APPEND) : line->tailFd;
    if (fd < 0) {
        error("Indication store: cannot make", path, errno);
        if (!known)
            dropLineIfEmpty(key);
        return false;
    }
    const uint64_t before = fresh ? 0 : line->segments.back().size;
    if (!writeBytes(fd, bytes)) {
        error("Indication store: cannot write", path, errno);
        if (fresh) {
            ::close(fd);
            ::unlink(path.c_str());
        } else if (::ftruncate(fd, static_cast<off_t>(before)) != 0) {
            // What was written in part cannot be taken back: the segment is
            // closed, and read up to its last whole record.
            error("Indication store: cannot cut back", path, errno);
            closeTail(*line);
        }
        if (!known)
            dropLineIfEmpty(key);
        return false;
    }
    if (fresh) {
        closeTail(*line);
        line->tailFd = fd;
        line->tailSeq = seq;
        Segment segment;
        segment.seq = seq;
        line->segments.push_back(segment);
        _dirtyFolders.insert(line->folder);
    }
    _dirtyFds.insert(fd);
    _bytes += bytes.size();
    line->bytes += bytes.size();
    line->waiting += deliveries.size();
    line->unread += deliveries.size();
    line->tailObjects.swap(table);
    line->segments.back().size += bytes.size();
    line->segments.back().deliveries += deliveries.size();
    for (const Delivery& d : deliveries)
        line->segments.back().lastTurn = std::max(line->segments.back().lastTurn, d->getTurn());
    return true;
}

void IndicationStore::sync()
{
    std::vector<int> fds;
    std::vector<std::string> folders;
    int commit = -1;
    uint64_t turn = 0;
    {
        std::lock_guard<std::mutex> guard(_lock);
        for (int fd : _dirtyFds) {
            const int copy = ::dup(fd);
            if (copy >= 0)
                fds.push_back(copy);
        }
        _dirtyFds.clear();
        // Closed by the sync: a full segment is not synced under the lock.
        fds.insert(fds.end(), _closing.begin(), _closing.end());
        _closing.clear();
        folders.assign(_dirtyFolders.begin(), _dirtyFolders.end());
        _dirtyFolders.clear();
        if (_commitFd >= 0 && _committed > _commitSynced && _committed != UINT64_MAX) {
            commit = ::dup(_commitFd);
            turn = _committed;
        }
    }
    for (int fd : fds) {
        ::fdatasync(fd);
        ::close(fd);
    }
    for (const std::string& folder : folders)
        syncFolder(folder);
    if (commit < 0)
        return;
    const bool synced = ::fdatasync(commit) == 0;
    ::close(commit);
    if (!synced)
        return;
    // The intake's segments done whole go once the turn that covers them
    // is on disk.
    std::lock_guard<std::mutex> guard(_lock);
    _commitSynced = std::max(_commitSynced, turn);
    dropDoneIntake();
}

void IndicationStore::dropDoneIntake()
{
    auto intake = _lines.find(INTAKE);
    if (intake == _lines.end())
        return;
    Line& line = intake->second;
    while (!line.segments.empty() && line.segments.front().acked == line.segments.front().deliveries &&
           line.segments.front().lastTurn <= _commitSynced)
        dropSegment(line, 0);
}

IndicationStore::Got IndicationStore::openReader(Line& line)
{
    resetReader(line);
    Reader& r = line.reader;
    // The first segment with deliveries not read: past the head's done
    // ones, and past what was read and not done.
    uint64_t skip = line.handed.size();
    size_t index = 0;
    for (; index < line.segments.size(); ++index) {
        const Segment& s = line.segments[index];
        const uint64_t left = s.deliveries - s.acked;
        if (skip < left)
            break;
        skip -= left;
    }
    if (index == line.segments.size())
        return SHORT;
    const Segment& segment = line.segments[index];
    skip += segment.acked;
    r.seq = segment.seq;
    r.at = 0;
    r.bufferStart = 0;
    const Got got = fill(line, MAGIC_SIZE);
    if (got == NOT_READ) {
        resetReader(line);
        return NOT_READ;
    }
    if (got == SHORT || r.buffer.compare(0, MAGIC_SIZE, MAGIC) != 0) {
        // No segment: none of its deliveries (none were counted) is met.
        r.at = r.buffer.size();
        return READ;
    }
    r.at = MAGIC_SIZE;
    // Past what was done before, keeping the objects its records refer to.
    while (r.passed < skip) {
        uint32_t length = 0;
        const Got g = nextFrame(line, length);
        if (g != READ)
            return g == SHORT ? READ : g;
        const char* payload = r.buffer.data() + r.at + FRAME_HEAD;
        if (payload[0] == OBJECT_RECORD || payload[0] == OLD_OBJECT_RECORD)
            readObject(r, payload, length);
        else if (isDelivery(payload[0]))
            ++r.passed;
        r.at += FRAME_HEAD + length;
    }
    return READ;
}

const IndicationStore::Segment* IndicationStore::readerSegment(const Line& line) const
{
    for (const Segment& s : line.segments)
        if (s.seq == line.reader.seq)
            return &s;
    return nullptr;
}

IndicationStore::Got IndicationStore::nextFrame(Line& line, uint32_t& length)
{
    Reader& r = line.reader;
    for (;;) {
        const Segment* segment = readerSegment(line);
        if (segment == nullptr)
            return SHORT;
        const uint64_t position = r.bufferStart + r.at;
        if (position >= segment->size)
            return SHORT;
        Got got = fill(line, FRAME_HEAD);
        if (got == NOT_READ)
            return got;
        if (got == READ) {
            length = readU32(r.buffer.data() + r.at);
            if (length != 0 && segment->size - position - FRAME_HEAD >= length) {
                got = fill(line, FRAME_HEAD + length);
                if (got == NOT_READ)
                    return got;
                if (got == READ && checksum(r.buffer.data() + r.at + FRAME_HEAD, length) ==
                                       readU32(r.buffer.data() + r.at + 4))
                    return READ;
            }
        }
        // Damaged here: on from the next whole frame.
        got = resync(line);
        if (got != READ)
            return got;
    }
}

// An object record's instance, kept for the deliveries after it to refer
// to; one that does not read whole is kept as unread.
void IndicationStore::readObject(Reader& reader, const char* payload, uint32_t length)
{
    uint32_t index = 0;
    const char* bytes = payload + 1;
    uint32_t size = length - 1;
    if (payload[0] == OBJECT_RECORD) {
        if (length < 5)
            return;
        index = readU32(payload + 1);
        bytes += 4;
        size -= 4;
    } else {
        index = reader.implicitNext++;
    }
    DeliveryCodec::Reader in(bytes, size);
    WXNSmrPtr<IWexaObject> object;
    const bool read = in.object(object) && in.atEnd();
    reader.objects[index] = read ? object : WXNSmrPtr<IWexaObject>();
    if (read)
        reader.unreadObjects.erase(index);
    else
        reader.unreadObjects.insert(index);
}

// Makes at least needed bytes past the read position buffered, reading
// what was appended since; SHORT when the segment holds fewer.
IndicationStore::Got IndicationStore::fill(Line& line, size_t needed)
{
    Reader& r = line.reader;
    if (r.buffer.size() - r.at >= needed)
        return READ;
    auto segment = std::find_if(line.segments.begin(), line.segments.end(),
                                [&](const Segment& s) { return s.seq == r.seq; });
    if (segment == line.segments.end())
        return SHORT;
    const uint64_t end = r.bufferStart + r.buffer.size();
    if (segment->size <= end)
        return SHORT;
    if (r.at > (256u << 10)) {
        r.buffer.erase(0, r.at);
        r.bufferStart += r.at;
        r.at = 0;
    }
    const std::string path = segmentPath(line, segment->seq, ".seg");
    const int fd = openFile(path, O_RDONLY);
    if (fd < 0) {
        error("Indication store: cannot read", path, errno);
        return NOT_READ;
    }
    const size_t more = static_cast<size_t>(segment->size - (r.bufferStart + r.buffer.size()));
    const size_t had = r.buffer.size();
    r.buffer.resize(had + more);
    size_t got = 0;
    int failed = 0;
    while (got < more) {
        const ssize_t n = ::pread(fd, &r.buffer[had + got], more - got,
                                  static_cast<off_t>(r.bufferStart + had + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failed = errno;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    r.buffer.resize(had + got);
    if (failed != 0) {
        error("Indication store: cannot read", path, failed);
        return NOT_READ;
    }
    return r.buffer.size() - r.at >= needed ? READ : SHORT;
}

IndicationStore::Got IndicationStore::resync(Line& line)
{
    Reader& r = line.reader;
    const Segment* segment = readerSegment(line);
    if (segment == nullptr)
        return SHORT;
    // The whole rest of the segment, to look for the next frame in.
    const Got got = fill(line, static_cast<size_t>(segment->size - (r.bufferStart + r.at)));
    if (got == NOT_READ)
        return got;
    const size_t next = nextWholeFrame(r.buffer, r.at + 1, r.buffer.size(), r.budget);
    r.at = std::min(next, r.buffer.size());
    return r.at < r.buffer.size() ? READ : SHORT;
}

std::vector<IndicationStore::Delivery> IndicationStore::read(const WXNString& key, size_t count,
                                                             uint64_t maxBytes, size_t& unreadable)
{
    std::vector<Delivery> out;
    std::lock_guard<std::mutex> guard(_lock);
    Line* line = lineFor(key, false);
    if (line == nullptr)
        return out;
    if (!onDisk()) {
        while (out.size() < count && line->memoryRead < line->memory.size()) {
            out.push_back(line->memory[line->memoryRead++]);
            --line->unread;
            line->handed.push_back({true, 0});
        }
        return out;
    }
    // One that holds more than half of its bound reads on later, in parts
    // of about half of it rather than a record at a time.
    if (!line->handed.empty() && line->handedBytes > maxBytes / 2)
        return out;
    const bool intake = key == INTAKE;
    while (out.size() < count && line->unread > 0 && (line->handed.empty() || line->handedBytes < maxBytes)) {
        Reader& r = line->reader;
        if (r.seq == 0) {
            const Got opened = openReader(*line);
            if (opened == NOT_READ)
                break;
            if (opened == SHORT) {
                // What is counted is not there: nothing more to read.
                line->unread = 0;
                break;
            }
        }
        uint32_t length = 0;
        const Got got = nextFrame(*line, length);
        if (got == NOT_READ)
            break;
        if (got == SHORT) {
            // The segment is read to its end: its deliveries not met were
            // lost to damage; the tail may grow yet.
            const Segment* segment = readerSegment(*line);
            if (segment == nullptr) {
                resetReader(*line);
                continue;
            }
            if (line->tailFd >= 0 && segment->seq == line->tailSeq && r.passed >= segment->deliveries)
                break;
            for (uint64_t n = r.passed; n < segment->deliveries && line->unread > 0; ++n) {
                line->handed.push_back({false, 0});
                --line->unread;
                ++unreadable;
            }
            resetReader(*line);
            continue;
        }
        // A delivery of a turn not yet committed waits for its commit.
        if (!intake && r.buffer[r.at + FRAME_HEAD] == DELIVERY_RECORD &&
            turnOf(r.buffer.data() + r.at + FRAME_HEAD, length) > _committed)
            break;
        const char* payload = r.buffer.data() + r.at + FRAME_HEAD;
        r.at += FRAME_HEAD + length;
        if (payload[0] == OBJECT_RECORD || payload[0] == OLD_OBJECT_RECORD) {
            readObject(r, payload, length);
            continue;
        }
        // Of no kind known: skipped, as logged when the segment was found.
        if (!isDelivery(payload[0]))
            continue;
        ++r.passed;
        --line->unread;
        const bool withTurn = payload[0] == DELIVERY_RECORD;
        DeliveryCodec::Reader reader(payload + 1, length - 1);
        uint64_t turn = 0;
        uint32_t destination = 0;
        uint32_t subscription = 0;
        WXNString nameSpace;
        uint8_t hasList = 0;
        const auto objectAt = [&](uint32_t index, WXNSmrPtr<IWexaObject>& object) {
            if (index == NO_OBJECT)
                return intake;
            const auto found = r.objects.find(index);
            if (found == r.objects.end() || found->second.IsNull())
                return false;
            object = found->second;
            return true;
        };
        WXNSmrPtr<IWexaObject> destinationObject;
        WXNSmrPtr<IWexaObject> subscriptionObject;
        bool readable = (!withTurn || reader.u64(turn)) && reader.u32(destination) && reader.u32(subscription) &&
                        objectAt(destination, destinationObject) && objectAt(subscription, subscriptionObject) &&
                        reader.text(nameSpace) && reader.u8(hasList) && hasList <= 1;
        DeliveryInfo::PropertyList list;
        if (readable && hasList == 1) {
            uint32_t n = 0;
            readable = reader.u32(n) && n <= length;
            list = new WXNValSlist<WXNString>;
            for (uint32_t i = 0; readable && i < n; ++i) {
                WXNString name;
                readable = reader.text(name);
                list->append(name);
            }
        }
        WXNSmrPtr<IWexaObject> indication;
        readable = readable && reader.object(indication) && reader.atEnd() && !indication.IsNull();
        line->handed.push_back({readable, length});
        line->handedBytes += length;
        if (!readable) {
            ++unreadable;
            continue;
        }
        out.push_back(Delivery(
            new DeliveryInfo(nameSpace, indication, destinationObject, subscriptionObject, list, turn)));
    }
    return out;
}

void IndicationStore::savePosition(Line& line)
{
    if (line.segments.empty() || line.segments.front().acked == 0)
        return;
    const Segment& head = line.segments.front();
    const std::string path = segmentPath(line, head.seq, ".pos");
    if (line.posFd < 0 || line.posSeq != head.seq) {
        if (line.posFd >= 0)
            ::close(line.posFd);
        line.posFd = openFile(path, O_WRONLY | O_CREAT);
        line.posSeq = line.posFd < 0 ? 0 : head.seq;
        if (line.posFd < 0) {
            error("Indication store: cannot write", path, errno);
            return;
        }
    }
    if (!writeCount(line.posFd, head.acked))
        error("Indication store: cannot write", path, errno);
}

void IndicationStore::ack(const WXNString& key, uint64_t n)
{
    std::lock_guard<std::mutex> guard(_lock);
    Line* line = lineFor(key, false);
    if (line == nullptr)
        return;
    if (!onDisk()) {
        const uint64_t done = std::min<uint64_t>(n, line->memoryRead);
        line->memory.erase(line->memory.begin(), line->memory.begin() + static_cast<std::ptrdiff_t>(done));
        line->memoryRead -= static_cast<size_t>(done);
        line->waiting -= done;
        line->handed.erase(line->handed.begin(), line->handed.begin() + static_cast<std::ptrdiff_t>(done));
        line->handedBytes = 0;
        dropLineIfEmpty(key);
        return;
    }
    uint64_t passed = 0;
    // The unread among them and right behind them go with them.
    while (!line->handed.empty() && (n > 0 || !line->handed.front().readable)) {
        if (line->handed.front().readable)
            --n;
        line->handedBytes -= std::min<uint64_t>(line->handedBytes, line->handed.front().bytes);
        line->handed.pop_front();
        ++passed;
    }
    // The intake's progress is the committed turn; its segments done whole
    // go at the sync that puts that turn on disk.
    if (key == INTAKE) {
        for (size_t i = 0; passed > 0 && i < line->segments.size(); ++i) {
            Segment& s = line->segments[i];
            const uint64_t here = std::min(passed, s.deliveries - s.acked);
            s.acked += here;
            line->waiting -= std::min(line->waiting, here);
            passed -= here;
        }
        dropDoneIntake();
        return;
    }
    if (passed > 0)
        line->claiming = false;
    bool changed = false;
    while (passed > 0 && !line->segments.empty()) {
        Segment& head = line->segments.front();
        const uint64_t here = std::min(passed, head.deliveries - head.acked);
        head.acked += here;
        line->waiting -= std::min(line->waiting, here);
        passed -= here;
        changed = true;
        if (head.acked < head.deliveries)
            break;
        dropSegment(*line, 0);
        changed = false;
    }
    if (changed)
        savePosition(*line);
    dropLineIfEmpty(key);
}

std::vector<IndicationStore::Delivery> IndicationStore::take(const WXNString& key, size_t count,
                                                             size_t& unreadable)
{
    std::vector<Delivery> out = read(key, count, UINT64_MAX, unreadable);
    ack(key, out.size());
    return out;
}

void IndicationStore::rewind(const WXNString& key)
{
    std::lock_guard<std::mutex> guard(_lock);
    Line* line = lineFor(key, false);
    if (line == nullptr)
        return;
    line->unread += line->handed.size();
    line->handed.clear();
    line->handedBytes = 0;
    line->memoryRead = 0;
    resetReader(*line);
}

void IndicationStore::commit(uint64_t turn)
{
    std::lock_guard<std::mutex> guard(_lock);
    if (!onDisk() || turn <= _committed || _commitFd < 0)
        return;
    _committed = turn;
    if (!writeCount(_commitFd, turn))
        error("Indication store: cannot write", _directory + "/" + COMMITTED_FILE, errno);
}

void IndicationStore::setFailing(const WXNString& key, bool failing)
{
    std::lock_guard<std::mutex> guard(_lock);
    auto found = _lines.find(key);
    if (found != _lines.end())
        found->second.failing = failing;
}

void IndicationStore::dropLineIfEmpty(const WXNString& key)
{
    auto found = _lines.find(key);
    if (found == _lines.end() || key == INTAKE)
        return;
    Line& line = found->second;
    if (!line.handed.empty() || !line.memory.empty() || !line.segments.empty())
        return;
    closeTail(line);
    if (line.posFd >= 0)
        ::close(line.posFd);
    if (!line.folder.empty())
        removeLineFolder(line.folder);
    _lines.erase(found);
}

uint64_t IndicationStore::waiting(const WXNString& key) const
{
    std::lock_guard<std::mutex> guard(_lock);
    auto found = _lines.find(key);
    return found == _lines.end() ? 0 : found->second.waiting;
}

uint64_t IndicationStore::unread(const WXNString& key) const
{
    std::lock_guard<std::mutex> guard(_lock);
    auto found = _lines.find(key);
    return found == _lines.end() ? 0 : found->second.unread;
}

uint64_t IndicationStore::bytes() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _bytes;
}

uint64_t IndicationStore::bytesOf(const WXNString& key) const
{
    std::lock_guard<std::mutex> guard(_lock);
    auto found = _lines.find(key);
    return found == _lines.end() ? 0 : found->second.bytes;
}

}  // namespace qumo
