// What follows a new volume: its view (one instance joining volume, pool
// and system), the pool charged with the volume's size, the two
// association records of the view, and the creation and modification
// indications a client's listener sees. Also the one way the session sends
// life-cycle indications.
#include "Session.h"

#include "CallStores.h"
#include "Placement.h"

#include <algorithm>
#include <mutex>
#include <sstream>

#include "XMLInstanceParser.h"
#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/sys/StackTrace.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/ind/Indications.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace {

namespace blog = com::vantor::pelk::bexl::log;
using bexl::sys::StackTrack;
using api::Type;
using api::Value;

void note(blog::Severity severity, unsigned int line, const std::string& text)
{
    xmlreaderLog(severity, __FILE__, line, text);
}

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

Value text(const std::string& value)
{
    return Value(value, Type::TYPE_STRING);
}

Value u64(uint64_t value)
{
    return Value(static_cast<Value::uint64>(value), Type::TYPE_UINT64);
}

Value flag(bool value)
{
    return Value(value, Type::TYPE_BOOLEAN);
}

// Capacities never wrap: a pool charged past empty shows 0.
uint64_t less(uint64_t from, uint64_t amount)
{
    return from > amount ? from - amount : 0;
}

uint64_t plus(uint64_t a, uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

struct Family {
    const char* viewClass;
    const char* volumeClass;
    const char* systemClass;
    const char* poolClass;
    uint64_t spaceConsumed;
    bool setsBlockSize;
    const char* poolAssociation;
    const char* volumeAssociation;
};

const Family FARLIGHT = {"Farl_VolumeView",  "Farl_StorageVolume",
                         "Farl_StorageSystem", "Farl_UnifiedStoragePool",
                         3221225472ULL,       false,
                         "Farl_AllocatedFromStoragePoolView_USP_VV",
                         "Farl_BaseInstance_SV_VV"};
const Family CORVANTA = {"Corv_VolumeView",  "Corv_StorageVolume",
                         "Corv_StorageSystem", "Corv_VirtualProvisioningPool",
                         786432ULL,           true,
                         "Corv_AllocatedFromStoragePoolView_VPP_VV",
                         "Corv_BaseInstance_SV_VV"};

XMLInstance associationRecord(int64_t classId, const char* leafClass, const std::string& antecedent,
                              const std::string& dependent)
{
    XMLInstance record;
    record.SetInstanceName(std::to_string(classId + 200000));
    record.SetLeafClass(leafClass);
    record.AddProperty("Antecedent", "REFERENCE", "TRUE", antecedent);
    record.AddProperty("Dependent", "REFERENCE", "TRUE", dependent);
    return record;
}

// A volume's view of the family, made with its keys and the values that
// follow from the volume, the pool's keys and its element name alone (not
// from the pool's figures); null where the class lacks a key, as the log
// says.
api::InstanceRef makeView(Change& change, const api::SessionRef& session, const api::ClassDef& viewClass,
                          const Family& family, const api::InstanceRef& pool, const api::InstanceRef& volume,
                          const api::Value& elementName)
{
    const std::pair<const char*, Value> keyValues[] = {
        {"SPInstanceID", pool->getProperty("InstanceID").getValue()},
        {"SVDeviceID", volume->getProperty("DeviceID").getValue()},
        {"SVSystemName", volume->getProperty("SystemName").getValue()},
        {"SVCreationClassName", text(family.volumeClass)},
        {"SVSystemCreationClassName", text(family.systemClass)},
        {"SPCreationClassName", text(family.poolClass)},
    };
    api::PropertySet keys(6);
    for (const auto& key : keyValues) {
        const api::PropertyDef* def = viewClass.findProperty(key.first, false);
        if (def == nullptr) {
            note(blog::Severity_ERROR, __LINE__,
                 std::string("send view indication : class ") + family.viewClass + " has no property " + key.first);
            return api::InstanceRef();
        }
        keys.add(api::Property(*def, key.second));
    }
    const api::InstanceRef view = change.make(viewClass, session, keys);
    if (Session::isSmis80version())
        change.set(view, "VantorSpaceConsumed", u64(family.spaceConsumed));
    change.set(view, "AFSPSpaceConsumed", u64(family.spaceConsumed));
    change.set(view, "SVConsumableBlocks", volume->getProperty("ConsumableBlocks").getValue());
    change.set(view, "SVBlockSize", u64(512));
    change.set(view, "VantorDiskDriveType", text("SAS NL_SAS MIXED"));
    // Where the class makes it a key, the view was made with it.
    if (!viewClass.getProperty("SPCreationClassName", false).isKey())
        change.set(view, "SPCreationClassName", text(family.poolClass));
    change.set(view, "VantorSVRewindorEnabled", flag(false));
    change.set(view, "VantorSVIsComposite", flag(false));
    change.set(view, "VantorSVIsMapped", flag(true));
    change.set(view, "VantorSVIsBound", flag(true));
    change.set(view, "VantorSVThinlyProvisioned", flag(contains(pool->instanceName(), "TP000")));
    change.set(view, "VantorSVDataFormat", text("FBA"));
    change.set(view, "SSElementName", text("RAID5"));
    change.set(view, "SVName", elementName);
    change.set(view, "SVElementName", elementName);
    change.set(view, "VantorRaidLevel", text("RAID5"));
    change.set(view, "VantorSVWWN", volume->getProperty("VantorWWN").getValue());
    change.set(view, "SVUsage", Value(uint16_t(2), Type::TYPE_UINT16));
    Value status(Type::TYPE_STRING_ARRAY);
    status.getArray().push_back(text("OK"));
    status.getArray().push_back(text("ONLINE"));
    change.set(view, "StatusDescriptions", status);
    return view;
}

}  // namespace

