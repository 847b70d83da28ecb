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
// The first segment of a line; those put ahead of it count down from here.
const uint64_t FIRST_SEQ = uint64_t(1) << 40;
const char OBJECT_RECORD = 'T';
const char DELIVERY_RECORD = 'D';

uint32_t readU32(const char* p)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

void frame(std::string& out, const std::string& payload)
{
    DeliveryCodec::putU32(out, static_cast<uint32_t>(payload.size()));
    DeliveryCodec::putU32(out, IndicationStore::checksum(payload.data(), payload.size()));
    out += payload;
}

std::string textOf(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

bool readWhole(const std::string& path, std::string& out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    out.clear();
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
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
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (!writeBytes(fd, text)) {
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

// The count a progress file holds: decimal digits and a line end, as
// written.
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

// The sequence number of a segment's file name, or 0.
uint64_t segmentSeq(const std::string& name)
{
    if (name.size() != 16 + 4 || name.compare(16, 4, ".seg") != 0)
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
// destination, for a later start.
void removeLineFolder(const std::string& folder)
{
    for (const std::string& name : entriesOf(folder))
        if (name != "key")
            return;
    ::unlink((folder + "/key").c_str());
    ::rmdir(folder.c_str());
}

// A delivery record: the indices of its destination and subscription in
// the segment's objects, the originating namespace, the property list and
// the indication.
void putDelivery(std::string& out, uint32_t destination, uint32_t subscription,
                 const DeliveryInfo& info)
{
    DeliveryCodec::putU8(out, static_cast<uint8_t>(DELIVERY_RECORD));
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
    : _directory(directory), _maxBytes(maxBytes), _log(log)
{
}

IndicationStore::~IndicationStore()
{
    for (auto& entry : _lines)
        closeTail(entry.second);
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

std::vector<std::pair<WXNString, uint64_t> > IndicationStore::open()
{
    std::vector<std::pair<WXNString, uint64_t> > restored;
    std::lock_guard<std::mutex> guard(_lock);
    if (_opened)
        return restored;
    _opened = true;
    if (_directory.empty())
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
    _usable = true;
    for (const std::string& name : entriesOf(_directory)) {
        if (name.compare(0, 5, "line-") != 0)
            continue;
        const uint64_t n = std::strtoull(name.c_str() + 5, nullptr, 10);
        _nextFolder = std::max(_nextFolder, n + 1);
        scanLine(_directory + "/" + name);
    }
    for (const auto& entry : _lines)
        restored.push_back(std::make_pair(entry.first, entry.second.waiting));
    return restored;
}

bool IndicationStore::ready()
{
    return _opened && _usable;
}

bool IndicationStore::usable() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _opened && _usable;
}

void IndicationStore::scanLine(const std::string& folder)
{
    std::string key;
    if (!readWhole(folder + "/key", key) || key.empty()) {
        note("Indication store: " + folder + " names no destination; left as it is",
             WexaTraceLog::WEXA_WARNING);
        return;
    }
    const WXNString lineKey(key.data(), key.size());
    if (_lines.count(lineKey) != 0) {
        note("Indication store: " + folder + " names a destination kept elsewhere; left as it is",
             WexaTraceLog::WEXA_WARNING);
        return;
    }
    Line line;
    line.folder = folder;
    for (const std::string& name : entriesOf(folder)) {
        // What a write cut short left: its file was never renamed into place.
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0) {
            ::unlink((folder + "/" + name).c_str());
            continue;
        }
        Segment segment;
        segment.seq = segmentSeq(name);
        if (segment.seq == 0)
            continue;
        if (!scanSegment(line, segment))
            continue;
        line.waiting += segment.deliveries - segment.taken;
        _bytes += segment.size;
        line.segments.push_back(segment);
    }
    if (line.segments.empty()) {
        removeLineFolder(folder);
        return;
    }
    _lines[lineKey] = line;
}

// Counts a segment's deliveries and reads how many were taken; a segment
// that ends in a damaged record is cut there, one taken whole goes.
bool IndicationStore::scanSegment(Line& line, Segment& segment)
{
    const std::string path = segmentPath(line, segment.seq, ".seg");
    std::string data;
    if (!readWhole(path, data)) {
        error("Indication store: cannot read", path, errno);
        return false;
    }
    size_t at = MAGIC_SIZE;
    size_t unknown = 0;
    bool damaged = data.size() < MAGIC_SIZE || data.compare(0, MAGIC_SIZE, MAGIC) != 0;
    while (!damaged && at < data.size()) {
        if (data.size() - at < FRAME_HEAD) {
            damaged = true;
            break;
        }
        const uint32_t length = readU32(data.data() + at);
        if (data.size() - at - FRAME_HEAD < length || length == 0 ||
            checksum(data.data() + at + FRAME_HEAD, length) != readU32(data.data() + at + 4)) {
            damaged = true;
            break;
        }
        const char kind = data[at + FRAME_HEAD];
        if (kind == DELIVERY_RECORD)
            ++segment.deliveries;
        else if (kind != OBJECT_RECORD)
            ++unknown;
        at += FRAME_HEAD + length;
    }
    if (damaged) {
        note("Indication store: " + path + " is damaged after " + std::to_string(segment.deliveries) +
                 " deliveries; what follows them is not delivered",
             WexaTraceLog::WEXA_ERROR);
        if (at < MAGIC_SIZE || ::truncate(path.c_str(), static_cast<off_t>(at)) != 0)
            at = data.size();
    }
    if (unknown > 0)
        note("Indication store: " + path + " holds " + std::to_string(unknown) +
                 (unknown == 1 ? " record" : " records") + " of no kind it knows; skipped",
             WexaTraceLog::WEXA_WARNING);
    segment.size = at;
    // The progress file counts what was taken of a segment read to its end;
    // of one cut here it may count more. Any other text is damage: the
    // segment is delivered again from its first rather than lost.
    std::string position;
    const std::string positionPath = segmentPath(line, segment.seq, ".pos");
    if (readWhole(positionPath, position)) {
        uint64_t taken = 0;
        if (!countOf(position, taken) || (taken > segment.deliveries && !damaged)) {
            note("Indication store: " + positionPath + " is damaged; the " +
                     std::to_string(segment.deliveries) +
                     " deliveries of its segment are delivered from the first",
                 WexaTraceLog::WEXA_ERROR);
            taken = 0;
        }
        segment.taken = std::min<uint64_t>(taken, segment.deliveries);
    }
    if (segment.taken == segment.deliveries) {
        ::unlink(path.c_str());
        ::unlink(segmentPath(line, segment.seq, ".pos").c_str());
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
    const std::string folder = _directory + "/line-" + std::to_string(_nextFolder++);
    if (::mkdir(folder.c_str(), 0700) != 0) {
        error("Indication store: cannot make", folder, errno);
        return nullptr;
    }
    if (!writeFileWhole(folder + "/key", textOf(key))) {
        error("Indication store: cannot write", folder + "/key", errno);
        ::rmdir(folder.c_str());
        return nullptr;
    }
    Line& line = _lines[key];
    line.folder = folder;
    return &line;
}

void IndicationStore::encode(std::string& out, const std::vector<Delivery>& deliveries,
                             std::map<std::string, uint32_t>& table) const
{
    std::string payload;
    const auto indexOf = [&](const WXNSmrPtr<IWexaObject>& object) {
        std::string bytes;
        DeliveryCodec::putObject(bytes, object);
        auto found = table.find(bytes);
        if (found != table.end())
            return found->second;
        const uint32_t index = static_cast<uint32_t>(table.size());
        payload.assign(1, OBJECT_RECORD);
        payload += bytes;
        frame(out, payload);
        table.emplace(std::move(bytes), index);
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

bool IndicationStore::writeAll(int fd, const std::string& bytes, const std::string& path)
{
    if (writeBytes(fd, bytes))
        return true;
    error("Indication store: cannot write", path, errno);
    return false;
}

void IndicationStore::closeTail(Line& line)
{
    if (line.tailFd >= 0)
        ::close(line.tailFd);
    line.tailFd = -1;
    line.tailSeq = 0;
    line.tailObjects.clear();
}

bool IndicationStore::append(const WXNString& key, const std::vector<Delivery>& deliveries,
                             bool front)
{
    std::lock_guard<std::mutex> guard(_lock);
    if (!ready())
        return false;
    if (deliveries.empty())
        return true;
    const bool known = _lines.count(key) != 0;
    Line* line = lineFor(key, true);
    if (line == nullptr)
        return false;
    // A new segment for what goes ahead, or when the tail is full or was
    // not written by this run (it may have been cut at a damaged record).
    const bool fresh = front || line->tailFd < 0 || line->segments.empty() ||
                       line->segments.back().seq != line->tailSeq ||
                       line->segments.back().size >= SEGMENT_BYTES;
    std::map<std::string, uint32_t> table;
    if (!fresh)
        table = line->tailObjects;
    std::string bytes;
    if (fresh)
        bytes.assign(MAGIC, MAGIC_SIZE);
    encode(bytes, deliveries, table);
    if (_bytes + bytes.size() > _maxBytes) {
        if (!known)
            dropLineIfEmpty(key);
        return false;
    }
    uint64_t seq = line->tailSeq;
    if (fresh)
        seq = line->segments.empty() ? FIRST_SEQ
                                     : front ? line->segments.front().seq - 1
                                             : line->segments.back().seq + 1;
    const std::string path = segmentPath(*line, seq, ".seg");
    int fd = fresh ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600)
                   : line->tailFd;
    if (fd < 0) {
        error("Indication store: cannot make", path, errno);
        if (!known)
            dropLineIfEmpty(key);
        return false;
    }
    const uint64_t before = fresh ? 0 : line->segments.back().size;
    if (!writeAll(fd, bytes, path)) {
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
    _bytes += bytes.size();
    line->waiting += deliveries.size();
    if (front) {
        ::close(fd);
        Segment segment;
        segment.seq = seq;
        segment.size = bytes.size();
        segment.deliveries = deliveries.size();
        line->segments.push_front(segment);
        // The head changed: the one being read keeps its progress.
        line->readSeq = 0;
        line->buffer.clear();
        return true;
    }
    if (fresh) {
        closeTail(*line);
        line->tailFd = fd;
        line->tailSeq = seq;
        Segment segment;
        segment.seq = seq;
        line->segments.push_back(segment);
    }
    line->tailObjects.swap(table);
    line->segments.back().size += bytes.size();
    line->segments.back().deliveries += deliveries.size();
    return true;
}

IndicationStore::HeadRead IndicationStore::loadHead(Line& line)
{
    const Segment& head = line.segments.front();
    const std::string path = segmentPath(line, head.seq, ".seg");
    line.readSeq = 0;
    line.readObjects.clear();
    line.objectRead.clear();
    line.bufferStart = 0;
    line.at = 0;
    if (!readWhole(path, line.buffer)) {
        error("Indication store: cannot read", path, errno);
        return NOT_READ;
    }
    if (line.buffer.size() < MAGIC_SIZE || line.buffer.compare(0, MAGIC_SIZE, MAGIC) != 0)
        return DAMAGED;
    line.readSeq = head.seq;
    line.at = MAGIC_SIZE;
    // Past what was taken before, keeping the objects its records refer to.
    for (uint64_t skipped = 0; skipped < head.taken;) {
        if (line.buffer.size() - line.at < FRAME_HEAD)
            return DAMAGED;
        const uint32_t length = readU32(line.buffer.data() + line.at);
        if (line.buffer.size() - line.at - FRAME_HEAD < length || length == 0)
            return DAMAGED;
        const char* payload = line.buffer.data() + line.at + FRAME_HEAD;
        if (payload[0] == OBJECT_RECORD)
            readObject(line, payload, length);
        else if (payload[0] == DELIVERY_RECORD)
            ++skipped;
        line.at += FRAME_HEAD + length;
    }
    return READ;
}

// An object record's instance, kept for the deliveries after it to refer
// to; one that does not read whole is kept as unread.
void IndicationStore::readObject(Line& line, const char* payload, uint32_t length)
{
    DeliveryCodec::Reader reader(payload + 1, length - 1);
    WXNSmrPtr<IWexaObject> object;
    const bool read = reader.object(object) && reader.atEnd();
    line.readObjects.push_back(read ? object : WXNSmrPtr<IWexaObject>());
    line.objectRead.push_back(read);
}

// Makes at least needed bytes past the read position buffered, reading
// what was appended since; DAMAGED when the segment holds fewer.
IndicationStore::HeadRead IndicationStore::fillBuffer(Line& line, size_t needed)
{
    if (line.buffer.size() - line.at >= needed)
        return READ;
    const Segment& head = line.segments.front();
    const uint64_t end = line.bufferStart + line.buffer.size();
    if (head.size <= end)
        return DAMAGED;
    if (line.at > (1u << 20)) {
        line.buffer.erase(0, line.at);
        line.bufferStart += line.at;
        line.at = 0;
    }
    const std::string path = segmentPath(line, head.seq, ".seg");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error("Indication store: cannot read", path, errno);
        return NOT_READ;
    }
    const size_t more = static_cast<size_t>(head.size - (line.bufferStart + line.buffer.size()));
    const size_t had = line.buffer.size();
    line.buffer.resize(had + more);
    size_t got = 0;
    int failed = 0;
    while (got < more) {
        const ssize_t n = ::pread(fd, &line.buffer[had + got], more - got,
                                  static_cast<off_t>(line.bufferStart + had + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failed = errno;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    line.buffer.resize(had + got);
    if (failed != 0) {
        error("Indication store: cannot read", path, failed);
        return NOT_READ;
    }
    return line.buffer.size() - line.at >= needed ? READ : DAMAGED;
}

void IndicationStore::savePosition(Line& line)
{
    if (line.segments.empty() || line.segments.front().taken == 0)
        return;
    const Segment& head = line.segments.front();
    const std::string path = segmentPath(line, head.seq, ".pos");
    if (!writeFileWhole(path, std::to_string(head.taken) + "\n"))
        error("Indication store: cannot write", path, errno);
}

void IndicationStore::dropHead(Line& line)
{
    const Segment head = line.segments.front();
    if (line.tailFd >= 0 && line.tailSeq == head.seq)
        closeTail(line);
    ::unlink(segmentPath(line, head.seq, ".seg").c_str());
    ::unlink(segmentPath(line, head.seq, ".pos").c_str());
    _bytes -= std::min(_bytes, head.size);
    line.waiting -= std::min(line.waiting, head.deliveries - head.taken);
    line.segments.pop_front();
    line.readSeq = 0;
    line.buffer.clear();
    line.readObjects.clear();
    line.objectRead.clear();
    line.at = 0;
    line.bufferStart = 0;
}

void IndicationStore::dropLineIfEmpty(const WXNString& key)
{
    auto found = _lines.find(key);
    if (found == _lines.end() || !found->second.segments.empty())
        return;
    closeTail(found->second);
    removeLineFolder(found->second.folder);
    _lines.erase(found);
}

std::vector<IndicationStore::Delivery> IndicationStore::take(const WXNString& key, size_t count,
                                                              size_t& unreadable)
{
    std::vector<Delivery> out;
    std::lock_guard<std::mutex> guard(_lock);
    Line* line = lineFor(key, false);
    if (line == nullptr)
        return out;
    while (out.size() < count && !line->segments.empty()) {
        Segment& head = line->segments.front();
        if (head.taken == head.deliveries) {
            dropHead(*line);
            continue;
        }
        HeadRead got = line->readSeq == head.seq ? READ : loadHead(*line);
        if (got == READ)
            got = fillBuffer(*line, FRAME_HEAD);
        uint32_t length = 0;
        if (got == READ) {
            length = readU32(line->buffer.data() + line->at);
            got = length == 0 ? DAMAGED : fillBuffer(*line, FRAME_HEAD + length);
            if (got == READ && checksum(line->buffer.data() + line->at + FRAME_HEAD, length) !=
                                   readU32(line->buffer.data() + line->at + 4))
                got = DAMAGED;
        }
        // A file that cannot be read now (a failing disk, no descriptor to
        // spare) may read later: the segment stays, and the take ends here.
        if (got == NOT_READ)
            break;
        if (got == DAMAGED) {
            note("Indication store: " + segmentPath(*line, head.seq, ".seg") + " is damaged after " +
                     std::to_string(head.taken) + " deliveries; the " +
                     std::to_string(head.deliveries - head.taken) + " after them are not delivered",
                 WexaTraceLog::WEXA_ERROR);
            unreadable += head.deliveries - head.taken;
            dropHead(*line);
            continue;
        }
        const char* payload = line->buffer.data() + line->at + FRAME_HEAD;
        line->at += FRAME_HEAD + length;
        if (payload[0] == OBJECT_RECORD) {
            readObject(*line, payload, length);
            continue;
        }
        // Of no kind known: skipped, as logged when the segment was found.
        if (payload[0] != DELIVERY_RECORD)
            continue;
        DeliveryCodec::Reader reader(payload + 1, length - 1);
        ++head.taken;
        --line->waiting;
        uint32_t destination = 0;
        uint32_t subscription = 0;
        WXNString nameSpace;
        uint8_t hasList = 0;
        bool read = reader.u32(destination) && reader.u32(subscription) &&
                    destination < line->readObjects.size() && subscription < line->readObjects.size() &&
                    line->objectRead[destination] && line->objectRead[subscription] &&
                    reader.text(nameSpace) && reader.u8(hasList) && hasList <= 1;
        DeliveryInfo::PropertyList list;
        if (read && hasList == 1) {
            uint32_t n = 0;
            read = reader.u32(n) && n <= length;
            list = new WXNValSlist<WXNString>;
            for (uint32_t i = 0; read && i < n; ++i) {
                WXNString name;
                read = reader.text(name);
                list->append(name);
            }
        }
        WXNSmrPtr<IWexaObject> indication;
        read = read && reader.object(indication) && reader.atEnd() && !indication.IsNull() &&
               !line->readObjects[destination].IsNull();
        if (!read) {
            ++unreadable;
            continue;
        }
        out.push_back(Delivery(new DeliveryInfo(nameSpace, indication, line->readObjects[destination],
                                                line->readObjects[subscription], list)));
    }
    if (!line->segments.empty() && line->segments.front().taken == line->segments.front().deliveries)
        dropHead(*line);
    savePosition(*line);
    dropLineIfEmpty(key);
    return out;
}

uint64_t IndicationStore::waiting(const WXNString& key) const
{
    std::lock_guard<std::mutex> guard(_lock);
    auto found = _lines.find(key);
    return found == _lines.end() ? 0 : found->second.waiting;
}

uint64_t IndicationStore::bytes() const
{
    std::lock_guard<std::mutex> guard(_lock);
    return _bytes;
}

}  // namespace qumo
