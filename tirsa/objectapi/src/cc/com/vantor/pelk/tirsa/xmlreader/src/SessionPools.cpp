// A pool's space, as one figure: what the pool gives its volumes less what
// its holders hold now (its volumes, and the creations under way for the
// volumes they are still to make). Start, the checks and the charges all
// go through the ledger below, under one lock; a charge that does not fit
// is refused, and the figures a client reads are derived from it alone.
#include "Session.h"
#include "CallStores.h"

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
    const api::Property* found = pool->findProperty(property);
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

uint64_t Session::PoolLedger::of(const std::string& holder) const
{
    const auto found = holders.find(holder);
    return found == holders.end() ? 0 : found->second;
}

void Session::PoolLedger::hold(const std::string& holder, uint64_t bytes)
{
    const auto found = holders.find(holder);
    if (found != holders.end()) {
        sum -= found->second;
        if (bytes == 0)
            holders.erase(found);
        else
            found->second = bytes;
    } else if (bytes != 0) {
        holders.emplace(holder, bytes);
    }
    sum += bytes;
}

void Session::PoolLedger::replace(std::map<std::string, uint64_t>& next)
{
    holders.swap(next);
    sum = 0;
    for (const auto& entry : holders)
        sum += entry.second;
}

uint64_t Session::PoolLedger::held() const
{
    return sum > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(sum);
}

Session::PoolLedger& Session::ledgerOf(const api::InstanceRef& pool)
{
    PoolLedger& ledger = poolLedgers[pool->instanceName()];
    // A pool no record describes (one the rules build) gives what it shows
    // when it is first met, with what its holders hold then.
    if (!ledger.based) {
        ledger.based = true;
        const uint64_t held = ledger.held();
        ledger.emptyRemaining = figure(pool, "RemainingManagedSpace");
        if (!add(ledger.emptyRemaining, held))
            ledger.emptyRemaining = UINT64_MAX;
        ledger.subscribedRecord = figure(pool, "VantorSubscribedCapacity");
        ledger.heldRecord = held;
    }
    return ledger;
}

void Session::showFigures(const api::InstanceRef& pool, const PoolLedger& ledger)
{
    const uint64_t held = ledger.held();
    if (held > ledger.emptyRemaining)
        note(blog::Severity_ERROR, __LINE__,
             "pool " + pool->instanceName() + " holds " + std::to_string(held) + " of " +
                 std::to_string(ledger.emptyRemaining));
    const uint64_t left = held > ledger.emptyRemaining ? 0 : ledger.emptyRemaining - held;
    uint64_t subscribed = ledger.subscribedRecord;
    if (held >= ledger.heldRecord)
        subscribed = held - ledger.heldRecord > UINT64_MAX - subscribed ? UINT64_MAX
                                                                         : subscribed + (held - ledger.heldRecord);
    else
        subscribed = ledger.heldRecord - held > subscribed ? 0 : subscribed - (ledger.heldRecord - held);
    if (defines(pool, "RemainingManagedSpace"))
        pool->setProperty("RemainingManagedSpace", u64(left));
    if (defines(pool, "VantorRemainingRawCapacity"))
        pool->setProperty("VantorRemainingRawCapacity", u64(left));
    if (defines(pool, "VantorSubscribedCapacity"))
        pool->setProperty("VantorSubscribedCapacity", u64(subscribed));
    pool->assurePopulated();
}

uint64_t Session::spaceLeft(const api::InstanceRef& pool)
{
    std::lock_guard<std::mutex> hold(poolLock);
    const PoolLedger& ledger = ledgerOf(pool);
    const uint64_t held = ledger.held();
    return held > ledger.emptyRemaining ? 0 : ledger.emptyRemaining - held;
}

