// A pool's space, as one figure: what the pool gives its volumes less what
// its holders hold now (its volumes, and the creations under way for the
// volumes they are still to make). Start, the checks and the charges all
// go through the ledger below, under one lock; a charge that does not fit
// is refused, and the figures a client reads are derived from it alone.
#include "Session.h"

#include <cstdlib>
#include <mutex>
#include <set>

#include "XMLInstanceParser.h"
#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace {

namespace blog = com::vantor::pelk::bexl::log;
using bexl::sys::StackTrack;

void note(blog::Severity severity, unsigned int line, const std::string& text)
{
    xmlreaderLog(severity, __FILE__, line, text);
}

api::Value u64(uint64_t value)
{
    return api::Value(static_cast<api::Value::uint64>(value), api::Type::TYPE_UINT64);
}

// Whether the pool's class has the property (asking the instance for one
// its class lacks is an error).
bool defines(const api::InstanceRef& pool, const char* property)
{
    return pool->getClass().findProperty(property) != nullptr;
}

uint64_t figure(const api::InstanceRef& pool, const char* property)
{
    if (!defines(pool, property))
        return 0;
    const api::FoundProperty found = pool->findProperty(property);
    return found != nullptr && !!found->getValue() ? found->getValue().getUint64() : 0;
}

// A record's unsigned value; 0 without one.
uint64_t recordFigure(const XMLInstance& record, const char* property, uint64_t otherwise = 0)
{
    for (const XMLProperty& p : record.GetXMLPropertyVector())
        if (p.GetName() == property)
            return std::strtoull(p.GetValue().c_str(), nullptr, 10);
    return otherwise;
}

std::string recordText(const XMLInstance& record, const char* property)
{
    for (const XMLProperty& p : record.GetXMLPropertyVector())
        if (p.GetName() == property)
            return p.GetValue();
    return std::string();
}

// Sums never wrap: a holder past the largest figure does not fit anywhere.
bool add(uint64_t& sum, uint64_t more)
{
    if (sum > UINT64_MAX - more)
        return false;
    sum += more;
    return true;
}

}  // namespace

void Session::PoolSums::drop(const std::pair<std::string, std::string>& key, uint64_t bytes)
{
    const auto sum = sums.find(key.first);
    if (sum == sums.end())
        return;
    sum->second -= bytes;
    if (sum->second == 0)
        sums.erase(sum);
}

void Session::PoolSums::put(const std::pair<std::string, std::string>& key, uint64_t bytes)
{
    if (bytes != 0)
        sums[key.first] += bytes;
}

uint64_t Session::PoolSums::of(const std::string& pool) const
{
    const auto sum = sums.find(pool);
    if (sum == sums.end())
        return 0;
    return sum->second > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(sum->second);
}

uint64_t Session::heldOf(const std::string& pool) const
{
    return poolHolders.read([&pool](const auto& holders) { return holders.index().of(pool); });
}

void Session::hold(Change& change, const std::string& pool, const std::string& holder, uint64_t bytes)
{
    if (bytes == 0)
        poolHolders.erase(change, {pool, holder});
    else
        poolHolders.set(change, {pool, holder}, bytes);
}

Session::PoolBase Session::baseOf(Change& change, const api::InstanceRef& pool)
{
    const std::string name = pool->instanceName();
    PoolBase base;
    if (poolBases.find(name, base))
        return base;
    // A pool no record describes (one the rules build) gives what it shows
    // when it is first met, with what its holders hold then.
    const uint64_t held = heldOf(name);
    base.emptyRemaining = figure(pool, "RemainingManagedSpace");
    if (!add(base.emptyRemaining, held))
        base.emptyRemaining = UINT64_MAX;
    base.subscribedRecord = figure(pool, "VantorSubscribedCapacity");
    base.heldRecord = held;
    poolBases.set(change, name, base);
    return base;
}

void Session::figuresOf(const PoolBase& base, uint64_t held, uint64_t& left, uint64_t& subscribed)
{
    left = held > base.emptyRemaining ? 0 : base.emptyRemaining - held;
    subscribed = base.subscribedRecord;
    if (held >= base.heldRecord)
        subscribed = held - base.heldRecord > UINT64_MAX - subscribed ? UINT64_MAX
                                                                     : subscribed + (held - base.heldRecord);
    else
        subscribed = base.heldRecord - held > subscribed ? 0 : subscribed - (base.heldRecord - held);
}