const char* Session::viewPoolAssociation(bool farlight)
{
    return (farlight ? FARLIGHT : CORVANTA).poolAssociation;
}

const char* Session::viewVolumeAssociation(bool farlight)
{
    return (farlight ? FARLIGHT : CORVANTA).volumeAssociation;
}

void Session::sendIndication(Change& change, LifeCycle kind, const api::SessionRef& session,
                             const api::InstanceRef& source, const api::InstanceRef& previous)
{
    StackTrack track("sendIndication()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const auto announce = [&change](const CallStores::Indication& indication) {
        if (CallStores* call = change.stored())
            call->announce(indication);
        else
            indication->send();
    };
    switch (kind) {
    case LifeCycle::Creation: {
        api::ind::InstCreationRef indication(new api::ind::InstCreation(session));
        indication->setSourceInstance(source);
        announce(indication);
        break;
    }
    case LifeCycle::Modification: {
        api::ind::InstModificationRef indication(new api::ind::InstModification(session));
        indication->setSourceInstance(source);
        if (previous)
            indication->setPreviousInstance(previous);
        announce(indication);
        break;
    }
    case LifeCycle::Deletion: {
        api::ind::InstDeletionRef indication(new api::ind::InstDeletion(session));
        indication->setSourceInstance(source);
        announce(indication);
        break;
    }
    }
}

api::InstanceRef Session::poolNamed(Change& change, const std::string& name)
{
    api::InstanceRef pool = GetInstanceRefFromInstIDMap(name);
    if (pool || name.empty())
        return pool;
    // The creation registered its pool; a session started since (a
    // restarted host reading a cached job) knows it by name only.
    try {
        pool = findInstance(name, api::PropertySet::EMPTY);
    } catch (const api::Exception&) {
    }
    if (pool)
        AddInstanceRefToInstIDMap(change, name, pool);
    return pool;
}

uint64_t Session::volumeBytes(const api::InstanceRef& volume)
{
    // Each value is read before the next look-up, which may let go of the
    // state the first was found in.
    const api::FoundProperty blocks = volume->findProperty("ConsumableBlocks");
    const uint64_t count = blocks != nullptr && !!blocks->getValue() ? blocks->getValue().getUint64() : 0;
    const api::FoundProperty blockSize = volume->findProperty("BlockSize");
    const uint64_t each =
        blockSize != nullptr && !!blockSize->getValue() ? blockSize->getValue().getUint64() : 512;
    return each != 0 && count > UINT64_MAX / each ? UINT64_MAX : count * each;
}

uint64_t Session::blocksFor(uint64_t bytes)
{
    return bytes / 512 + (bytes % 512 != 0 ? 1 : 0);
}

api::InstanceRef Session::poolOfVolume(Change& change, const api::InstanceRef& volume)
{
    const api::FoundProperty caption = volume->findProperty("Caption");
    if (caption == nullptr || !caption->getValue())
        return api::InstanceRef();
    const std::string name = caption->getValue().toString();
    if (name == "pool" || name == "Name")
        return api::InstanceRef();
    const api::InstanceRef pool = poolNamed(change, registeredIdOf(name));
    const api::ClassDef* poolClass = findClass("CIM_StoragePool", true);
    return pool && (poolClass == nullptr || pool->getClass().isA(*poolClass)) ? pool
                                                                             : api::InstanceRef();
}

api::InstanceRef Session::makeViewBeforehand(Change& change, const api::InstanceRef& pool,
                                             const api::InstanceRef& volume, const api::Value& elementName)
{
    const Family& family = contains(pool->instanceName(), "Farlight") ? FARLIGHT : CORVANTA;
    const api::ClassDef* viewClass = findClass(family.viewClass, true);
    if (viewClass == nullptr)
        return api::InstanceRef();
    // A volume whose block size its view would write again (a family that
    // sets it) has its view made as the volume is put in place.
    if (family.setsBlockSize) {
        const api::FoundProperty blockSize = volume->findProperty("BlockSize");
        if (blockSize == nullptr || !blockSize->getValue() || blockSize->getValue().getUint64() != 512)
            return api::InstanceRef();
    }
    return makeView(change, api::SessionRef(this), *viewClass, family, pool, volume, elementName);
}

