// The instance and subscription caches of AnyClassDefSession and their
// files. The cache file holds one record per line, the record's
// session-reference bias in decimal, one blank and the instance's full
// marshalled form. Beside it the journal holds the changes since the file
// was written, one framed record per change: "P", the bias and the
// marshalled form of a record put, or "D", the cache ("I" or "S") and the
// name of a record removed, each part after one blank. A write appends the
// changed records to the journal; once the journal has outgrown the cache
// file, the file is written again whole and the journal emptied. Replaying
// a record over a cache that already holds it changes nothing, so a crash
// between those two steps loses nothing.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "com/vantor/pelk/bexl/log/Header.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/sys/system_error.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/base/AnyClassDefSession.h"
#include "com/vantor/pelk/tirsa/api/base/NamespaceNames.h"
#include "com/vantor/pelk/tirsa/api/base/src/Internal.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"

namespace com::vantor::pelk::tirsa::api::base {

using bexl::sys::StackTrack;

namespace {

[[noreturn]] void throwFileError(const std::string& head, const std::string& path,
                                 const std::string& tail, int err)
{
    throw Exception(static_cast<uint32_t>(err), ERROR_CLASS_RESOURCE_UNAVAILABLE,
                    ERROR_FAMILY_FAILED, 0, 0,
                    head + "\"" + path + "\"" + tail + bexl::sys::sys_err_string(err));
}

// A failed write of path: thrown with throw_error; otherwise a failure to
// open is logged at ERROR and a failure to write is left silent.
void failWrite(bool throw_error, bool opening, const std::string& path, int err)
{
    if (throw_error) {
        if (opening)
            throwFileError("Unable to open ", path, " for writing: ", err);
        throwFileError("Error writing ", path, ": ", err);
    }
    if (!opening)
        return;
    bexl::log::Module& module = ::com_vantor_pelk_bexl_log_module;
    if (module.isSeveritySatisfied(bexl::log::Severity_ERROR)) {
        bexl::log::Header record(bexl::log::Severity_ERROR, __FILE__, __LINE__);
        record.os() << "Unable to open \"" << path << "\" for writing: " << err << " : "
                    << bexl::sys::sys_err_string(err);
        module += record;
    }
}

std::string fileText(const std::string& path, bool& opened)
{
    std::ifstream in(path, std::ios::in | std::ios::binary);
    opened = in.is_open();
    if (!opened)
        return std::string();
    std::ostringstream whole;
    whole << in.rdbuf();
    return whole.str();
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads the records of a cache file's text, as a stream read of a number
// and a word would: white space separates, a failed read ends the records.
class RecordReader {
public:
    explicit RecordReader(const std::string& data) : text(data), at(0) {}

    bool number(uint32_t& n)
    {
        skip();
        const std::size_t start = at;
        uint64_t value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            value = value * 10 + static_cast<uint64_t>(text[at] - '0');
            if (value > 0xFFFFFFFFu)
                return false;
            ++at;
        }
        n = static_cast<uint32_t>(value);
        return at > start;
    }

    bool word(std::string& w)
    {
        skip();
        const std::size_t start = at;
        while (at < text.size() && !isSpace(text[at]))
            ++at;
        w.assign(text, start, at - start);
        return at > start;
    }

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

    const std::string& text;
    std::size_t at;
};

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
    auto found = cache.find(name);
    if (found == cache.end()) {
        adjustBias(rec.ses_rc_bias);
        cache.emplace(name, rec);
        return true;
    }
    adjustBias(static_cast<int64_t>(rec.ses_rc_bias) - found->second.ses_rc_bias);
    found->second = rec;
    return false;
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
    noteChange(cache, subscription, name);
    const bool fresh = putRecord(cache, name, InstCacheRec(instance, persist, ses_refs));
    setStatus(CACHE_MODIFIED);
    if (subscription && fresh) {
        const uint32_t n = static_cast<uint32_t>(subs_cache.size());
        notifySubscriptionCount(n - 1, n);
    }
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
    noteChange(cache, subscription, found->first);
    adjustBias(-static_cast<int64_t>(found->second.ses_rc_bias));
    // The record's instance may hold the last outside counts of others: it
    // goes after the map has forgotten it.
    InstCacheRec gone = found->second;
    cache.erase(found);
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
    return found != cache.end() ? found->second.instance : Value::InstanceRef();
}

Session::InstanceIteratorRef AnyClassDefSession::getCachedInstances(
    const api::ClassDef& type, const api::PropertySet&) const
{
    StackTrack mark("getCachedInstances()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    StateLock lock(this);
    meta::InstanceVectorCollectorIterator* iterator = new meta::InstanceVectorCollectorIterator;
    InstanceIteratorRef result(iterator);
    meta::InstanceVectorCollector::InstanceVector& out = iterator->getVector();
    if (type.isA(CIM_IndicationSubscription::classDef())) {
        for (const auto& entry : subs_cache)
            out.push_back(entry.second.instance);
    } else {
        if (!has(LOADED_CACHE))
            load(LOADED_CACHE);
        for (const auto& entry : inst_cache)
            if (entry.second.instance->getClass().isA(type))
                out.push_back(entry.second.instance);
    }
    iterator->setBegin();
    return result;
}

void AnyClassDefSession::noteChange(const InstCache& cache, bool subscription,
                                    const Type::String& name) const
{
    if (changes.find(name) != changes.end())
        return;
    // Unchanged since the last write, the record is on disk when persistent.
    const auto found = cache.find(name);
    changes.emplace(name, Change{subscription, found != cache.end() && found->second.persist});
}

void AnyClassDefSession::flushCachedInstances()
{
    store(true);
}

// ---- the cache file

void AnyClassDefSession::store(bool throw_error) const
{
    StackTrack mark("store()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    StateLock lock(this);
    if (!has(CACHE_MODIFIED))
        return;
    std::string records;
    for (const auto& change : changes) {
        const InstCache& cache = change.second.subscription ? subs_cache : inst_cache;
        const auto found = cache.find(change.first);
        if (found != cache.end() && found->second.persist) {
            std::string put = "P ";
            put += std::to_string(found->second.ses_rc_bias);
            put += ' ';
            put += found->second.instance->marshal(true);
            records += journal::frame(put);
        } else if (change.second.stored) {
            std::string removal = change.second.subscription ? "D S " : "D I ";
            removal += change.first;
            records += journal::frame(removal);
        }
    }
    if (!records.empty()) {
        const std::string path = journalPath();
        const journal::Append done = journal::append(path, records);
        if (done != journal::Append::DONE) {
            const int err = bexl::sys::sys_err_num();
            // What a failed append left behind is not to be appended to:
            // the next write folds.
            if (done == journal::Append::FAILED)
                journal_bytes = SIZE_MAX;
            failWrite(throw_error, done == journal::Append::NOT_OPENED, path, err);
            return;
        }
        journal_bytes = journal_bytes > SIZE_MAX - records.size() ? SIZE_MAX
                                                                  : journal_bytes + records.size();
    }
    // The changes are on disk.
    changes.clear();
    clearStatus(CACHE_MODIFIED);
    // Written whole only as often as the journal has grown by the file's
    // size, a write costs in proportion to what it changes.
    if (journal_bytes > cache_bytes)
        fold(throw_error);
}

void AnyClassDefSession::fold(bool throw_error) const
{
    CacheFile file(cache_db);
    if (!file.open()) {
        failWrite(throw_error, true, cache_db, bexl::sys::sys_err_num());
        return;
    }
    std::size_t written = 0;
    std::string line;
    for (const InstCache* cache : {&inst_cache, &subs_cache}) {
        for (const auto& entry : *cache) {
            if (!entry.second.persist)
                continue;
            line = std::to_string(entry.second.ses_rc_bias);
            line += ' ';
            line += entry.second.instance->marshal(true);
            line += '\n';
            written += line.size();
            if (!file.write(line)) {
                failWrite(throw_error, false, cache_db, bexl::sys::sys_err_num());
                return;
            }
        }
    }
    if (!file.commit()) {
        failWrite(throw_error, false, cache_db, bexl::sys::sys_err_num());
        return;
    }
    cache_bytes = written;
    // The new file holds every record of the journal: left in place, the
    // journal would replay to the same caches.
    if (!journal::truncate(journalPath(), 0)) {
        failWrite(throw_error, false, journalPath(), bexl::sys::sys_err_num());
        return;
    }
    journal_bytes = 0;
}

bool AnyClassDefSession::replayJournal() const
{
    const std::string path = journalPath();
    bool opened = false;
    const std::string text = fileText(path, opened);
    if (!opened) {
        const int err = bexl::sys::sys_err_num();
        if (err == ENOENT) {
            journal_bytes = 0;
            return true;
        }
        throwFileError("Unable to open ", path, " for reading: ", err);
    }
    journal::Reader reader(text);
    std::string payload;
    while (reader.next(payload)) {
        RecordReader fields(payload);
        std::string kind;
        std::string word;
        uint32_t n = 0;
        if (!fields.word(kind))
            return false;
        if (kind == "P" && fields.number(n) && fields.word(word) && fields.atEnd()) {
            api::InstanceRef inst = unmarshal(word, true);
            putRecord(get_cache(inst->getClass()), inst->instanceName(),
                      InstCacheRec(inst, true, n));
            continue;
        }
        // A removed name runs to the end of the record, blanks and all.
        const std::size_t name_at = 4;
        if (kind == "D" && payload.size() > name_at && payload[1] == ' ' && payload[3] == ' '
            && (payload[2] == 'I' || payload[2] == 'S')) {
            InstCache& cache = payload[2] == 'S' ? subs_cache : inst_cache;
            const auto found = cache.find(payload.substr(name_at));
            if (found != cache.end()) {
                adjustBias(-static_cast<int64_t>(found->second.ses_rc_bias));
                InstCacheRec gone = found->second;
                cache.erase(found);
            }
            continue;
        }
        return false;
    }
    journal_bytes = reader.end();
    // A record cut by a crash goes, so that the next append is read after
    // the whole ones.
    if (reader.end() < text.size() && !journal::truncate(path, reader.end()))
        journal_bytes = SIZE_MAX;
    return true;
}

void AnyClassDefSession::loadCache() const
{
    bool opened = false;
    const std::string text = fileText(cache_db, opened);
    if (!opened)
        throwFileError("Unable to open ", cache_db, " for reading: ", bexl::sys::sys_err_num());
    const std::size_t before = subs_cache.size();
    // A failed read leaves no record and no bias behind.
    auto dropAll = [this](const std::string& path, int err) {
        const std::size_t count = inst_cache.size() + subs_cache.size();
        for (const InstCache* cache : {&inst_cache, &subs_cache})
            for (const auto& entry : *cache)
                adjustBias(-static_cast<int64_t>(entry.second.ses_rc_bias));
        InstCache drop_inst;
        InstCache drop_subs;
        drop_inst.swap(inst_cache);
        drop_subs.swap(subs_cache);
        throwFileError("Error reading ", path, " after " + std::to_string(count) + " records: ",
                       err);
    };
    RecordReader reader(text);
    uint32_t n = 0;
    std::string word;
    while (reader.number(n) && n != 0 && reader.word(word)) {
        api::InstanceRef inst = unmarshal(word, true);
        putRecord(get_cache(inst->getClass()), inst->instanceName(),
                  InstCacheRec(inst, true, n));
    }
    if (!reader.atEnd())
        dropAll(cache_db, errno);
    cache_bytes = text.size();
    if (!replayJournal())
        dropAll(journalPath(), EINVAL);
    changes.clear();
    setStatus(LOADED_CACHE);
    const_cast<AnyClassDefSession*>(this)->postCacheLoad();
    if (subs_cache.size() != before)
        const_cast<AnyClassDefSession*>(this)->notifySubscriptionCount(
            static_cast<uint32_t>(before), static_cast<uint32_t>(subs_cache.size()));
}

}  // namespace com::vantor::pelk::tirsa::api::base