bool Session::givesHeld(const PoolBase& base, const std::string& pool, const std::string& holder,
                        uint64_t bytes) const
{
    const uint64_t before = heldOf(pool);
    unsigned __int128 after = before;
    after -= poolHolders.get({pool, holder});
    after += bytes;
    return after <= base.emptyRemaining || after <= before;
}

bool Session::wouldGive(const api::InstanceRef& pool, const std::string& holder, uint64_t bytes)
{
    std::lock_guard<std::mutex> charging(poolLock);
    // A base first met by a read is the pool's as it shows then: no change.
    Load load;
    return givesHeld(baseOf(load, pool), pool->instanceName(), holder, bytes);
}

void Session::figuresIfHeld(const api::InstanceRef& pool, const std::string& holder, uint64_t bytes,
                            uint64_t& left, uint64_t& subscribed)
{
    std::lock_guard<std::mutex> charging(poolLock);
    Load load;
    const PoolBase base = baseOf(load, pool);
    const std::string name = pool->instanceName();
    unsigned __int128 held = heldOf(name);
    held -= poolHolders.get({name, holder});
    held += bytes;
    figuresOf(base, held > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(held), left, subscribed);
}

void Session::showFigures(Change& change, const api::InstanceRef& pool, const PoolBase& base, uint64_t held)
{
    if (held > base.emptyRemaining)
        note(blog::Severity_ERROR, __LINE__,
             "pool " + pool->instanceName() + " holds " + std::to_string(held) + " of " +
                 std::to_string(base.emptyRemaining));
    uint64_t left = 0;
    uint64_t subscribed = 0;
    figuresOf(base, held, left, subscribed);
    if (defines(pool, "RemainingManagedSpace"))
        change.set(pool, "RemainingManagedSpace", u64(left));
    if (defines(pool, "VantorRemainingRawCapacity"))
        change.set(pool, "VantorRemainingRawCapacity", u64(left));
    if (defines(pool, "VantorSubscribedCapacity"))
        change.set(pool, "VantorSubscribedCapacity", u64(subscribed));
    pool->assurePopulated();
}

uint64_t Session::spaceLeft(const api::InstanceRef& pool)
{
    std::lock_guard<std::mutex> hold(poolLock);
    // A base first met by a read is the pool's as it shows then: no change.
    Load load;
    const PoolBase base = baseOf(load, pool);
    const uint64_t held = heldOf(pool->instanceName());
    return held > base.emptyRemaining ? 0 : base.emptyRemaining - held;
}

bool Session::takeSpace(Change& change, const api::SessionRef& self, const api::InstanceRef& pool,
                        const std::string& holder,
                        uint64_t bytes, const std::string& from, bool announce)
{
    api::InstanceRef charged;
    {
        std::lock_guard<std::mutex> charging(poolLock);
        const std::string name = pool->instanceName();
        const PoolBase base = baseOf(change, pool);
        const uint64_t before = heldOf(name);
        const uint64_t reserved = from.empty() ? 0 : poolHolders.get({name, from});
        const uint64_t holding = poolHolders.get({name, holder});
        // What the charge leaves held, checked before anything changes.
        unsigned __int128 after = before;
        after -= holding;
        if (!from.empty())
            after -= std::min(reserved, bytes);
        after += bytes;
        const uint64_t held = after > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(after);
        // Refused: never clamped to what is left, and nothing changed.
        if (held > base.emptyRemaining && held > before)
            return false;
        if (!from.empty())
            hold(change, name, from, reserved - std::min(reserved, bytes));
        hold(change, name, holder, bytes);
        showFigures(change, pool, base, heldOf(name));
        if (announce)
            charged = snapshotOf(pool);
    }
    // The announcement may go out later (a deferred store) or be read after
    // further charges: it carries the pool as this charge left it.
    if (charged)
        sendIndication(change, LifeCycle::Modification, self, charged);
    return true;
}

uint64_t Session::heldFor(const api::InstanceRef& pool, const std::string& holder)
{
    return poolHolders.get({pool->instanceName(), holder});
}