api::InstanceRef Session::sendVolumeViewIndication(Change& change, const api::SessionRef& session,
                                                   const api::InstanceRef& job,
                                                   const api::InstanceRef& volume,
                                                   const api::InstanceRef& madeView, const api::Instance* madeFor)
{
    StackTrack track("sendVolumeViewIndication()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        Session& self = dynamic_cast<Session&>(*session);
        ChangePlacement into(self, change);
        return self.placeView(into, volume, job->getProperty("ElementName").getValue(), job->instanceName(),
                              madeView, madeFor);
    } catch (const api::Exception& e) {
        std::ostringstream out;
        out << "send view indication : " << e.what() << " @\n";
        if (const auto* trace = dynamic_cast<const bexl::sys::StackTrace*>(&e))
            out << *trace;
        note(blog::Severity_ERROR, __LINE__, out.str());
        if (auto* self = dynamic_cast<Session*>(session.get()))
            self->raiseInAChange(change);
        return api::InstanceRef();
    }
}

api::InstanceRef Session::placeView(Placement& into, const api::InstanceRef& volume, const api::Value& elementName,
                                    const std::string& reservedBy, const api::InstanceRef& madeView,
                                    const api::Instance* madeFor)
{
    Change& change = into.change();
    const api::SessionRef session(this);
    api::InstanceRef view;
    const std::string caption = volume->getProperty("Caption").getValue().getString();
    if (caption == "pool" || caption == "Name")
        return view;

    const api::InstanceRef pool = poolNamed(change, caption);
    if (!pool) {
        note(blog::Severity_ERROR, __LINE__, "send view indication : no pool registered under " + caption);
        return view;
    }
    // A volume of no size has no view; anything else that stops the view
    // once begun fails the change that makes it.
    const api::FoundProperty consumable = volume->findProperty("ConsumableBlocks");
    if (consumable == nullptr) {
        note(blog::Severity_DEBUG, __LINE__, "send view indication : no size for " + volume->instanceName());
        return view;
    }

    const std::string poolName = pool->instanceName();
    const Family& family = contains(poolName, "Farlight") ? FARLIGHT : CORVANTA;
    const api::ClassDef* viewClass = findClass(family.viewClass, true);
    if (viewClass == nullptr) {
        note(blog::Severity_ERROR, __LINE__,
             std::string("send view indication : class ") + family.viewClass + " not found");
        return view;
    }
    if (family.setsBlockSize) {
        // Made of such blocks by its job, the volume holds them already:
        // the same written again would copy all of its values.
        bool holds = false;
        {
            const api::FoundProperty blockSize = volume->findProperty("BlockSize");
            holds = blockSize != nullptr && !!blockSize->getValue() && blockSize->getValue().getUint64() == 512;
        }
        if (!holds)
            change.set(volume, "BlockSize", u64(512));
    }
    // The pool gives what the volume holds, whole blocks; what its job
    // took for it when the job was checked comes first.
    const uint64_t size = volumeBytes(volume);
    const uint64_t remaining = into.poolFigure(pool, "RemainingManagedSpace");
    const uint64_t subscribed = into.poolFigure(pool, "VantorSubscribedCapacity");
    if (!into.charge(pool, volume->instanceName(), size, reservedBy)) {
        note(blog::Severity_ERROR, __LINE__,
             "send view indication : no space left in pool " + caption + " for " + volume->instanceName());
        return view;
    }

    view = madeView && madeFor == pool.get() ? madeView
                                             : makeView(change, session, *viewClass, family, pool, volume, elementName);
    if (!view)
        return view;
    // What follows from the pool as this volume's charge found it.
    change.set(view, "SPPoolID", pool->getProperty("ElementName").getValue());
    into.poolShown(pool);
    const uint64_t total = into.poolFigure(pool, "TotalManagedSpace");
    if (xmlreaderModule().isSeveritySatisfied(blog::Severity_DEBUG))
        note(blog::Severity_DEBUG, __LINE__,
             "poolRef indication tms " + std::to_string(remaining) + " - " + std::to_string(size));
    change.set(view, "VantorSPRemainingManagedSpace", u64(less(remaining, 1073741824ULL)));
    change.set(view, "VantorSPRemainingRawCapacity", u64(less(remaining, 1073741824ULL)));
    change.set(view, "VantorSVMetaDataSubscribedCapacity", u64(plus(size, subscribed)));
    change.set(view, "VantorSPTotalManagedSpace", u64(total));
    change.set(view, "VantorSPTotalRawCapacity", u64(total));
    view->assurePopulated();

    // A subscriber to volumes hears of the new one, as one to views of
    // its view; each as it is now, whatever is sent later.
    into.announceCreation(snapshotOf(volume));
    into.announceCreation(view);

    const std::string viewName = view->instanceName();
    const std::string volumeName = volume->instanceName();
    int64_t ids[5];
    for (int64_t& id : ids)
        id = getNextClassID();
    into.associate(pool.get(), associationRecord(ids[1], family.poolAssociation, poolName, viewName));
    into.associate(view.get(), associationRecord(ids[3], family.volumeAssociation, volumeName, viewName));

    into.jobEntry(volumeName, viewName);
    into.jobEntry(viewName, volumeName);

    into.announcePool(pool);

    into.registerInstance(viewName, view);
    into.putFirst(poolName, view);
    into.cache(view);
    return view;
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
