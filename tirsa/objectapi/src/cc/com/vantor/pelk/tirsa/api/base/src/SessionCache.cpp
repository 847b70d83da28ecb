// The instance and subscription caches of AnyClassDefSession and their
// files. The cache file holds one record per line, the record's
// session-reference bias in decimal, one blank and the instance's full
// marshalled form. Beside it the journal holds the changes since the file
// was written, one framed record per change: "P", the bias and the
// marshalled form of a record put, or "D", the cache ("I" or "S") and the
// name of a record removed, each part after one blank. A write appends the
// changed records to the journal as one framed record: the one change
// itself, or "B", one blank and the framed changes one after the other, so
// that a crash in the append leaves all of them or none (a journal of
// single changes, as earlier writes left it, reads as before); a record
// synced is written, whatever the close after it says. A write that fails
// takes its records back to what the files hold. What a change announces
// goes into its record too (the outbox), one record per indication: "O1",
// the group's number and the indication's marshalled form; "H1" and the
// number mark the group handed on; "R1", the group's number, the marshalled
// form of one indication and the places in the group, identifiers and
// times of those of that form but for these two. The 1 is the version of
// these records: a journal without them reads as before, and a reader of
// an earlier version refuses them. A change stored in pieces (a batch)
// writes each piece as an entry of its own, "S1" and the batch's number
// first, and its own entry holds "C1" and that number first: a start
// reads a piece's records where the batch's commit follows, as if they
// were the commit's, and leaves out the pieces of a batch never
// committed. Memory holds no record's text, only where
// the files hold it: a write marshals each record as it frames it, and the
// journal's entry goes to the file as it grows. Once the journal has
// outgrown the cache file, or once the announcements marked handed on
// that it holds outweigh half the file, the session's folder thread writes
// the file again whole, each record's line read from where the files hold
// it, and then keeps in the journal only what was appended meanwhile,
// after the records of the groups not yet marked handed on.
// Replaying a record over a cache that already holds it changes nothing,
// so a crash between those two steps loses nothing. A start reads a
// damaged journal as far as damage costs only what it touches
// (JournalSurvey.h); what it leaves out of what was stored it tells at
// ERROR, the administrator too (AdministratorLog), with what that held;
// then it keeps the journal as it was aside and writes the files again
// without the damage, before anything is appended. A record kept on disk
// (cacheOnDisk) lets go of its instance once written, and a read makes one
// from the files.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <system_error>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "com/vantor/pelk/bexl/log/Header.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/sys/system_error.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/AdministratorLog.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/DateTime.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/base/AnyClassDefSession.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"
#include "com/vantor/pelk/tirsa/api/base/NamespaceNames.h"
#include "com/vantor/pelk/tirsa/api/base/src/Internal.h"
#include "com/vantor/pelk/tirsa/api/base/src/JournalSurvey.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"

namespace com::vantor::pelk::tirsa::api::base {

using bexl::sys::StackTrack;

namespace {

// A client reads which file failed by its name; where the server keeps it
// is for the log, which the callers write.
[[noreturn]] void throwFileError(const std::string& head, const std::string& path,
                                 const std::string& tail, int err)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    throw Exception(static_cast<uint32_t>(err), ERROR_CLASS_RESOURCE_UNAVAILABLE,
                    ERROR_FAMILY_FAILED, 0, 0,
                    head + "\"" + name + "\"" + tail + bexl::sys::sys_err_string(err));
}

void logAt(bexl::log::Severity severity, const std::string& text)
{
    bexl::log::Module& module = ::com_vantor_pelk_bexl_log_module;
    if (!module.isSeveritySatisfied(severity))
        return;
    bexl::log::Header record(severity, __FILE__, __LINE__);
    record.os() << text;
    module += record;
}

void logError(const std::string& text)
{
    logAt(bexl::log::Severity_ERROR, text);
}

// A failed read of path: logged at ERROR with the path, then thrown.
[[noreturn]] void failRead(const std::string& head, const std::string& path,
                           const std::string& tail, int err)
{
    logError(head + "\"" + path + "\"" + tail + std::to_string(err) + " : "
             + bexl::sys::sys_err_string(err));
    throwFileError(head, path, tail, err);
}

// The journal at path as it was (its text), in a file of its own beside
// it: written whole and synced under one of the journal's temporary names
// (which the next start removes, should a kill come first), then given the
// first of "<path>.damaged", "<path>.damaged.2", ... that is free. Empty
// when it cannot be made, with errno set.
std::string keepAside(const std::string& path, const std::string& text)
{
    std::string temp = path + ".XXXXXX";
    // mkstemp makes the file with mode 0600.
    const int fd = ::mkstemp(&temp[0]);
    if (fd < 0)
        return std::string();
    bool ok = true;
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? static_cast<std::size_t>(n) : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    int err = errno;
    ok = ::close(fd) == 0 && ok;
    std::string aside;
    for (unsigned n = 1; ok && aside.empty() && n < 1000; ++n) {
        const std::string name = path + ".damaged" + (n > 1 ? "." + std::to_string(n) : std::string());
        if (::link(temp.c_str(), name.c_str()) == 0)
            aside = name;
        else if (errno != EEXIST)
            ok = false;
        err = aside.empty() ? errno : err;
    }
    ::unlink(temp.c_str());
    errno = aside.empty() ? err : 0;
    return aside;
}

// A failed write of path: logged at ERROR whoever asked, since a change
// the files do not hold is lost with the process; thrown with throw_error.
void failWrite(bool throw_error, bool opening, const std::string& path, int err)
{
    if (opening)
        logError("Unable to open \"" + path + "\" for writing: " + std::to_string(err) + " : "
                 + bexl::sys::sys_err_string(err));
    else
        logError("Error writing \"" + path + "\": " + std::to_string(err) + " : "
                 + bexl::sys::sys_err_string(err));
    if (!throw_error)
        return;
    if (opening)
        throwFileError("Unable to open ", path, " for writing: ", err);
    throwFileError("Error writing ", path, ": ", err);
}

typedef AnyClassDefSession::StoredLine StoredLine;

const char RECORD_PUT[] = "P ";
// The outbox's records, version 1: an announcement of a group, and the
// mark of a group handed on.
const char OUTBOX_RECORD[] = "O1";
const char HANDED_ON_RECORD[] = "H1";
// A batch's piece and its commit, and announcements of one form.
const char PIECE_RECORD[] = "S1";
const char COMMIT_RECORD[] = "C1";
const char REPEATED_RECORD[] = "R1";

// The line's text as the files hold it, checked against its CRC; plain,
// when given, is then the line's own CRC. False, with errno set, for a
// line that could not be read whole or whose bytes have changed.
bool readLine(const StoredLine& at, std::string& text, uint32_t* plain = nullptr)
{
    if (!at.file->read(at.offset, at.length, text))
        return false;
    const uint32_t own = journal::checksum(text.data(), text.size());
    const uint32_t crc =
        at.prefixed ? journal::checksum(text.data(), text.size(), journal::checksum(RECORD_PUT, 2)) : own;
    if (crc != at.crc) {
        errno = EIO;
        return false;
    }
    if (plain != nullptr)
        *plain = own;
    return true;
}

// Whether the files hold the line of that bias and marshalled form.
bool holdsLine(const StoredLine& at, const std::string& bias, const std::string& marshalled)
{
    if (!at || at.length != bias.size() + 1 + marshalled.size())
        return false;
    std::string text;
    return readLine(at, text) && text.compare(0, bias.size(), bias) == 0 && text[bias.size()] == ' '
           && text.compare(bias.size() + 1, std::string::npos, marshalled) == 0;
}

// Where the record of bias n and marshalled form word that a file's text
// holds from start, length bytes, is read back: there, where those bytes
// are the line exactly (crc their checksum, prefixed or not, when known),
// else from a copy of the line in memory.
StoredLine lineIn(const std::shared_ptr<const StoredFile>& file, const std::string& text, std::size_t start,
                  std::size_t length, uint32_t n, const std::string& word, const uint32_t* crc, bool prefixed)
{
    const std::string bias = std::to_string(n);
    StoredLine at;
    if (length == bias.size() + 1 + word.size() && text.compare(start, bias.size(), bias) == 0
        && text[start + bias.size()] == ' ') {
        at.file = file;
        at.offset = start;
        at.length = length;
        at.prefixed = crc != nullptr && prefixed;
        at.crc = crc != nullptr ? *crc : journal::checksum(text.data() + start, length);
        return at;
    }
    std::string line = bias + " " + word;
    at.length = line.size();
    at.crc = journal::checksum(line.data(), line.size());
    at.file = StoredFile::holding(std::move(line));
    return at;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads the records of a cache file's text, as a stream read of a number
// and a word would: white space separates, a failed read ends the records.
class RecordReader {
public:
    explicit RecordReader(std::string_view data) : text(data), at(0) {}

    bool number(uint32_t& n)
    {
        uint64_t value = 0;
        if (!number(value, 0xFFFFFFFFu))
            return false;
        n = static_cast<uint32_t>(value);
        return true;
    }

    bool number(uint64_t& n, uint64_t most = UINT64_MAX)
    {
        skip();
        const std::size_t start = at;
        begun = at;
        uint64_t value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            const uint64_t digit = static_cast<uint64_t>(text[at] - '0');
            if (value > (most - digit) / 10)
                return false;
            value = value * 10 + digit;
            ++at;
        }
        n = value;
        return at > start;
    }

    bool word(std::string& w)
    {
        skip();
        const std::size_t start = at;
        while (at < text.size() && !isSpace(text[at]))
            ++at;
        w.assign(text.substr(start, at - start));
        return at > start;
    }

    // Where the last number began, and where the reading is.
    std::size_t numberAt() const { return begun; }
    std::size_t position() const { return at; }

    // Only white space left.
    bool atEnd()
    {
        skip();
        return at >= text.size();
    }

private:
    void skip()
    {
        while (at < text.size() && isSpace(text[at]))
            ++at;
    }

    const std::string_view text;
    std::size_t at;
    std::size_t begun = 0;
};

// What the whole records of a damaged journal entry held, as an
// administrator is told it: the instances it wrote and removed, its
// announcements, and the jobs among the instances (a job's end is a
// change of many).
struct Held {
    std::size_t written = 0;
    std::size_t removed = 0;
    std::size_t announced = 0;
    std::size_t unreadable = 0;
    std::vector<std::string> jobs;
};

bool isJob(const api::ClassDef& cls)
{
    for (const api::ClassDef* c = &cls; c != nullptr; c = c->findSuperClass())
        if (bexl::type::StringOps::compareIgnoreCase(c->getName(), "CIM_Job") == 0)
            return true;
    return false;
}

std::string counted(std::size_t n, const std::string& one, const std::string& many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string heldText(const Held& held, bool announcements)
{
    std::vector<std::string> parts;
    if (held.written != 0)
        parts.push_back(counted(held.written, "instance", "instances") + " written");
    if (held.removed != 0)
        parts.push_back(counted(held.removed, "instance", "instances") + " removed");
    if (announcements && held.announced != 0)
        parts.push_back(counted(held.announced, "announcement", "announcements"));
    if (held.unreadable != 0)
        parts.push_back(counted(held.unreadable, "record", "records") + " that cannot be read");
    std::string text = parts.empty() ? std::string("nothing that can be read") : parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i)
        text += ", " + parts[i];
    for (std::size_t i = 0; i < held.jobs.size(); ++i)
        text += (i == 0 ? (held.jobs.size() == 1 ? "; the job " : "; the jobs ") : ", ") + held.jobs[i];
    return text;
}

typedef journal::Survey::Loss Loss;

// Whether the damage costs what was stored: the administrator is told.
bool costs(const journal::Survey::Damage& damage)
{
    return damage.loss == Loss::CHANGE || damage.loss == Loss::CUT || damage.loss == Loss::ANNOUNCEMENTS;
}

std::string damageText(const std::string& path, const journal::Survey::Damage& damage, const Held& held)
{
    const std::string where = "The journal \"" + path + "\"";
    const std::string at = std::to_string(damage.at);
    switch (damage.loss) {
    case Loss::CHANGE:
        return where + " is damaged at offset " + at + ": the change stored there (" + heldText(held, true)
               + ") is left out, with all that follows it (" + std::to_string(damage.bytes)
               + " bytes from that offset on).";
    case Loss::CUT:
        return where + " ends in a record cut short at offset " + at + " ("
               + (damage.named != 0 ? std::to_string(damage.bytes) + " of its " + std::to_string(damage.named) + " bytes"
                                    : std::to_string(damage.bytes) + " bytes, in its frame line")
               + "): the change written there (" + heldText(held, true) + ") is left out.";
    case Loss::ANNOUNCEMENTS:
        if (held.written + held.removed == 0)
            return where + " is damaged at offset " + at + ": "
                   + counted(damage.lost, "announcement", "announcements")
                   + " stored there cannot be read and will not be raised.";
        return where + " is damaged at offset " + at + ": " + std::to_string(damage.lost) + " of the "
               + counted(held.announced + damage.lost, "announcement", "announcements")
               + " stored there with a change (" + heldText(held, false)
               + ") cannot be read and will not be raised; the change and its other announcements are read.";
    case Loss::MARK:
        return where + " is damaged at offset " + at
               + " in a mark of announcements handed on: they are raised again, with their identifiers.";
    case Loss::FRAME:
        return where + " is damaged at offset " + at + " in the frame of a change whose records are all whole: "
               + "the change is read whole (" + heldText(held, true) + ").";
    case Loss::UNFINISHED:
        break;
    }
    return where + " holds at offset " + at + " a write the process did not finish ("
           + counted(damage.bytes, "byte", "bytes") + (damage.held.empty() ? "" : ": " + heldText(held, true))
           + "): it was never stored, and is left out.";
}

// The announcements of a batch's commit that are of the model's form, one
// record per group ("R1", the group, the model, the number of the
// properties each has of its own and their names, then the place in the
// group and the texts of those properties of each), appended to entry;
// where each lies (its group and marks) into out. False where an add
// failed.
bool addRepeated(journal::Writer& entry, const Value::InstanceVector& announced,
                 const AnyClassDefSession::BatchCommit& commit, uint64_t firstGroup,
                 std::vector<std::pair<uint64_t, std::pair<std::size_t, std::size_t>>>& out)
{
    const std::size_t size = AnyClassDefSession::ANNOUNCEMENT_GROUP;
    std::string head = " " + commit.model->marshal(true) + " " + std::to_string(commit.own.size());
    for (const std::string& name : commit.own)
        head += " " + name;
    std::string places;
    uint64_t group = 0;
    const auto flush = [&]() {
        if (places.empty())
            return true;
        std::size_t at = 0;
        uint32_t crc = 0;
        const std::size_t begun = entry.mark();
        if (!entry.add({REPEATED_RECORD, " ", std::to_string(group), head, places}, at, crc))
            return false;
        out.push_back({group, {begun, entry.mark()}});
        places.clear();
        return true;
    };
    const bool given = commit.texts.size() == commit.at.size() * commit.own.size();
    for (std::size_t k = 0; k < commit.at.size(); ++k) {
        const std::size_t place = commit.at[k];
        if (place >= announced.size())
            continue;
        const uint64_t of = firstGroup + place / size;
        if (of != group && !flush())
            return false;
        group = of;
        places += " " + std::to_string(place % size);
        for (std::size_t j = 0; j < commit.own.size(); ++j) {
            const std::string& name = commit.own[j];
            const std::string text = given ? commit.texts[k * commit.own.size() + j]
                                           : announced[place]->getProperty(name).getValue().toString();
            if (text.empty() || std::any_of(text.begin(), text.end(), isSpace))
                throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_FAILED, 0, 0,
                                     "An announcement's " + name + " cannot be stored with others of its form: \""
                                         + text + "\"");
            places += " " + text;
        }
    }
    return flush();
}

}  // namespace

