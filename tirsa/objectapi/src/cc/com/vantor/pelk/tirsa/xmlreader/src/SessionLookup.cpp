// The session's lookup of one instance by its name text. Substring tests
// on the name route it to a step for its class: jobs are read as they
// are, views, volumes and services come from the maps or the cache,
// and a few array-level instances that the data does not hold are made on
// the spot, each only where the model has the object the name denotes.
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CallStores.h"
#include "Instance/Instance.h"
#include "Session.h"
#include "XMLDataApi.h"
#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/LogTypes.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace blog = com::vantor::pelk::bexl::log;
using com::vantor::pelk::bexl::sys::StackTrack;
using api::Type;

namespace {

bool logs(blog::Severity severity)
{
    return xmlreaderModule().isSeveritySatisfied(severity);
}

void debug(unsigned int line, const std::string& text)
{
    if (logs(blog::Severity_DEBUG))
        xmlreaderLog(blog::Severity_DEBUG, __FILE__, line, text);
}

void error(unsigned int line, const std::string& text)
{
    if (logs(blog::Severity_ERROR))
        xmlreaderLog(blog::Severity_ERROR, __FILE__, line, text);
}

// The step handler's record of a caught exception.
void caught(unsigned int line, const char* handler, const api::Exception& e)
{
    if (!logs(blog::Severity_ERROR))
        return;
    std::ostringstream text;
    text << handler << e.what() << " @\n" << static_cast<const bexl::sys::StackTrace&>(e);
    xmlreaderLog(blog::Severity_ERROR, __FILE__, line, text.str());
}

std::string address(const api::InstanceRef& ref)
{
    std::ostringstream text;
    text << static_cast<const void*>(ref.get());
    return text.str();
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// ---- the names the lookup tells apart

enum class Test {
    FarlightPool,        // step 1
    Job,                 // step 2
    VolumeView,          // step 3
    MaskingView,         // step 4
    ManifestCollection,  // step 5
    SnapshotSync,        // step 6
    ReplicationService,  // step 7
    SafsState,           // step 8
    Volume,              // step 9
    HardwareID,          // step 10.2: each text followed directly by PLUS
    PoolSetting,         // step 10.4
    StorageSystem,       // step 10.4
};

struct NameTest {
    Test test;
    std::vector<const char*> any;  // one of them selects the test
    const char* unless;            // none, or a text that rules it out
};

const NameTest NAME_TESTS[] = {
    {Test::FarlightPool,
     {"Farl_UnifiedStoragePool%InstanceID=FARLIGHT", "vantor:Farl_DeviceStoragePool%InstanceID=FARLIGHT"},
     nullptr},
    {Test::Job, {"QX_ConcreteJob", "QX_CONCRETEJOB"}, nullptr},
    {Test::VolumeView, {"Farl_VolumeView", "Corv_VolumeView", "FARL_VOLUMEVIEW", "CORV_VOLUMEVIEW"}, nullptr},
    {Test::MaskingView, {"LunMaskingView", "LUNMASKINGVIEW"}, nullptr},
    {Test::ManifestCollection, {"_ManifestCollection", "_MANIFESTCOLLECTION"}, nullptr},
    {Test::SnapshotSync, {"QX_StorageSynchronized_SV_SV"}, nullptr},
    {Test::ReplicationService, {"Corv_xReplicationService"}, "Corv_ReplicationServiceCapabilities"},
    {Test::SafsState, {"Farl_SettingsDefineState_SV_SAFS", "FARL_SETTINGSDEFINESTATE_SV_SAFS"}, nullptr},
    {Test::Volume, {"StorageVolume", "STORAGEVOLUME"}, nullptr},
    {Test::HardwareID,
     {"QX_StorageHardwareID%InstanceID=W", "QX_StorageHardwareID%InstanceID=I",
      "QX_STORAGEHARDWAREID%INSTANCEID=W", "QX_STORAGEHARDWAREID%INSTANCEID=I"},
     nullptr},
    {Test::PoolSetting, {"Farl_StoragePoolSetting", "FARL_STORAGEPOOLSETTING"}, nullptr},
    {Test::StorageSystem, {"vantor:Corv_StorageSystem", "vantor:Farl_StorageSystem"}, nullptr},
};

bool passes(const std::string& name, Test test, const std::string& plus)
{
    for (const NameTest& row : NAME_TESTS) {
        if (row.test != test)
            continue;
        if (row.unless != nullptr && contains(name, row.unless))
            return false;
        for (const char* text : row.any) {
            if (contains(name, test == Test::HardwareID ? text + plus : std::string(text)))
                return true;
        }
        return false;
    }
    return false;
}

// The steps 2 to 9 in the order they are tried; the first that passes
// takes the name.
const Test ROUTED[] = {Test::Job,          Test::VolumeView,         Test::MaskingView,
                       Test::ManifestCollection, Test::SnapshotSync, Test::ReplicationService,
                       Test::SafsState,    Test::Volume};

const char HARDWARE_ID_DEFAULT[] = "W+90000000000000009000000000000009";
const char POOL_SETTING_ID[] = "1111111111";
const char POOL_TEXT[] = "11111111111";
const char SYSTEM_NAME_DEFAULT[] = "111111111111111";
const char MASKING_DEVICE[] = "DeviceID=CORVANTA";
// "+", the array's 12-character serial number and the next "+".
const std::size_t MASKING_SERIAL = 14;

std::string afterLastEquals(const std::string& name)
{
    const std::size_t equals = name.rfind('=');
    return equals == std::string::npos ? std::string() : name.substr(equals + 1);
}

typedef std::vector<std::pair<const char*, api::Value>> KeyList;

// The association class the name denotes; null for any other name.
const api::ClassDef* associationNamed(const Session& session, const std::string& name)
{
    // An association's name holds its ends' names, escaped.
    if (name.find("\\%") == std::string::npos)
        return nullptr;
    try {
        const api::ClassDef* type = session.findClass(api::InstanceName::getClassName(name));
        return type != nullptr && type->isA(api::Association::classDef()) ? type : nullptr;
    } catch (const api::Exception&) {
        return nullptr;
    }
}

}  // namespace

const char Session::DELETED_HARDWARE_ID[] = "deleted hardware ID ";

api::InstanceRef Session::findAssociation(const std::string& name, const api::ClassDef& type,
                                          const api::PropertySet& constraints) const
{
    StackTrack track("findAssociation()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::SessionRef self(const_cast<Session*>(this));
    // Registered, a record of the data or kept in the cache.
    api::InstanceRef found = GetInstanceRefFromInstIDMap(name);
    if (found)
        return found;
    found = AnyClassDefSession::findInstance(name, constraints);
    if (found)
        return found;
    // Else one its ends answer for, as its enumeration lists it. A member,
    // a part or a dependant is asked first: it has the fewest.
    api::PropertySet keys;
    api::InstanceName::decode(keys, name, self);
    std::vector<std::pair<std::string, api::InstanceRef>> ends;
    for (CI_AutoPtr_U<api::ConstPropertyIterator> p = static_cast<const api::PropertySet&>(keys).getAll();
         p->hasNext();) {
        const api::Property& key = p->next();
        const api::Value& value = key.getValue();
        if (value.isAssigned() && value.getType().getType() == Type::TYPE_REFERENCE && value.getReference())
            ends.emplace(ends.begin(), key.getName(), value.getReference());
    }
    for (const auto& end : ends) {
        // The end as the session holds it, whose lists the rules read.
        const std::string endName = end.second->instanceName();
        api::InstanceRef source = GetInstanceRefFromInstIDMap(registeredIdOf(endName));
        if (!source)
            source = end.second;
        api::meta::InstanceVectorCollector answer;
        api::XMLDataApi::getReferences(self, answer, source, api::Instance::classDef(), type, end.first,
                                       constraints);
        for (const api::InstanceRef& candidate : answer.getVector())
            if (candidate && api::InstanceName::equal(candidate->instanceName(), name, self))
                return candidate;
    }
    return api::InstanceRef();
}

api::InstanceRef Session::snapshotOf(const api::InstanceRef& instance)
{
    // A simulated instance's copy shares the values as they are, which
    // never change.
    if (const auto* simulated = dynamic_cast<const Instance*>(instance.get()))
        return api::InstanceRef(new Instance(*simulated));
    api::PropertySet keys;
    std::vector<std::pair<std::string, api::Value>> others;
    CI_AutoPtr_U<api::ConstPropertyIterator> properties = instance->getProperties(false);
    while (properties->hasNext()) {
        const api::Property& p = properties->next();
        if (p.isKey())
            keys.add(p);
        else
            others.emplace_back(p.getName(), p.getValue());
    }
    const api::InstanceRef copy =
        Instance::NewInstance(instance->getSession(), instance->getClass(), keys, api::PropertySet::EMPTY);
    Instance& simulated = dynamic_cast<Instance&>(*copy);
    for (const auto& p : others)
        simulated.privilegedSetProperty(p.first, p.second);
    return copy;
}


// An instance of the class with the keys; null and one ERROR line when the
// class or a key is not defined.
static api::InstanceRef makeKeyed(const Session& session, const char* className, const KeyList& keyList)
{
    const api::ClassDef* type = session.findClass(className, true);
    if (type == nullptr) {
        error(__LINE__, std::string("findInstance class ") + className + " is not defined");
        return api::InstanceRef();
    }
    api::PropertySet keys(static_cast<uint32_t>(keyList.size()));
    for (const auto& key : keyList) {
        const api::PropertyDef* def = type->findProperty(key.first, false);
        if (def == nullptr) {
            error(__LINE__, std::string("findInstance class ") + className + " has no property " +
                                key.first);
            return api::InstanceRef();
        }
        keys.add(api::Property(*def, key.second));
    }
    return type->newInstance(api::SessionRef(const_cast<Session*>(&session)), keys,
                             api::PropertySet::EMPTY);
}

api::InstanceRef Session::getInstance(const std::string& name, const api::PropertySet& constraints) const
{
    StackTrack track("getInstance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::InstanceRef found = findInstance(name, constraints);
    if (found)
        return found;
    // The family already says "not found"; the detail names the object alone,
    // as the in-process lookup does, so that a client reads it once.
    throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0, 0, name);
}

api::InstanceRef Session::findInstance(const std::string& requested,
                                       const api::PropertySet& constraints) const
{
    StackTrack track("findInstance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const ReadLock reading(*this);
    Session& self = *const_cast<Session*>(this);
    // What a read makes (an element a name denotes that the data and the
    // store give) comes in as a load: no change.
    Load load;
    const std::string plus = sharedText(PLUS);
    std::string name = requested;

    // 1: Farlight pools are known by the family's mixed-case name.
    if (passes(name, Test::FarlightPool, plus)) {
        const std::size_t equals = name.rfind('=');
        name.replace(equals + 1, 8, "Farlight");
        debug(__LINE__, "findInstance " + name);
    }

    Test step = Test::StorageSystem;  // none of 2 to 9
    for (Test test : ROUTED) {
        if (passes(name, test, plus)) {
            step = test;
            break;
        }
    }

    // An association's name holds its ends' names, which the tests of the
    // steps would take for its own; the records kept apart by the steps
    // below are read as those steps read them.
    if (step != Test::SnapshotSync && step != Test::SafsState)
        if (const api::ClassDef* association = associationNamed(*this, name)) {
            try {
                return findAssociation(name, *association, constraints);
            } catch (const api::Exception& e) {
                caught(__LINE__, "findInstance association : ", e);
                return api::InstanceRef();
            }
        }

    api::InstanceRef ref;
    switch (step) {
    case Test::Job:
        try {
            // Its end and steps change it in changes of their own, which
            // readers see once each is stored: the answer holds the job as
            // it is now, whatever comes later.
            ref = self.getJob(name, constraints);
            return ref ? snapshotOf(ref) : ref;
        } catch (const api::Exception& e) {
            caught(__LINE__, "findinstance job : ", e);
            throw;
        }

    case Test::VolumeView:
        try {
            ref = GetInstanceRefFromInstIDMap(name);
            if (!ref) {
                ref = AnyClassDefSession::findInstance(name, constraints);
                debug(__LINE__, "findInstance look in cache  " + address(ref) + " " + name);
            }
        } catch (const api::Exception& e) {
            caught(__LINE__, "findinstance Volume : ", e);
        }
        return ref;

    case Test::MaskingView:
        try {
            ref = GetInstanceRefFromInstIDMap(name);
            if (!ref) {
                const std::size_t at = name.find(MASKING_DEVICE);
                if (!isSmis80version() && at != std::string::npos) {
                    // The view is cached under its own name alone.
                    name.replace(at, sizeof MASKING_DEVICE - 1 + MASKING_SERIAL, "DeviceID=");
                    ref = AnyClassDefSession::findInstance(name, constraints);
                    debug(__LINE__, "findInstance return view " + name);
                } else {
                    ref = AnyClassDefSession::findInstance(name, constraints);
                    debug(__LINE__, "findInstance look in cache " + name);
                }
            }
        } catch (const api::Exception& e) {
            caught(__LINE__, "findinstance Volume : ", e);
        }
        return ref;

    case Test::ManifestCollection:
        try {
            ref = GetInstanceRefFromInstIDMap(name);
        } catch (const api::Exception& e) {
            caught(__LINE__, "findinstance manifestRef : ", e);
        }
        return ref;

    case Test::SnapshotSync:
        try {
            // Only read: the reference parameters of a synchronization
            // change come through here before the change runs, so a write
            // here would undo the states the records were left in.
            ref = GetInstanceRefFromInstIDMap(name);
            if (!ref)
                error(__LINE__, "findInstance not found " + name);
        } catch (const api::Exception& e) {
            caught(__LINE__, "findinstance snapAssocRef : ", e);
            return api::InstanceRef();
        }
        return ref;

    case Test::ReplicationService:
        try {
            try {
                debug(__LINE__, "findInstance Replication " + name);
                const api::InstanceRef found = GetInstanceRefFromKeyPropsMap(name);
                if (found) {
                    debug(__LINE__, "findInstance got ! " + found->instanceName());
                    return found;
                }
                debug(__LINE__, "findInstance not found in persited map ");
            } catch (const api::Exception& e) {
                caught(__LINE__, "getJob : ", e);
            }
            ref = makeKeyed(*this, "Corv_ReplicationService",
                            {{"CreationClassName", api::Value("Corv_ReplicationService", Type::TYPE_STRING)},
                             {"Name", api::Value("VantorReplicationService", Type::TYPE_STRING)},
                             {"SystemCreationClassName", api::Value("Corv_StorageSystem", Type::TYPE_STRING)},
                             {"SystemName", api::Value("CORVANTA+11111111111111", Type::TYPE_STRING)}});
            if (ref)
                debug(__LINE__, "findInstance made  " + ref->instanceName());
        } catch (const api::Exception& e) {
            caught(__LINE__, "findinstance VantorReplicationService : ", e);
        }
        return ref;

    case Test::SafsState:
        try {
            ref = GetInstanceRefFromInstIDMap(name);
        } catch (const api::Exception& e) {
            caught(__LINE__, "findinstance safsAssocRef : ", e);
        }
        return ref;

    case Test::Volume:
        try {
            ref = GetInstanceRefFromInstIDMap(name);
            if (ref)
                return ref;
            ref = AnyClassDefSession::findInstance(name, constraints);
            debug(__LINE__, "findInstance look in cache " + name + " ref=" + address(ref));
            // A volume the session made and paired with its view, but no
            // longer holds, is made again; a name of no such volume
            // denotes nothing.
            if (!ref && !GetInstanceRefFromJobVolRefMap(name).empty()) {
                const std::size_t cut = name.find("%SystemCreationClassName");
                api::InstanceRef job = self.makeDummyJob(load, name.substr(0, cut));
                if (!job)
                    return ref;
                ref = self.makeAVolume(load, job, "1");
                if (!ref)
                    return ref;
                load.set(ref, "ElementName", api::Value("dummy", Type::TYPE_STRING));
                ref->assurePopulated();
                debug(__LINE__, "findInstance made ref=" + ref->instanceName());
                self.AddInstanceRefToInstIDMap(load, ref->instanceName(), ref);
            }
        } catch (const api::Exception& e) {
            caught(__LINE__, "findinstance Volume : ", e);
        }
        return ref;

    default:
        break;
    }

    // 10: every other name.
    api::InstanceRef inst;
    try {
        inst = GetInstanceRefFromInstIDMap(name);
        // A host port of the data is registered under its record's name.
        if (!inst && passes(name, Test::HardwareID, plus) && plus != "+")
            inst = GetInstanceRefFromInstIDMap(api::XMLDataApi::recordText(name));
        if (!inst && passes(name, Test::HardwareID, plus)) {
            // One a group holds is the one it holds.
            inst = GetInstanceRefFromKeyPropsMap(name);
            if (inst)
                return inst;
            const std::string id = contains(name, "InstanceID") ? afterLastEquals(name)
                                                                : std::string(HARDWARE_ID_DEFAULT);
            // A port a client deleted is not made again from its name.
            if (!GetInstanceRefFromJobVolRefMap(DELETED_HARDWARE_ID + id).empty())
                return inst;
            // Any host's port is answered as the array would see it; the
            // array keeps none for a read, only CreateStorageHardwareID does.
            debug(__LINE__, "findInstance QX_StorageHardwareID create " + name);
            inst = makeKeyed(*this, "QX_StorageHardwareID",
                             {{"InstanceID", api::Value(id, Type::TYPE_STRING)}});
            if (inst)
                Instance::identifyHardwareId(load, *inst);
            return inst;
        }
        if (!inst)
            inst = GetInstanceRefFromKeyPropsMap(name);
        // A record of the data that no enumeration has registered yet is
        // still the instance the name denotes.
        if (!inst)
            inst = AnyClassDefSession::findInstance(name, constraints);
        const bool missing = !inst;
        if (missing && passes(name, Test::PoolSetting, plus) && holdsFarlightArray()) {
            inst = makeKeyed(*this, "Farl_StoragePoolSetting",
                             {{"InstanceID", api::Value(POOL_SETTING_ID, Type::TYPE_STRING)}});
            if (inst) {
                std::vector<std::string> parts;
                split(parts, POOL_TEXT, plus);
                std::string pool = parts.empty() ? std::string() : parts[0];
                if (parts.size() > 1)
                    pool += plus + parts[1];
                load.set(inst, "ThinProvisionedPoolType", api::Value(uint16_t(7), Type::TYPE_UINT16));
                load.set(inst, "VantorUniqueID",
                                  api::Value(std::to_string(uniqueID.load()), Type::TYPE_STRING));
                load.set(inst, "VantorRaidLevel",
                                  api::Value("Setting for storage pool on " + pool, Type::TYPE_STRING));
                load.set(inst, "VantorStorageSettingType", api::Value(uint16_t(1), Type::TYPE_UINT16));
                load.set(inst, "VantorPottedSetting", api::Value(false, Type::TYPE_BOOLEAN));
                load.set(inst, "VantorRaidGroupLUN", api::Value(false, Type::TYPE_BOOLEAN));
                load.set(inst, "InitialStorageTierMethodology",
                                  api::Value(uint16_t(6), Type::TYPE_UINT16));
                inst->assurePopulated();
                debug(__LINE__, "created settings Farl_StoragePoolSetting" + inst->instanceName());
                self.AddInstanceRefToInstIDMap(load, inst->instanceName(), inst);
            }
        }
        {
            if (missing && passes(name, Test::StorageSystem, plus)) {
                const std::string systemName =
                    contains(name, "Name") ? afterLastEquals(name) : std::string(SYSTEM_NAME_DEFAULT);
                std::string systemClass = "Corv_StorageSystem";
                if (contains(name, "CreationClassName")) {
                    const std::size_t first = name.find('=');
                    const std::size_t end = name.find('%', first + 1);
                    systemClass = name.substr(first + 1, end == std::string::npos ? std::string::npos
                                                                                  : end - first - 1);
                }
                if (holdsSystem(systemName)) {
                    debug(__LINE__, "findInstance " + name);
                    api::InstanceRef system = makeKeyed(
                        *this, "VANTOR_StorageSystem",
                        {{"Name", api::Value(systemName, Type::TYPE_STRING)},
                         {"CreationClassName", api::Value(systemClass, Type::TYPE_STRING)}});
                    if (system) {
                        const bool farlight =
                            contains(systemName, "FARL") || contains(systemName, "Farlight");
                        load.set(system, 
                            "Model", api::Value(farlight ? "Rack Mounted Qarn5300" : "Telvo20Q",
                                                Type::TYPE_STRING));
                        system->assurePopulated();
                        debug(__LINE__, "VANTOR_StorageSystem created " + system->instanceName());
                        self.AddInstanceRefToInstIDMap(load, system->instanceName(), system);
                        inst = system;
                    }
                }
            }
        }
    } catch (const api::Exception& e) {
        caught(__LINE__, "findInstance : ", e);
    }
    return inst;
}

// The instances of a system carry its name in their SystemName key.
bool Session::holdsSystem(const std::string& systemName) const
{
    if (systemName.empty())
        return false;
    const std::string key = "SystemName=" + systemName;
    for (const auto& entry : getInstIDMapCopy()) {
        const std::size_t at = entry.first.find(key);
        if (at == std::string::npos)
            continue;
        const std::size_t end = at + key.size();
        if (end == entry.first.size() || entry.first[end] == '%' || entry.first[end] == '"')
            return true;
    }
    return false;
}

bool Session::holdsFarlightArray() const
{
    for (const auto& entry : getInstIDMapCopy()) {
        if (contains(entry.first, ":Farl_"))
            return true;
    }
    return false;
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