void Session::basePools(Change& change)
{
    StackTrack track("basePools()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::ClassDef* poolClass = findClass("CIM_StoragePool", true);
    const api::ClassDef* volumeClass = findClass("CIM_StorageVolume", true);
    if (poolClass == nullptr || volumeClass == nullptr)
        return;
    // What the data gives each pool: its own figures, and its volumes' sizes
    // as the data ships them (whatever clients did to them since).
    std::map<std::string, PoolBase> based;
    std::vector<std::pair<std::string, uint64_t>> shippedVolumes;
    for (const XMLClass& records : getXMLClassVectorCopy()) {
        for (const XMLInstance& record : records.GetXMLInstanceVector()) {
            const api::ClassDef* leaf = findClass(record.GetLeafClass(), true);
            if (leaf == nullptr)
                continue;
            if (leaf->isA(*poolClass)) {
                const api::InstanceRef pool = GetInstanceRefFromInstIDMap(record.GetInstanceName());
                if (!pool)
                    continue;
                PoolBase& base = based[pool->instanceName()];
                base.emptyRemaining = recordFigure(record, "RemainingManagedSpace");
                base.subscribedRecord = recordFigure(record, "VantorSubscribedCapacity");
            } else if (leaf->isA(*volumeClass)) {
                const uint64_t blocks = recordFigure(record, "ConsumableBlocks");
                const uint64_t each = recordFigure(record, "BlockSize", 512);
                shippedVolumes.emplace_back(recordText(record, "Caption"),
                                            each != 0 && blocks > UINT64_MAX / each ? UINT64_MAX : blocks * each);
            }
        }
    }
    for (const auto& volume : shippedVolumes) {
        if (volume.first.empty() || volume.first == "pool" || volume.first == "Name")
            continue;
        const api::InstanceRef pool = poolNamed(change, registeredIdOf(volume.first));
        const auto ledger = pool ? based.find(pool->instanceName()) : based.end();
        if (ledger == based.end())
            continue;
        if (!add(ledger->second.emptyRemaining, volume.second) || !add(ledger->second.heldRecord, volume.second))
            note(blog::Severity_ERROR, __LINE__, "pool " + ledger->first + " gives more than can be counted");
    }
    std::lock_guard<std::mutex> charging(poolLock);
    for (auto& entry : based)
        poolBases.set(change, entry.first, entry.second);
}

void Session::countPoolHolders(Change& change)
{
    StackTrack track("countPoolHolders()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::ClassDef* volumeClass = findClass("CIM_StorageVolume", true);
    if (volumeClass == nullptr)
        return;
    // Every volume the session holds: those registered, and those of an
    // earlier run that only the cache file holds yet.
    std::map<std::string, api::InstanceRef> volumes;
    for (const auto& entry : getInstIDMapCopy())
        if (entry.second && entry.second->getClass().isA(*volumeClass))
            volumes.emplace(entry.second->instanceName(), entry.second);
    if (getPersistOperation()) {
        try {
            for (InstanceIteratorRef cached = getCachedInstances(*volumeClass, api::PropertySet::EMPTY);
                 cached->hasNext();) {
                const api::InstanceRef volume = cached->next();
                if (volume)
                    volumes.emplace(volume->instanceName(), volume);
            }
        } catch (const api::Exception& e) {
            logException("countPoolHolders : ", e);
        }
    }
    std::map<std::string, api::InstanceRef> pools;
    std::map<std::string, std::map<std::string, uint64_t>> holders;
    for (const auto& volume : volumes) {
        const api::InstanceRef pool = poolOfVolume(change, volume.second);
        if (!pool)
            continue;
        pools.emplace(pool->instanceName(), pool);
        holders[pool->instanceName()][volume.first] = volumeBytes(volume.second);
    }
    std::lock_guard<std::mutex> charging(poolLock);
    poolHolders.write(change, [&](auto& all) {
        for (auto it = all.map().begin(); it != all.map().end();)
            it = all.erase(it);
    });
    for (auto& entry : holders) {
        baseOf(change, pools[entry.first]);
        for (const auto& holder : entry.second)
            hold(change, entry.first, holder.first, holder.second);
    }
    // Every pool with a ledger shows what its holders leave it.
    const api::ClassDef* poolClass = findClass("CIM_StoragePool", true);
    std::set<const api::Instance*> shown;
    const auto show = [&](const api::InstanceRef& pool) {
        PoolBase base;
        if (pool && poolBases.find(pool->instanceName(), base) && shown.insert(pool.get()).second)
            showFigures(change, pool, base, heldOf(pool->instanceName()));
    };
    for (const auto& entry : pools)
        show(entry.second);
    if (poolClass != nullptr)
        for (const auto& entry : getInstIDMapCopy())
            if (entry.second && entry.second->getClass().isA(*poolClass))
                show(entry.second);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