// ---- subscription test

const api::ClassDef* AnyClassDefSession::get_subs_class() const
{
    StackTrack mark("is_subscription()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (!has(LOADED_SUBS_CLASS))
        load(LOADED_SUBS_CLASS);
    return subs_class;
}

bool AnyClassDefSession::is_subscription(const api::ClassDef& cd) const
{
    return cd.isA(*get_subs_class());
}

AnyClassDefSession::InstCache& AnyClassDefSession::get_cache(const api::ClassDef& cd) const
{
    return is_subscription(cd) ? subs_cache : inst_cache;
}

// ---- bias

void AnyClassDefSession::adjustBias(int64_t adjustment) const
{
    if (adjustment != 0)
        const_cast<AnyClassDefSession*>(this)->adjBias(static_cast<int>(adjustment));
}

bool AnyClassDefSession::putRecord(InstCache& cache, const Type::String& name,
                                   const InstCacheRec& rec) const
{
    ++cache_changes;
    auto found = cache.find(name);
    if (found == cache.end()) {
        adjustBias(heldBias(rec));
        const auto made = cache.emplace(name, rec).first;
        const auto changed = changes.find(name);
        if (changed != changes.end() && &cache == &(changed->second.subscription ? subs_cache : inst_cache))
            changed->first.readFrom(made->first);
        return true;
    }
    adjustBias(heldBias(rec) - heldBias(found->second));
    found->second = rec;
    return false;
}

void AnyClassDefSession::letGoOfInstance(InstCacheRec& rec) const
{
    if (!rec.onDisk || !rec.instance || !rec.stored)
        return;
    // The bias first: it never exceeds the count, which the instance's own
    // references make up part of.
    adjustBias(-heldBias(rec));
    const Value::InstanceRef gone = std::move(rec.instance);
    rec.instance = Value::InstanceRef();
}

namespace {

// The marshalled form in a record's line, after its bias and blank.
std::string marshalledOf(const std::string& line)
{
    const std::size_t blank = line.find(' ');
    return blank == std::string::npos ? std::string() : line.substr(blank + 1);
}

}  // namespace

Value::InstanceRef AnyClassDefSession::readInstance(const Type::String& name, const InstCacheRec& rec) const
{
    if (rec.instance || !rec.stored)
        return rec.instance;
    std::string line;
    try {
        if (!readLine(rec.stored, line)) {
            const int err = bexl::sys::sys_err_num();
            logError("Error reading \"" + rec.stored.file->name() + "\" at offset " + std::to_string(rec.stored.offset)
                     + ": " + std::to_string(err) + " : " + bexl::sys::sys_err_string(err) + "; the record " + name
                     + " is not read");
            return Value::InstanceRef();
        }
        return unmarshal(marshalledOf(line), true);
    } catch (const Exception& e) {
        logError("The record " + name + " is not read: " + e.what());
        return Value::InstanceRef();
    }
}

void AnyClassDefSession::putBack(bool subscription, const Type::String& name, const InstCacheRec& was)
{
    StateLock lock(this);
    InstCache& cache = subscription ? subs_cache : inst_cache;
    noteChange(cache, subscription, name);
    putRecord(cache, name, was);
    setStatus(CACHE_MODIFIED);
}

// ---- cache operations

void AnyClassDefSession::cacheInstance(const api::InstanceRef& instance, bool persist,
                                       uint32_t ses_refs)
{
    StackTrack mark("cacheInstance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    StateLock lock(this);
    if (!has(LOADED_CACHE))
        load(LOADED_CACHE);
    const bool subscription = is_subscription(instance->getClass());
    InstCache& cache = subscription ? subs_cache : inst_cache;
    const Type::String name = instance->instanceName();
    if (refuseStaged(cache, name, instance.get()))
        return;
    noteChange(cache, subscription, name);
    const bool fresh = putRecord(cache, name, InstCacheRec(instance, persist, ses_refs));
    setStatus(CACHE_MODIFIED);
    if (subscription && fresh) {
        const uint32_t n = static_cast<uint32_t>(subs_cache.size());
        notifySubscriptionCount(n - 1, n);
    }
}

void AnyClassDefSession::cacheOnDisk(const api::InstanceRef& instance, uint32_t ses_refs)
{
    StateLock lock(this);
    cacheInstance(instance, true, ses_refs);
    InstCache& cache = get_cache(instance->getClass());
    const auto found = cache.find(instance->instanceName());
    if (found != cache.end())
        found->second.onDisk = true;
}

bool AnyClassDefSession::keepOnDisk(const api::InstanceRef& instance)
{
    StateLock lock(this);
    if (!has(LOADED_CACHE))
        load(LOADED_CACHE);
    InstCache& cache = get_cache(instance->getClass());
    const auto found = cache.find(instance->instanceName());
    if (found == cache.end() || !found->second.persist || found->second.staged)
        return false;
    found->second.onDisk = true;
    // Changed since the last write, it goes once the write has put it there.
    if (changes.find(found->first) == changes.end())
        letGoOfInstance(found->second);
    return true;
}

bool AnyClassDefSession::uncacheInstance(const api::InstanceRef& instance)
{
    StackTrack mark("uncacheInstance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    StateLock lock(this);
    if (!has(LOADED_CACHE))
        load(LOADED_CACHE);
    const bool subscription = is_subscription(instance->getClass());
    InstCache& cache = subscription ? subs_cache : inst_cache;
    auto found = cache.find(instance->instanceName());
    if (found == cache.end())
        return false;
    refuseStaged(cache, found->first, nullptr);
    noteChange(cache, subscription, found->first);
    changes.find(found->first)->first.own();
    adjustBias(-heldBias(found->second));
    // The record's instance may hold the last outside counts of others: it
    // goes after the map has forgotten it.
    InstCacheRec gone = found->second;
    cache.erase(found);
    ++cache_changes;
    setStatus(CACHE_MODIFIED);
    if (subscription) {
        const uint32_t n = static_cast<uint32_t>(subs_cache.size());
        notifySubscriptionCount(n + 1, n);
    }
    return true;
}

Value::InstanceRef AnyClassDefSession::searchCache(const Type::String& name,
                                                   const api::ClassDef* type) const
{
    StackTrack mark("searchCache()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    StateLock lock(this);
    if (!has(LOADED_CACHE))
        load(LOADED_CACHE);
    if (type == nullptr)
        type = &InstanceName::getClass(name, ConstSessionRef(this));
    const InstCache& cache = get_cache(*type);
    const auto found = cache.find(name);
    return found != cache.end() && !found->second.staged ? readInstance(found->first, found->second)
                                                         : Value::InstanceRef();
}

Session::InstanceIteratorRef AnyClassDefSession::getCachedInstances(
    const api::ClassDef& type, const api::PropertySet&) const
{
    StackTrack mark("getCachedInstances()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    StateLock lock(this);
    meta::InstanceVectorCollectorIterator* iterator = new meta::InstanceVectorCollectorIterator;
    InstanceIteratorRef result(iterator);
    meta::InstanceVectorCollector::InstanceVector& out = iterator->getVector();
    // A record kept on disk is read for a listing of its own class only.
    const auto add = [&](const InstCache::value_type& entry) {
        if (entry.second.staged)
            return;
        if (entry.second.instance)
            out.push_back(entry.second.instance);
        else if (entry.second.type == &type)
            if (const Value::InstanceRef read = readInstance(entry.first, entry.second))
                out.push_back(read);
    };
    if (type.isA(CIM_IndicationSubscription::classDef())) {
        for (const auto& entry : subs_cache)
            add(entry);
    } else {
        if (!has(LOADED_CACHE))
            load(LOADED_CACHE);
        // Cached instances are of a few classes: each is asked once, and
        // the walk is left out when none is of the type.
        const uint64_t changes = cache_changes.load(std::memory_order_acquire);
        if (cached_classes_at != changes) {
            cached_classes.clear();
            const api::ClassDef* last = nullptr;
            for (const auto& entry : inst_cache) {
                const api::ClassDef* cls = entry.second.type;
                if (cls != last && std::find(cached_classes.begin(), cached_classes.end(), cls) ==
                                       cached_classes.end())
                    cached_classes.push_back(cls);
                last = cls;
            }
            cached_classes_at = changes;
        }
        std::vector<const api::ClassDef*> matching;
        for (const api::ClassDef* cls : cached_classes)
            if (cls->isA(type))
                matching.push_back(cls);
        if (matching.size() == cached_classes.size()) {
            out.reserve(inst_cache.size());
            for (const auto& entry : inst_cache)
                add(entry);
        } else if (!matching.empty()) {
            const api::ClassDef* last = nullptr;
            bool lastMatches = false;
            for (const auto& entry : inst_cache) {
                const api::ClassDef* cls = entry.second.type;
                if (cls != last) {
                    last = cls;
                    lastMatches = std::find(matching.begin(), matching.end(), cls) != matching.end();
                }
                if (lastMatches)
                    add(entry);
            }
        }
    }
    iterator->setBegin();
    return result;
}

void AnyClassDefSession::noteChange(const InstCache& cache, bool subscription,
                                    const Type::String& name) const
{
    if (changes.find(name) != changes.end())
        return;
    // Unchanged since the last write, the record is on disk as its line.
    const auto found = cache.find(name);
    StoredLine stored;
    if (found != cache.end())
        stored = found->second.stored;
    const bool existed = found != cache.end();
    ChangeName key(existed ? found->first : name);
    if (!existed)
        key.own();
    changes.emplace(std::move(key), Change{subscription, std::move(stored), existed && found->second.onDisk,
                                 existed ? found->second.type : nullptr, existed,
                                 existed && found->second.persist,
                                 existed ? found->second.ses_rc_bias : 0});
}

void AnyClassDefSession::ChangeName::own() const
{
    if (owned)
        return;
    owned.reset(new Type::String(*at));
    at = owned.get();
}

void AnyClassDefSession::ChangeName::readFrom(const Type::String& key) const
{
    at = &key;
    owned.reset();
}

void AnyClassDefSession::takeBackChanges() const
{
    ChangeMap undone;
    undone.swap(changes);
    for (const auto& change : undone) {
        const Change& was = change.second;
        InstCache& cache = was.subscription ? subs_cache : inst_cache;
        const std::size_t before = subs_cache.size();
        const auto found = cache.find(change.first.str());
        try {
            if (was.stored && was.onDisk) {
                // Kept on disk: the record as the files hold it.
                InstCacheRec rec;
                rec.persist = was.persist;
                rec.ses_rc_bias = was.ses_rc_bias;
                rec.stored = was.stored;
                rec.type = was.type;
                rec.onDisk = true;
                putRecord(cache, change.first.str(), rec);
            } else if (was.stored) {
                std::string line;
                if (!readLine(was.stored, line))
                    failRead("Error reading ", was.stored.file->name(),
                             " at offset " + std::to_string(was.stored.offset) + ": ", errno);
                const std::string stored = marshalledOf(line);
                // An instance changed in place since is its holders' to
                // take back: the record holds again the one the files hold.
                api::InstanceRef held;
                if (found != cache.end() && found->second.instance && found->second.instance->marshal(true) == stored)
                    held = found->second.instance;
                InstCacheRec rec(held ? held : unmarshal(stored, true), was.persist, was.ses_rc_bias);
                rec.stored = was.stored;
                putRecord(cache, change.first.str(), rec);
            } else if (!was.existed && found != cache.end()) {
                change.first.own();
                adjustBias(-heldBias(found->second));
                InstCacheRec gone = found->second;
                cache.erase(found);
                ++cache_changes;
            } else if (was.existed && found != cache.end()) {
                // Held in memory only: its flags as they were.
                InstCacheRec rec = found->second;
                rec.persist = was.persist;
                rec.ses_rc_bias = was.ses_rc_bias;
                putRecord(cache, change.first.str(), rec);
            }
        } catch (const Exception& e) {
            logError("Not taken back: " + change.first.str() + ": " + e.what());
        }
        if (was.subscription && subs_cache.size() != before)
            const_cast<AnyClassDefSession*>(this)->notifySubscriptionCount(
                static_cast<uint32_t>(before), static_cast<uint32_t>(subs_cache.size()));
    }
    clearStatus(CACHE_MODIFIED);
}

void AnyClassDefSession::flushCachedInstances()
{
    store(true);
}

uint64_t AnyClassDefSession::flushCachedInstances(const Value::InstanceVector& announced)
{
    return store(true, &announced);
}

void AnyClassDefSession::noteGroupRecord(uint64_t group, std::size_t at, std::size_t bytes) const
{
    Ranges& ranges = outbox[group];
    if (!ranges.empty() && ranges.back().first + ranges.back().second == at)
        ranges.back().second += bytes;
    else
        ranges.emplace_back(at, bytes);
    if (group >= next_group)
        next_group = group + 1;
}

void AnyClassDefSession::forgetGroup(uint64_t group, std::size_t markBytes) const
{
    // A mark is appended: during a fold, after what it folds.
    const bool folding = fold_from != SIZE_MAX;
    handed_bytes += markBytes;
    handed_kept += folding ? markBytes : 0;
    const auto found = outbox.find(group);
    if (found == outbox.end())
        return;
    for (const auto& range : found->second) {
        handed_bytes += range.second;
        handed_kept += folding && range.first >= fold_from ? range.second : 0;
    }
    outbox.erase(found);
}

bool AnyClassDefSession::foldDue() const
{
    return journal_bytes > fold_at || handed_bytes > cache_bytes / 2;
}

void AnyClassDefSession::emptyIfAllHandedOn() const
{
    // A fold with its lock let go still copies from the journal it found,
    // and keeps what was appended after where it read: it empties the
    // journal itself once it has settled it.
    if (fold_from != SIZE_MAX)
        return;
    if (!outbox.empty() || journal_bytes == 0 || journal_bytes == SIZE_MAX || handed_bytes != journal_bytes)
        return;
    std::shared_ptr<const StoredFile> kept;
    bool emptied = false;
    {
        const std::lock_guard<std::mutex> files(cacheFilesLock(cache_db));
        // What another session wrote there is not this one's to drop.
        if (!journalAsKnown())
            return;
        emptied = journal::keep(journalPath(), journal_bytes, journal_bytes, kept);
    }
    if (!emptied) {
        logAt(bexl::log::Severity_WARNING, "Could not empty \"" + journalPath() + "\" of the announcements handed on ("
                                               + bexl::sys::sys_err_string(bexl::sys::sys_err_num())
                                               + "): the next write of the file whole drops them");
        return;
    }
    if (kept)
        journal_file = kept;
    journal_bytes = 0;
    handed_bytes = 0;
    fold_at = cache_bytes;
}

void AnyClassDefSession::handedOn(uint64_t group)
{
    StackTrack mark("handedOn()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    StateLock lock(this);
    if (outbox.count(group) == 0)
        return;
    const std::string path = journalPath();
    const std::string number = std::to_string(group);
    journal::Append done;
    {
        const std::lock_guard<std::mutex> files(cacheFilesLock(cache_db));
        journal::Writer entry(path, journal_file);
        std::size_t at = 0;
        uint32_t crc = 0;
        done = entry.add({HANDED_ON_RECORD, " ", number}, at, crc) ? entry.commit(false) : entry.failure();
        if (done == journal::Append::DONE || done == journal::Append::NOT_CLOSED) {
            if (journal_bytes != SIZE_MAX)
                journal_bytes += entry.size();
            journal_file = entry.file();
            forgetGroup(group, entry.size());
        }
    }
    if (done == journal::Append::DONE || done == journal::Append::NOT_CLOSED) {
        // A large change's announcements, all handed on, would otherwise
        // stay beside the file until the journal outgrows it.
        emptyIfAllHandedOn();
        if (foldDue())
            askFold();
        return;
    }
    outbox.erase(group);
    if (done == journal::Append::FAILED)
        journal_bytes = SIZE_MAX;
    logAt(bexl::log::Severity_WARNING, "Could not mark announcements handed on in \"" + path + "\" ("
                                           + bexl::sys::sys_err_string(bexl::sys::sys_err_num())
                                           + "): a start hands them on again, with their identifiers");
}

std::vector<std::pair<uint64_t, Value::InstanceVector>> AnyClassDefSession::pendingAnnouncements() const
{
    StackTrack mark("pendingAnnouncements()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    StateLock lock(this);
    if (!has(LOADED_CACHE))
        load(LOADED_CACHE);
    std::vector<std::pair<uint64_t, Value::InstanceVector>> pending;
    for (const auto& group : outbox) {
        std::string bytes;
        bool read = false;
        {
            const std::lock_guard<std::mutex> files(cacheFilesLock(cache_db));
            read = journal::readRanges(journalPath(), group.second, bytes);
        }
        // Those of one form at their places in the group, the others in
        // the order written around them.
        Value::InstanceVector indications;
        std::map<std::size_t, Value::InstanceRef> placed;
        journal::Reader records(bytes);
        for (std::string_view payload; read && records.next(payload);) {
            RecordReader fields(payload);
            std::string kind;
            std::string text;
            uint64_t number = 0;
            try {
                if (!fields.word(kind) || !fields.number(number) || !fields.word(text))
                    continue;
                if (kind == OUTBOX_RECORD && fields.atEnd()) {
                    indications.push_back(unmarshal(text, true));
                } else if (kind == REPEATED_RECORD) {
                    const Value::InstanceRef model = unmarshal(text, true);
                    uint32_t count = 0;
                    std::vector<std::string> own;
                    for (fields.number(count); own.size() < count;) {
                        std::string name;
                        if (!fields.word(name))
                            break;
                        own.push_back(name);
                    }
                    uint64_t place = 0;
                    std::vector<std::string> texts(own.size());
                    while (own.size() == count && fields.number(place)
                           && std::all_of(texts.begin(), texts.end(), [&](std::string& t) { return fields.word(t); })) {
                        const Value::InstanceRef one = unmarshal(text, true);
                        auto* values = dynamic_cast<InstanceOps*>(one.get());
                        if (values == nullptr)
                            break;
                        for (std::size_t i = 0; i < own.size(); ++i)
                            values->changeProperty(
                                nullptr, own[i],
                                Value(texts[i], model->getClass().getProperty(own[i]).getType().getType()));
                        placed[static_cast<std::size_t>(place)] = one;
                    }
                    if (!fields.atEnd())
                        logError("Announcements of group " + std::to_string(group.first) + " in \"" + journalPath()
                                 + "\" cannot all be read back");
                }
            } catch (const Exception& e) {
                logError("An announcement of group " + std::to_string(group.first) + " in \"" + journalPath()
                         + "\" cannot be read back: " + e.what());
            }
        }
        if (!placed.empty()) {
            Value::InstanceVector merged;
            merged.reserve(indications.size() + placed.size());
            std::size_t next = 0;
            for (const auto& one : placed) {
                while (merged.size() < one.first && next < indications.size())
                    merged.push_back(indications[next++]);
                merged.push_back(one.second);
            }
            merged.insert(merged.end(), indications.begin() + static_cast<std::ptrdiff_t>(next), indications.end());
            indications.swap(merged);
        }
        if (!read || records.end() != bytes.size())
            logError("The announcements of group " + std::to_string(group.first) + " in \"" + journalPath()
                     + "\" cannot all be read back");
        if (!indications.empty())
            pending.emplace_back(group.first, std::move(indications));
    }
    return pending;
}

bool AnyClassDefSession::refuseStaged(const InstCache& cache, const Type::String& name,
                                      const api::Instance* same) const
{
    const auto found = cache.find(name);
    if (found == cache.end() || !found->second.staged)
        return false;
    if (same != nullptr && found->second.instance.get() == same)
        return true;
    throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_FAILED, 0, 0,
                         "The record " + name + " is of a change being stored in pieces.");
}

uint64_t AnyClassDefSession::openBatch(std::size_t announcing, uint64_t& group)
{
    StackTrack mark("openBatch()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    StateLock lock(this);
    if (!has(LOADED_CACHE))
        load(LOADED_CACHE);
    const uint64_t batch = next_batch++;
    Batch& opened = batches[batch];
    opened.groups = (announcing + ANNOUNCEMENT_GROUP - 1) / ANNOUNCEMENT_GROUP;
    // Numbered as the change's would be, so that its pieces write them.
    opened.group = opened.groups != 0 ? next_group : 0;
    next_group += opened.groups;
    group = opened.group;
    return batch;
}

void AnyClassDefSession::storePiece(uint64_t batch, const std::vector<PieceRecord>& records,
                                    const PlacedAnnouncements& announced)
{
    StackTrack mark("storePiece()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    // Marshalled with no lock held: nobody but the piece's maker knows them.
    std::vector<std::string> forms;
    forms.reserve(records.size() + announced.size());
    for (const PieceRecord& record : records)
        forms.push_back(record.instance->marshal(true));
    for (const auto& indication : announced)
        forms.push_back(indication.second->marshal(true));
    const std::string bias = "1";
    StateLock lock(this);
    const auto open = batches.find(batch);
    if (open == batches.end())
        throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_FAILED, 0, 0,
                             "A piece of a batch that is not open: " + std::to_string(batch));
    Batch& piece = open->second;
    if (!announced.empty() && announced.back().first >= piece.groups * ANNOUNCEMENT_GROUP)
        throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_FAILED, 0, 0,
                             "A batch announces more than it was opened for.");
    for (const PieceRecord& record : records)
        if (get_cache(record.instance->getClass()).count(record.instance->instanceName()) != 0)
            throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_FAILED, 0, 0,
                                 "A piece of a batch writes a record the cache holds: "
                                     + record.instance->instanceName());
    if (!appendable(lock))
        failWrite(true, false, cache_db, bexl::sys::sys_err_num());
    const std::string path = journalPath();
    // Appended and synced with the files' lock alone, so that the state's
    // readers wait for none of it: the piece is the batch's, which no fold
    // folds, and a fold begun before sees the journal grown under it.
    const std::shared_ptr<const StoredFile> known = journal_file;
    lock.release();
    std::unique_lock<std::mutex> files(cacheFilesLock(cache_db));
    journal::Writer entry(path, known);
    std::size_t at = 0;
    uint32_t crc = 0;
    bool added = entry.add({PIECE_RECORD, " ", std::to_string(batch)}, at, crc);
    std::vector<std::pair<std::size_t, uint32_t>> placed;
    for (std::size_t i = 0; added && i < records.size(); ++i) {
        added = entry.add({RECORD_PUT, bias, " ", forms[i]}, at, crc);
        placed.emplace_back(at, crc);
    }
    // Where each group's announcements of this piece lie.
    std::vector<std::pair<uint64_t, std::pair<std::size_t, std::size_t>>> groupMarks;
    for (std::size_t i = 0; added && i < announced.size(); ++i) {
        const uint64_t group = piece.group + announced[i].first / ANNOUNCEMENT_GROUP;
        if (groupMarks.empty() || groupMarks.back().first != group) {
            if (!groupMarks.empty())
                groupMarks.back().second.second = entry.mark();
            groupMarks.push_back({group, {entry.mark(), 0}});
        }
        added = entry.add({OUTBOX_RECORD, " ", std::to_string(group), " ", forms[records.size() + i]}, at, crc);
    }
    if (!groupMarks.empty())
        groupMarks.back().second.second = entry.mark();
    const journal::Append done = added ? entry.commit() : entry.failure();
    const int err = bexl::sys::sys_err_num();
    files.unlock();
    lock.acquire(this);
    if (!appendedTo(entry, done, err, path))
        failWrite(true, done == journal::Append::NOT_OPENED, path, err);
    for (const auto& marks : groupMarks) {
        const uint64_t begin = entry.fileOffset(marks.second.first);
        piece.ranges[marks.first].emplace_back(static_cast<std::size_t>(begin),
                                               static_cast<std::size_t>(entry.fileOffset(marks.second.second) - begin));
    }
    // There for nobody until the commit.
    for (std::size_t i = 0; i < records.size(); ++i) {
        const api::InstanceRef& instance = records[i].instance;
        InstCache& cache = get_cache(instance->getClass());
        InstCacheRec rec(instance, true, 1);
        rec.staged = true;
        rec.onDisk = records[i].onDisk;
        rec.stored.file = entry.file();
        rec.stored.offset = entry.fileOffset(placed[i].first) + 2;
        rec.stored.length = bias.size() + 1 + forms[i].size();
        rec.stored.crc = placed[i].second;
        rec.stored.prefixed = true;
        const auto made = cache.emplace(instance->instanceName(), rec).first;
        adjustBias(heldBias(made->second));
        ++cache_changes;
        letGoOfInstance(made->second);
        piece.records.emplace_back(&made->first, &made->second);
    }
}

void AnyClassDefSession::closeBatch(uint64_t batch) const
{
    const auto open = batches.find(batch);
    if (open == batches.end())
        return;
    for (auto& group : open->second.ranges)
        for (const auto& range : group.second)
            noteGroupRecord(group.first, range.first, range.second);
    for (const auto& record : open->second.records)
        record.second->staged = false;
    ++cache_changes;
    batches.erase(open);
}

void AnyClassDefSession::dropBatch(uint64_t batch)
{
    StackTrack mark("dropBatch()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    StateLock lock(this);
    const auto open = batches.find(batch);
    if (open == batches.end())
        return;
    // The instances may hold the last outside counts of others: they go
    // after the maps have forgotten them.
    std::vector<InstCacheRec> gone;
    gone.reserve(open->second.records.size());
    for (const auto& record : open->second.records) {
        for (InstCache* cache : {&inst_cache, &subs_cache}) {
            const auto found = cache->find(*record.first);
            if (found == cache->end() || &found->second != record.second)
                continue;
            adjustBias(-heldBias(found->second));
            gone.push_back(std::move(found->second));
            cache->erase(found);
            break;
        }
    }
    ++cache_changes;
    batches.erase(open);
}

void AnyClassDefSession::withdraw(uint64_t batch, const std::vector<Type::String>& names)
{
    StackTrack mark("withdraw()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    StateLock lock(this);
    const auto open = batches.find(batch);
    if (open == batches.end())
        return;
    Batch& of = open->second;
    std::vector<InstCacheRec> gone;
    for (const Type::String& name : names) {
        for (const bool subscription : {false, true}) {
            InstCache& cache = subscription ? subs_cache : inst_cache;
            const auto found = cache.find(name);
            if (found == cache.end() || !found->second.staged)
                continue;
            of.records.erase(std::remove_if(of.records.begin(), of.records.end(),
                                            [&](const auto& record) { return record.second == &found->second; }),
                             of.records.end());
            of.withdrawn.emplace_back(subscription, found->first);
            adjustBias(-heldBias(found->second));
            gone.push_back(std::move(found->second));
            cache.erase(found);
            ++cache_changes;
            break;
        }
    }
}

uint64_t AnyClassDefSession::flushCachedInstances(const Value::InstanceVector& announced, const BatchCommit& commit)
{
    return store(true, &announced, &commit);
}

std::function<void()> AnyClassDefSession::recordRestorer(const api::InstanceRef& instance) const
{
    StateLock lock(this);
    if (!has(LOADED_CACHE))
        load(LOADED_CACHE);
    AnyClassDefSession* self = const_cast<AnyClassDefSession*>(this);
    const InstCache& cache = get_cache(instance->getClass());
    const auto found = cache.find(instance->instanceName());
    if (refuseStaged(cache, instance->instanceName(), instance.get()))
        return [] {};
    if (found == cache.end())
        return [self, instance] { self->AnyClassDefSession::uncacheInstance(instance); };
    const InstCacheRec was = found->second;
    if (!was.instance) {
        const bool subscription = &cache == &subs_cache;
        const Type::String name = found->first;
        // Where the files hold it may change before it is put back: a fold
        // empties the journal.
        const auto held = std::make_shared<InstCacheRec>(was);
        if (put_aside.size() >= put_aside_prune_at) {
            put_aside.erase(std::remove_if(put_aside.begin(), put_aside.end(),
                                           [](const std::weak_ptr<InstCacheRec>& w) { return w.expired(); }),
                            put_aside.end());
            put_aside_prune_at = std::max<std::size_t>(64, 2 * put_aside.size());
        }
        put_aside.push_back(held);
        return [self, subscription, name, held] { self->putBack(subscription, name, *held); };
    }
    return [self, was] { self->AnyClassDefSession::cacheInstance(was.instance, was.persist, was.ses_rc_bias); };
}

// ---- the cache file

bool AnyClassDefSession::appendedTo(const journal::Writer& entry, journal::Append done, int err,
                                    const std::string& path) const
{
    if (done == journal::Append::NOT_CLOSED)
        logAt(bexl::log::Severity_WARNING, "Closing \"" + path + "\" after a record was written failed: "
                                               + bexl::sys::sys_err_string(err));
    if (done != journal::Append::DONE && done != journal::Append::NOT_CLOSED) {
        if (done == journal::Append::FAILED)
            journal_bytes = SIZE_MAX;
        return false;
    }
    journal_bytes = journal_bytes > SIZE_MAX - entry.size() ? SIZE_MAX : journal_bytes + entry.size();
    journal_file = entry.file();
    return true;
}

bool AnyClassDefSession::appendable(StateLock& lock) const
{
    if (!journal_damaged)
        return true;
    // Appended after a damaged record, a change could be left out with it
    // at the next start: the files are written again first.
    fold(lock, false);
    return !journal_damaged;
}

uint64_t AnyClassDefSession::store(bool throw_error, const Value::InstanceVector* announced,
                                   const BatchCommit* commit) const
{
    StackTrack mark("store()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    StateLock lock(this);
    const bool announcing = announced != nullptr && !announced->empty();
    uint64_t group = 0;
    if (announcing && !has(LOADED_CACHE))
        load(LOADED_CACHE);
    Batch* committed = nullptr;
    if (commit != nullptr) {
        const auto open = batches.find(commit->batch);
        if (open == batches.end())
            throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_FAILED, 0, 0,
                                 "A batch that is not open is committed: " + std::to_string(commit->batch));
        committed = &open->second;
    }
    if ((has(CACHE_MODIFIED) || announcing || committed != nullptr) && !appendable(lock)) {
        const int err = bexl::sys::sys_err_num();
        if (throw_error)
            takeBackChanges();
        failWrite(throw_error, false, cache_db, err);
        return 0;
    }
    if (has(CACHE_MODIFIED) || announcing || committed != nullptr) {
        const std::string path = journalPath();
        // From the first record on the file to its sync, the journal is
        // this write's.
        std::unique_lock<std::mutex> files(cacheFilesLock(cache_db));
        journal::Writer entry(path, journal_file);
        // Where the records written are once the journal holds them: their
        // place in the entry, or where the files held them already.
        struct Appended {
            InstCacheRec* record;
            StoredLine stored;
            bool inEntry;
            std::size_t at;
        };
        std::vector<Appended> appended;
        bool added = true;
        // The commit first: the batch's pieces are read as a part of it,
        // then what they put that it leaves out.
        if (committed != nullptr) {
            std::size_t at = 0;
            uint32_t crc = 0;
            added = entry.add({COMMIT_RECORD, " ", std::to_string(commit->batch)}, at, crc);
            for (const auto& gone : committed->withdrawn)
                if (added)
                    added = entry.add({gone.first ? "D S " : "D I ", gone.second}, at, crc);
        }
        for (const auto& change : changes) {
            if (!added)
                break;
            InstCache& cache = change.second.subscription ? subs_cache : inst_cache;
            const auto found = cache.find(change.first.str());
            std::size_t at = 0;
            uint32_t crc = 0;
            if (found != cache.end() && found->second.persist && !found->second.instance) {
                // Kept on disk, put back as the files hold it: nothing to append.
                appended.push_back({&found->second, found->second.stored, false, 0});
            } else if (found != cache.end() && found->second.persist) {
                const std::string bias = std::to_string(found->second.ses_rc_bias);
                const std::string marshalled = found->second.instance->marshal(true);
                // Written back as the files already hold it: nothing to append.
                if (holdsLine(change.second.stored, bias, marshalled)) {
                    appended.push_back({&found->second, change.second.stored, false, 0});
                    continue;
                }
                if (!(added = entry.add({RECORD_PUT, bias, " ", marshalled}, at, crc)))
                    break;
                StoredLine stored;
                stored.length = bias.size() + 1 + marshalled.size();
                stored.crc = crc;
                stored.prefixed = true;
                appended.push_back({&found->second, std::move(stored), true, at});
            } else if (change.second.stored) {
                if (!(added = entry.add({change.second.subscription ? "D S " : "D I ", change.first.str()}, at, crc)))
                    break;
            }
        }
        // The announcements last, one after the other, a group of at most
        // ANNOUNCEMENT_GROUP after the other: one range of the file each.
        std::vector<std::size_t> groupMarks;
        // A commit's: of its batch's groups, the record of each that holds
        // announcements of the model's form, and where it lies.
        std::vector<std::pair<uint64_t, std::pair<std::size_t, std::size_t>>> repeated;
        if (committed != nullptr) {
            group = committed->groups != 0 ? committed->group : 0;
            if (group != 0 && announcing && added && !commit->at.empty())
                added = addRepeated(entry, *announced, *commit, committed->group, repeated);
        } else if (announcing && added) {
            group = next_group;
            std::string number;
            std::size_t at = 0;
            uint32_t crc = 0;
            for (std::size_t i = 0; added && i < announced->size(); ++i) {
                if (i % ANNOUNCEMENT_GROUP == 0) {
                    groupMarks.push_back(entry.mark());
                    number = std::to_string(group + i / ANNOUNCEMENT_GROUP);
                }
                added = entry.add({OUTBOX_RECORD, " ", number, " ", (*announced)[i]->marshal(true)}, at, crc);
            }
            groupMarks.push_back(entry.mark());
        }
        if (!added || entry.records() != 0) {
            const journal::Append done = added ? entry.commit() : entry.failure();
            const int err = bexl::sys::sys_err_num();
            files.unlock();
            // What a failed append left behind is not to be appended to:
            // the next write folds.
            if (!appendedTo(entry, done, err, path)) {
                // Nor is what it held kept in memory, to be written by a
                // later write as if it had been; at the end (no caller to
                // tell) the memory goes anyway, and its records with the
                // session.
                if (throw_error)
                    takeBackChanges();
                failWrite(throw_error, done == journal::Append::NOT_OPENED, path, err);
                return 0;
            }
            for (std::size_t i = 0; i + 1 < groupMarks.size(); ++i) {
                const uint64_t from = entry.fileOffset(groupMarks[i]);
                noteGroupRecord(group + i, static_cast<std::size_t>(from),
                                static_cast<std::size_t>(entry.fileOffset(groupMarks[i + 1]) - from));
            }
            // The batch's pieces are the commit's from now on: their
            // announcements first in their groups, its records everyone's.
            if (committed != nullptr)
                closeBatch(commit->batch);
            for (const auto& record : repeated) {
                const uint64_t from = entry.fileOffset(record.second.first);
                noteGroupRecord(record.first, static_cast<std::size_t>(from),
                                static_cast<std::size_t>(entry.fileOffset(record.second.second) - from));
            }
        }
        if (files.owns_lock())
            files.unlock();
        // The changes are on disk.
        for (Appended& made : appended) {
            if (made.inEntry) {
                made.stored.file = entry.file();
                made.stored.offset = entry.fileOffset(made.at) + 2;
            }
            made.record->stored = std::move(made.stored);
            // At the end the memory goes anyway, records and all.
            if (throw_error)
                letGoOfInstance(*made.record);
        }
        changes.clear();
        clearStatus(CACHE_MODIFIED);
    }
    // Written whole only as often as the journal has grown by the file's
    // size, and by the folder, a write costs in proportion to what it
    // changes. With no folder (at the end) the file is written here.
    if (foldDue() && !askFold())
        fold(lock, throw_error);
    return group;
}

std::vector<StoredLine> AnyClassDefSession::storedLines() const
{
    std::vector<StoredLine> lines;
    lines.reserve(inst_cache.size() + subs_cache.size());
    for (const bool subscription : {false, true}) {
        const InstCache& cache = subscription ? subs_cache : inst_cache;
        for (const auto& entry : cache) {
            if (entry.second.staged)
                continue;
            const StoredLine* line = &entry.second.stored;
            // Changed since the last write: the files hold what was before.
            if (!changes.empty()) {
                const auto changed = changes.find(entry.first);
                if (changed != changes.end() && changed->second.subscription == subscription)
                    line = &changed->second.stored;
            }
            if (*line)
                lines.push_back(*line);
        }
    }
    for (const auto& change : changes) {
        const InstCache& cache = change.second.subscription ? subs_cache : inst_cache;
        if (change.second.stored && cache.find(change.first.str()) == cache.end())
            lines.push_back(change.second.stored);
    }
    return lines;
}

template <class Visit>
void AnyClassDefSession::eachStoredLine(Visit visit) const
{
    for (InstCache* cache : {&inst_cache, &subs_cache})
        for (auto& entry : *cache)
            visit(entry.second.stored);
    for (auto& change : changes)
        visit(change.second.stored);
    for (const std::weak_ptr<InstCacheRec>& aside : put_aside)
        if (const std::shared_ptr<InstCacheRec> held = aside.lock())
            visit(held->stored);
}

void AnyClassDefSession::fold(StateLock& lock, bool throw_error, ReplacedFiles* replaced) const
{
    StackTrack mark("fold()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    // A batch's pieces are in the journal alone until its commit: asked
    // again at a write after it.
    if (!batches.empty())
        return;
    ReplacedFiles closedHere;
    ReplacedFiles& retired = replaced != nullptr ? *replaced : closedHere;
    // Whatever of them this fold replaces.
    retired.hold(cache_file);
    retired.hold(journal_file);
    // The journal up to here holds what the lines hold; what is appended
    // while the file is written stays in the journal.
    const std::size_t upto = journal_bytes;
    const std::vector<StoredLine> lines = storedLines();
    // What is handed on meanwhile stays in the journal kept as far as it
    // lies after upto.
    struct Folding {
        const AnyClassDefSession& session;
        ~Folding() { session.fold_from = SIZE_MAX; }
    } folding{*this};
    fold_from = upto;
    handed_kept = 0;
    // After a failed append the journal's length is not known: folded
    // whole with the lock held.
    const bool letGo = upto != SIZE_MAX;
    // The announcements not handed on in the part folded are copied ahead
    // of the journal kept with the lock let go too: bytes there change no
    // more, and one group handed on meanwhile leaves bytes nobody reads.
    journal::Ranges early;
    const std::shared_ptr<const StoredFile> foldedFrom = journal_file;
    if (letGo)
        for (const auto& group : outbox)
            for (const auto& range : group.second)
                if (range.first < upto)
                    early.push_back(range);
    CacheFile journalNext(journalPath());
    // Where each range copied is in the journal kept, and its length.
    std::map<std::size_t, std::pair<std::size_t, std::size_t>> earlyAt;
    std::size_t earlyBytes = 0;
    bool earlyCopied = !letGo || early.empty();
    // Tried again once the journal has grown by the file's size once more,
    // or at the next write after a failed append.
    const auto later = [this] {
        if (journal_bytes == SIZE_MAX)
            fold_at = 0;
        else
            fold_at = journal_bytes > SIZE_MAX - cache_bytes ? SIZE_MAX : journal_bytes + cache_bytes;
    };
    CacheFile file(cache_db);
    struct Locked {
        int fd = -1;
        ~Locked()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } nextLock;
    // Where each line is in the new file, and its CRC there; the lines by
    // where they were read from, sorted with the lock let go.
    std::vector<uint64_t> placed(lines.size());
    std::vector<std::size_t> order(lines.size());
    std::vector<uint32_t> checked(lines.size());
    std::shared_ptr<const StoredFile> folded;
    std::size_t written = 0;
    bool opened = false;
    bool synced = false;
    std::size_t unread = lines.size();
    int err = 0;
    {
        struct Relock {
            StateLock& lock;
            const AnyClassDefSession* session;
            bool let;
            ~Relock()
            {
                if (let)
                    lock.acquire(session);
            }
        } relock{lock, this, letGo};
        if (letGo)
            lock.release();
        opened = file.open();
        bool ok = opened;
        std::string text;
        for (std::size_t i = 0; ok && i < lines.size(); ++i) {
            if (!readLine(lines[i], text, &checked[i])) {
                err = bexl::sys::sys_err_num();
                unread = i;
                ok = false;
                break;
            }
            placed[i] = written;
            written += text.size() + 1;
            ok = file.write(text) && file.write("\n");
        }
        // The new file is locked before it takes the old one's place, and
        // its lines are read from it from then on.
        if (ok)
            nextLock.fd = CacheOwner::lockCopy(file.descriptor());
        if (ok && nextLock.fd >= 0)
            folded = StoredFile::copyOf(file.descriptor(), cache_db);
        synced = ok && folded && file.sync();
        if (!synced && unread == lines.size())
            err = bexl::sys::sys_err_num();
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&lines](std::size_t a, std::size_t b) {
            return lines[a].file.get() != lines[b].file.get()
                       ? std::less<const StoredFile*>()(lines[a].file.get(), lines[b].file.get())
                       : lines[a].offset < lines[b].offset;
        });
        // Written and synced here, ahead of what the journal kept takes
        // with the lock held.
        if (synced && !earlyCopied && foldedFrom) {
            earlyCopied = journalNext.open();
            std::string piece;
            for (const auto& range : early) {
                earlyAt.emplace(range.first, std::make_pair(earlyBytes, range.second));
                earlyBytes += range.second;
                earlyCopied = earlyCopied && foldedFrom->read(range.first, range.second, piece)
                              && journalNext.write(piece);
            }
            earlyCopied = earlyCopied && journalNext.syncSoFar();
        }
    }
    if (unread != lines.size()) {
        later();
        const std::string text = "Error reading \"" + lines[unread].file->name() + "\" at offset "
                                 + std::to_string(lines[unread].offset) + ": " + std::to_string(err) + " : "
                                 + bexl::sys::sys_err_string(err) + "; \"" + cache_db + "\" is not written whole";
        logError(text);
        if (throw_error)
            throwFileError("Error reading ", lines[unread].file->name(), ": ", err);
        return;
    }
    if (!synced) {
        later();
        failWrite(throw_error, !opened, cache_db, err);
        return;
    }
    std::unique_lock<std::mutex> files(cacheFilesLock(cache_db));
    // Another session over the same files has written to the journal or
    // replaced it: its records are not among these lines, and the file
    // stays as it is.
    if (letGo && !journalAsKnown()) {
        later();
        return;
    }
    if (!file.install()) {
        const int failure = bexl::sys::sys_err_num();
        files.unlock();
        later();
        failWrite(throw_error, false, cache_db, failure);
        return;
    }
    retired.hold(owner->adopt(nextLock.fd));
    nextLock.fd = -1;
    cache_bytes = written;
    cache_file = folded;
    // Each line folded is read from the new file from now on, found by
    // where it was read from (order).
    const std::shared_ptr<const StoredFile> appendedTo = journal_file;
    eachStoredLine([&](StoredLine& line) {
        if (!line)
            return;
        const auto found = std::lower_bound(order.begin(), order.end(), line, [&](std::size_t i, const StoredLine& at) {
            return lines[i].file.get() != at.file.get() ? std::less<const StoredFile*>()(lines[i].file.get(),
                                                                                         at.file.get())
                                                        : lines[i].offset < at.offset;
        });
        if (found == order.end() || lines[*found].file != line.file || lines[*found].offset != line.offset)
            return;
        line.file = folded;
        line.offset = placed[*found];
        line.crc = checked[*found];
        line.prefixed = false;
    });
    // The announcements not yet handed on are not in the file: their
    // records of the part folded go first in the journal kept, those
    // appended meanwhile stay where they are, after them.
    const std::size_t from = letGo ? upto : 0;
    const std::size_t to = letGo ? journal_bytes : 0;
    const auto foldedAway = [from, to](const std::pair<std::size_t, std::size_t>& range) {
        return range.first < from || range.first >= to;
    };
    journal::Ranges first;
    std::size_t head = 0;
    std::shared_ptr<const StoredFile> kept;
    bool keptOk = earlyCopied;
    if (!letGo) {
        for (const auto& group : outbox)
            for (const auto& range : group.second)
                if (foldedAway(range)) {
                    first.push_back(range);
                    head += range.second;
                }
        keptOk = journal::keep(journalPath(), from, to, kept, first);
    } else if (keptOk && early.empty()) {
        keptOk = journal::keep(journalPath(), from, to, kept);
    } else if (keptOk) {
        // What was appended meanwhile after the announcements copied, each
        // not handed on among them.
        head = earlyBytes;
        for (const auto& group : outbox)
            for (const auto& range : group.second) {
                const auto copied = earlyAt.find(range.first);
                if (foldedAway(range) && (copied == earlyAt.end() || copied->second.second != range.second))
                    keptOk = false;
            }
        std::string piece;
        if (from < to)
            keptOk = journal_file && journal_file->read(from, to - from, piece) && journalNext.write(piece);
        if (keptOk) {
            kept = StoredFile::copyOf(journalNext.descriptor(), journalPath());
            keptOk = kept && journalNext.commit();
        }
    }
    if (!keptOk) {
        const int failure = bexl::sys::sys_err_num();
        files.unlock();
        later();
        failWrite(throw_error, false, journalPath(), failure);
        return;
    }
    journal_damaged = false;
    // What was appended meanwhile is read from the journal kept.
    if (kept) {
        eachStoredLine([&](StoredLine& line) {
            if (line && line.file == appendedTo && line.offset >= from && line.offset < to) {
                line.file = kept;
                line.offset = head + (line.offset - from);
            }
        });
        journal_file = kept;
    }
    // The announcements copied ahead whose groups were handed on meanwhile
    // are kept too: bytes of groups handed on.
    std::size_t earlyLive = 0;
    std::size_t moved = 0;
    for (auto& group : outbox)
        for (auto& range : group.second) {
            if (letGo && foldedAway(range))
                earlyLive += range.second;
            if (!foldedAway(range)) {
                range.first = head + (range.first - from);
            } else if (!letGo) {
                range.first = moved;
                moved += range.second;
            } else {
                range.first = earlyAt.at(range.first).first;
            }
        }
    // A batch opened while the file was written: its pieces were appended
    // meanwhile.
    for (auto& batch : batches)
        for (auto& group : batch.second.ranges)
            for (auto& range : group.second)
                range.first = head + (range.first - from);
    journal_bytes = head + (to - from);
    fold_at = cache_bytes + head;
    handed_bytes = letGo ? handed_kept + (earlyBytes - earlyLive) : 0;
    files.unlock();
    // All that was appended meanwhile may be marks of groups handed on.
    fold_from = SIZE_MAX;
    emptyIfAllHandedOn();
}

bool AnyClassDefSession::journalAsKnown() const
{
    struct stat st;
    if (::stat(journalPath().c_str(), &st) != 0)
        return journal_bytes == 0;
    return static_cast<std::size_t>(st.st_size) == journal_bytes && (!journal_file || journal_file->isFileAt(st));
}

bool AnyClassDefSession::askFold() const
{
    std::lock_guard<std::mutex> hold(fold_mutex);
    if (fold_stop)
        return false;
    if (!folder.joinable()) {
        try {
            folder = CI_JoinableThread([this] { foldWhenAsked(); });
        } catch (const std::system_error& e) {
            logError(std::string("No thread to write \"") + cache_db + "\" whole: " + e.what());
            return false;
        }
    }
    fold_asked = true;
    fold_wake.notify_one();
    return true;
}

void AnyClassDefSession::foldWhenAsked() const
{
    std::unique_lock<std::mutex> hold(fold_mutex);
    for (;;) {
        fold_wake.wait(hold, [this] { return fold_asked || fold_stop; });
        if (fold_stop)
            return;
        fold_asked = false;
        hold.unlock();
        try {
            // Let go of once the lock is free.
            ReplacedFiles replaced;
            StateLock lock(this);
            if (foldDue())
                fold(lock, false, &replaced);
        } catch (const std::exception& e) {
            logError(e.what());
        }
        hold.lock();
    }
}

bool AnyClassDefSession::replayJournal(bool& foldNow) const
{
    foldNow = false;
    const std::string path = journalPath();
    const std::shared_ptr<const StoredFile> file = StoredFile::open(path);
    std::string text;
    if (!file || !file->readAll(text)) {
        const int err = bexl::sys::sys_err_num();
        if (!file && err == ENOENT) {
            journal_bytes = 0;
            return true;
        }
        failRead(file ? "Error reading " : "Unable to open ", path, file ? ": " : " for reading: ", err);
    }
    journal_file = file;
    // One record, its payload at that offset of the journal with that
    // checksum, its frame at [frameAt, frameAt + frameBytes).
    struct One {
        std::string_view payload;
        std::size_t at;
        uint32_t crc;
        std::size_t frameAt;
        std::size_t frameBytes;
    };
    const auto apply = [&](std::string_view payload, std::size_t at, uint32_t crc, std::size_t frameAt,
                           std::size_t frameBytes) {
            RecordReader fields(payload);
            std::string kind;
            std::string word;
            uint32_t n = 0;
            uint64_t group = 0;
            if (!fields.word(kind))
                return false;
            if (kind == OUTBOX_RECORD && fields.number(group) && fields.word(word) && fields.atEnd()) {
                noteGroupRecord(group, frameAt, frameBytes);
                return true;
            }
            if (kind == REPEATED_RECORD && fields.number(group) && fields.word(word)) {
                noteGroupRecord(group, frameAt, frameBytes);
                return true;
            }
            if (kind == HANDED_ON_RECORD && fields.number(group) && fields.atEnd()) {
                forgetGroup(group, frameBytes);
                if (group >= next_group)
                    next_group = group + 1;
                return true;
            }
            if (kind == "P" && fields.number(n) && fields.word(word) && fields.atEnd()) {
                api::InstanceRef inst = unmarshal(word, true);
                InstCacheRec rec(inst, true, n);
                const std::size_t line = fields.numberAt();
                // The checksum is the line's own where the payload is
                // "P " and the line.
                rec.stored = lineIn(file, text, at + line, payload.size() - line, n, word,
                                    line == 2 && payload.compare(0, 2, RECORD_PUT) == 0 ? &crc : nullptr, true);
                putRecord(get_cache(inst->getClass()), inst->instanceName(), rec);
                return true;
            }
            // A removed name runs to the end of the record, blanks and all.
            const std::size_t name_at = 4;
            if (kind == "D" && payload.size() > name_at && payload[1] == ' ' && payload[3] == ' '
                && (payload[2] == 'I' || payload[2] == 'S')) {
                InstCache& cache = payload[2] == 'S' ? subs_cache : inst_cache;
                const auto found = cache.find(std::string(payload.substr(name_at)));
                if (found != cache.end()) {
                    adjustBias(-heldBias(found->second));
                    InstCacheRec gone = found->second;
                    cache.erase(found);
                    ++cache_changes;
                }
                return true;
            }
            if (kind == COMMIT_RECORD && fields.number(group) && fields.atEnd())
                return true;
            return false;
        };
    // The records of an entry: a batch's, read before any is applied, or
    // its own record; false where a batch's do not read to its end.
    const auto recordsOf = [](const journal::Survey::Entry& entry, std::vector<One>& out) {
        for (const journal::Survey::Record& r : entry.records) {
            if (entry.parts || r.payload.size() <= 2 || r.payload.compare(0, 2, "B ") != 0) {
                out.push_back({r.payload, r.payloadAt, r.crc, r.frameAt, r.frameBytes});
                continue;
            }
            const std::string_view inner = r.payload.substr(2);
            journal::Reader changes(inner);
            for (std::size_t begun = 0, atInner = r.payloadAt + 2;; begun = changes.end()) {
                std::string_view one;
                if (!changes.next(one))
                    break;
                out.push_back({one, atInner + changes.payloadAt(), changes.checksum(), atInner + begun,
                               changes.end() - begun});
            }
            if (changes.end() != inner.size())
                return false;
        }
        return true;
    };
    // The number a record of a batch's (S1, C1) names; false for another.
    const auto batchOf = [](const One& one, const char* kind, uint64_t& batch) {
        RecordReader fields(one.payload);
        std::string word;
        return fields.word(word) && word == kind && fields.number(batch) && fields.atEnd();
    };
    outbox.clear();
    handed_bytes = 0;
    // The pieces of each batch, read where its commit is.
    std::map<uint64_t, std::vector<One>> pieces;
    const journal::Survey survey(text);
    for (const journal::Survey::Entry& entry : survey.entries()) {
        std::vector<One> records;
        if (!recordsOf(entry, records))
            return false;
        uint64_t batch = 0;
        if (!records.empty() && batchOf(records.front(), PIECE_RECORD, batch)) {
            std::vector<One>& of = pieces[batch];
            of.insert(of.end(), records.begin() + 1, records.end());
            next_batch = std::max(next_batch, batch + 1);
            continue;
        }
        for (const One& one : records) {
            if (batchOf(one, COMMIT_RECORD, batch)) {
                const auto stored = pieces.find(batch);
                if (stored == pieces.end())
                    continue;
                for (const One& piece : stored->second)
                    if (!apply(piece.payload, piece.at, piece.crc, piece.frameAt, piece.frameBytes))
                        return false;
                pieces.erase(stored);
                continue;
            }
            if (!apply(one.payload, one.at, one.crc, one.frameAt, one.frameBytes))
                return false;
        }
    }
    // A batch never committed was never stored: its records left out, the
    // numbers it took not given again.
    for (const auto& batch : pieces) {
        Held held;
        for (const One& one : batch.second) {
            RecordReader fields(one.payload);
            std::string kind;
            uint64_t group = 0;
            if (!fields.word(kind))
                continue;
            if (kind == OUTBOX_RECORD && fields.number(group)) {
                ++held.announced;
                next_group = std::max(next_group, group + 1);
            } else if (kind == "P") {
                ++held.written;
            }
        }
        logAt(bexl::log::Severity_WARNING,
              "The journal \"" + path + "\" holds pieces of a change never committed (" + heldText(held, true)
                  + "): it was never stored, and is left out.");
    }
    journal_bytes = survey.end();
    const std::vector<journal::Survey::Damage>& damages = survey.damages();
    if (damages.empty())
        return true;
    // What the whole records of a damaged entry held.
    const auto heldIn = [this](const journal::Survey::Damage& damage) {
        Held held;
        held.unreadable = damage.unreadable;
        for (const journal::Survey::Record& record : damage.held) {
            RecordReader fields(record.payload);
            std::string kind;
            std::string word;
            uint32_t n = 0;
            if (!fields.word(kind) || kind == HANDED_ON_RECORD || kind == PIECE_RECORD || kind == COMMIT_RECORD)
                continue;
            uint64_t group = 0;
            uint32_t count = 0;
            if (kind == REPEATED_RECORD && fields.number(group) && fields.word(word) && fields.number(count)) {
                std::string skipped;
                for (uint32_t i = 0; i < count; ++i)
                    fields.word(skipped);
                for (bool more = true; more && fields.number(group);) {
                    for (uint32_t i = 0; more && i < count; ++i)
                        more = fields.word(skipped);
                    held.announced += more ? 1 : 0;
                }
            } else if (kind == OUTBOX_RECORD) {
                ++held.announced;
            } else if (kind == "D") {
                ++held.removed;
            } else if (kind == "P" && fields.number(n) && fields.word(word)) {
                ++held.written;
                try {
                    const api::InstanceRef instance = unmarshal(word, true);
                    if (isJob(instance->getClass()))
                        held.jobs.push_back(InstanceName::display(instance->instanceName(), ConstSessionRef(this)));
                } catch (const std::exception&) {
                    // Counted, not named.
                }
            } else {
                ++held.unreadable;
            }
        }
        return held;
    };
    // A write the process never finished, at the end and alone, was never
    // stored: cut, so that the next append is read after the whole ones.
    if (damages.size() == 1 && damages.front().loss == Loss::UNFINISHED && survey.end() == damages.front().at) {
        logAt(bexl::log::Severity_WARNING, damageText(path, damages.front(), heldIn(damages.front())));
        if (!journal::truncate(path, survey.end()))
            journal_bytes = SIZE_MAX;
        return true;
    }
    // Anything else is said, and the journal kept aside as it was, before
    // a fold writes the files again without the damage; until it has,
    // nothing is appended after it.
    const std::string aside = keepAside(path, text);
    const std::string kept = aside.empty() ? " The journal could not be kept aside: "
                                                 + bexl::sys::sys_err_string(bexl::sys::sys_err_num()) + "."
                                           : " The journal as it was is kept as \"" + aside + "\".";
    for (const journal::Survey::Damage& damage : damages) {
        const std::string said = damageText(path, damage, heldIn(damage)) + kept;
        if (!costs(damage)) {
            logAt(bexl::log::Severity_WARNING, said);
            continue;
        }
        logError(said);
        AdministratorLog::error(said);
    }
    journal_bytes = SIZE_MAX;
    journal_damaged = true;
    foldNow = !aside.empty();
    return true;
}

void AnyClassDefSession::loadCache() const
{
    // Both files as one session's fold left them, never one before it and
    // the other after.
    std::unique_lock<std::mutex> files(cacheFilesLock(cache_db));
    const std::shared_ptr<const StoredFile> file = StoredFile::open(cache_db);
    if (!file)
        failRead("Unable to open ", cache_db, " for reading: ", bexl::sys::sys_err_num());
    std::string text;
    if (!file->readAll(text))
        failRead("Error reading ", cache_db, ": ", bexl::sys::sys_err_num());
    cache_file = file;
    const std::size_t before = subs_cache.size();
    // A failed read leaves no record and no bias behind.
    auto dropAll = [this](const std::string& path, int err) {
        const std::size_t count = inst_cache.size() + subs_cache.size();
        for (const InstCache* cache : {&inst_cache, &subs_cache})
            for (const auto& entry : *cache)
                adjustBias(-heldBias(entry.second));
        InstCache drop_inst;
        InstCache drop_subs;
        drop_inst.swap(inst_cache);
        drop_subs.swap(subs_cache);
        ++cache_changes;
        failRead("Error reading ", path, " after " + std::to_string(count) + " records: ", err);
    };
    RecordReader reader(text);
    uint32_t n = 0;
    std::string word;
    while (reader.number(n) && n != 0 && reader.word(word)) {
        api::InstanceRef inst = unmarshal(word, true);
        InstCacheRec rec(inst, true, n);
        rec.stored = lineIn(file, text, reader.numberAt(), reader.position() - reader.numberAt(), n, word,
                            nullptr, false);
        putRecord(get_cache(inst->getClass()), inst->instanceName(), rec);
    }
    if (!reader.atEnd())
        dropAll(cache_db, errno);
    cache_bytes = text.size();
    bool foldNow = false;
    if (!replayJournal(foldNow))
        dropAll(journalPath(), EINVAL);
    files.unlock();
    fold_at = cache_bytes;
    changes.clear();
    if (foldNow) {
        // The files written again from what was read, the damage kept
        // aside only, before anything else is written.
        StateLock held(this);
        fold(held, false);
    }
    emptyIfAllHandedOn();
    setStatus(LOADED_CACHE);
    const_cast<AnyClassDefSession*>(this)->postCacheLoad();
    if (subs_cache.size() != before)
        const_cast<AnyClassDefSession*>(this)->notifySubscriptionCount(
            static_cast<uint32_t>(before), static_cast<uint32_t>(subs_cache.size()));
}

}  // namespace com::vantor::pelk::tirsa::api::base