bool Session::takeSpace(const api::SessionRef& self, const api::InstanceRef& pool, const std::string& holder,
                        uint64_t bytes, const std::string& from, bool announce)
{
    api::InstanceRef charged;
    {
        std::lock_guard<std::mutex> hold(poolLock);
        PoolLedger& ledger = ledgerOf(pool);
        const uint64_t before = ledger.held();
        const uint64_t reserved = from.empty() ? 0 : ledger.of(from);
        const uint64_t holding = ledger.of(holder);
        if (!from.empty())
            ledger.hold(from, reserved - std::min(reserved, bytes));
        ledger.hold(holder, bytes);
        const uint64_t held = ledger.held();
        // Refused: never clamped to what is left, and nothing changed.
        if (held > ledger.emptyRemaining && held > before) {
            ledger.hold(holder, holding);
            if (!from.empty())
                ledger.hold(from, reserved);
            return false;
        }
        showFigures(pool, ledger);
        if (announce)
            charged = snapshotOf(pool);
        CallStores::onFailure(*this, [this, pool, holder, holding, from, reserved] {
            std::lock_guard<std::mutex> again(poolLock);
            PoolLedger& back = ledgerOf(pool);
            back.hold(holder, holding);
            if (!from.empty())
                back.hold(from, reserved);
            showFigures(pool, back);
        });
    }
    // The announcement may go out later (a deferred store) or be read after
    // further charges: it carries the pool as this charge left it.
    if (charged)
        sendIndication(LifeCycle::Modification, self, charged);
    return true;
}

uint64_t Session::heldFor(const api::InstanceRef& pool, const std::string& holder)
{
    std::lock_guard<std::mutex> hold(poolLock);
    const PoolLedger& ledger = ledgerOf(pool);
    return ledger.of(holder);
}

void Session::basePools()
{
    StackTrack track("basePools()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::ClassDef* poolClass = findClass("CIM_StoragePool", true);
    const api::ClassDef* volumeClass = findClass("CIM_StorageVolume", true);
    if (poolClass == nullptr || volumeClass == nullptr)
        return;
    // What the data gives each pool: its own figures, and its volumes' sizes
    // as the data ships them (whatever clients did to them since).
    std::map<std::string, PoolLedger> based;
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
                PoolLedger& ledger = based[pool->instanceName()];
                ledger.based = true;
                ledger.emptyRemaining = recordFigure(record, "RemainingManagedSpace");
                ledger.subscribedRecord = recordFigure(record, "VantorSubscribedCapacity");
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
        const api::InstanceRef pool = poolNamed(registeredIdOf(volume.first));
        const auto ledger = pool ? based.find(pool->instanceName()) : based.end();
        if (ledger == based.end())
            continue;
        if (!add(ledger->second.emptyRemaining, volume.second) || !add(ledger->second.heldRecord, volume.second))
            note(blog::Severity_ERROR, __LINE__, "pool " + ledger->first + " gives more than can be counted");
    }
    std::lock_guard<std::mutex> hold(poolLock);
    for (auto& entry : based)
        poolLedgers[entry.first] = std::move(entry.second);
}

void Session::countPoolHolders()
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
        const api::InstanceRef pool = poolOfVolume(volume.second);
        if (!pool)
            continue;
        pools.emplace(pool->instanceName(), pool);
        holders[pool->instanceName()][volume.first] = volumeBytes(volume.second);
    }
    std::lock_guard<std::mutex> hold(poolLock);
    for (auto& entry : poolLedgers) {
        std::map<std::string, uint64_t> none;
        entry.second.replace(none);
    }
    for (auto& entry : holders) {
        PoolLedger& ledger = ledgerOf(pools[entry.first]);
        ledger.replace(entry.second);
    }
    // Every pool with a ledger shows what its holders leave it.
    const api::ClassDef* poolClass = findClass("CIM_StoragePool", true);
    std::set<const api::Instance*> shown;
    const auto show = [&](const api::InstanceRef& pool) {
        const auto ledger = pool ? poolLedgers.find(pool->instanceName()) : poolLedgers.end();
        if (ledger != poolLedgers.end() && shown.insert(pool.get()).second)
            showFigures(pool, ledger->second);
    };
    for (const auto& entry : pools)
        show(entry.second);
    if (poolClass != nullptr)
        for (const auto& entry : getInstIDMapCopy())
            if (entry.second && entry.second->getClass().isA(*poolClass))
                show(entry.second);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
