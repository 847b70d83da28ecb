// The instance and subscription caches of AnyClassDefSession and their
// cache file: one record per line, the record's session-reference bias in
// decimal, one blank and the instance's full marshalled form.
#include <cerrno>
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
    const bool fresh = putRecord(cache, instance->instanceName(),
                                 InstCacheRec(instance, persist, ses_refs));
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
    CacheFile file(cache_db);
    if (!file.open()) {
        const int err = bexl::sys::sys_err_num();
        if (throw_error)
            throwFileError("Unable to open ", cache_db, " for writing: ", err);
        bexl::log::Module& module = ::com_vantor_pelk_bexl_log_module;
        if (module.isSeveritySatisfied(bexl::log::Severity_ERROR)) {
            bexl::log::Header record(bexl::log::Severity_ERROR, __FILE__, __LINE__);
            record.os() << "Unable to open \"" << cache_db << "\" for writing: " << err
                        << " : " << bexl::sys::sys_err_string(err);
            module += record;
        }
        return;
    }
    std::string line;
    for (const InstCache* cache : {&inst_cache, &subs_cache}) {
        for (const auto& entry : *cache) {
            if (!entry.second.persist)
                continue;
            line = std::to_string(entry.second.ses_rc_bias);
            line += ' ';
            line += entry.second.instance->marshal(true);
            line += '\n';
            if (!file.write(line)) {
                if (throw_error)
                    throwFileError("Error writing ", cache_db, ": ", bexl::sys::sys_err_num());
                return;
            }
        }
    }
    if (!file.commit()) {
        if (throw_error)
            throwFileError("Error writing ", cache_db, ": ", bexl::sys::sys_err_num());
        return;
    }
    clearStatus(CACHE_MODIFIED);
}

void AnyClassDefSession::loadCache() const
{
    std::ifstream in(cache_db, std::ios::in | std::ios::binary);
    if (!in.is_open())
        throwFileError("Unable to open ", cache_db, " for reading: ", bexl::sys::sys_err_num());
    std::ostringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    const std::size_t before = subs_cache.size();
    RecordReader reader(text);
    uint32_t n = 0;
    std::string word;
    while (reader.number(n) && n != 0 && reader.word(word)) {
        api::InstanceRef inst = unmarshal(word, true);
        putRecord(get_cache(inst->getClass()), inst->instanceName(),
                  InstCacheRec(inst, true, n));
    }
    if (!reader.atEnd()) {
        const int err = errno;
        const std::size_t count = inst_cache.size() + subs_cache.size();
        for (const InstCache* cache : {&inst_cache, &subs_cache})
            for (const auto& entry : *cache)
                adjustBias(-static_cast<int64_t>(entry.second.ses_rc_bias));
        InstCache drop_inst;
        InstCache drop_subs;
        drop_inst.swap(inst_cache);
        drop_subs.swap(subs_cache);
        throwFileError("Error reading ", cache_db, " after " + std::to_string(count) + " records: ",
                       err);
    }
    setStatus(LOADED_CACHE);
    const_cast<AnyClassDefSession*>(this)->postCacheLoad();
    if (subs_cache.size() != before)
        const_cast<AnyClassDefSession*>(this)->notifySubscriptionCount(
            static_cast<uint32_t>(before), static_cast<uint32_t>(subs_cache.size()));
}

}  // namespace com::vantor::pelk::tirsa::api::base
