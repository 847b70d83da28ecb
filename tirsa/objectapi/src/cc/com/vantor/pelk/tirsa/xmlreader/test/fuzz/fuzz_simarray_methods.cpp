// libFuzzer target of the extrinsic-method dispatcher over the shipped
// array: a class of the shipped class definitions, a method name (a known
// one in any case, or raw bytes) and a typed parameter set decoded from
// the input, invoked through the dispatcher on a registered instance of
// the class or on a new one. Object-layer failures are answers; anything else is a fault. A name
// no table holds must answer the default value and leave the parameters
// as they were.
#include <strings.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Instance/Instance.h"
#include "Instance/MethodTable.h"
#include "Instance/ReplicationSupport.h"
#include "ScratchDir.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"

namespace {

namespace tapi = com::vantor::pelk::tirsa::api;
namespace xr = com::vantor::pelk::tirsa::xmlreader;
using tapi::Type;
using tapi::Value;

// The bytes of the input, taken front to back; zeros when they run out.
class Input {
public:
    Input(const uint8_t* data, std::size_t size) : data(data), size(size) {}
    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(byte() | (byte() << 8)); }
    uint32_t u32() { return u16() | (static_cast<uint32_t>(u16()) << 16); }
    uint64_t u64() { return u32() | (static_cast<uint64_t>(u32()) << 32); }
    std::string text()
    {
        const std::size_t length = byte();
        std::string out;
        while (out.size() < length && at < size)
            out.push_back(static_cast<char>(byte()));
        return out;
    }
    bool done() const { return at >= size; }

private:
    const uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

struct World {
    xmlsimfuzz::ScratchDir dir{"fuzz_simarray_methods_"};
    xr::Session* session = nullptr;
    tapi::SessionRef ref;
    std::vector<std::string> classes;
    std::vector<std::string> methods;
    std::vector<std::string> parameters;
    std::map<std::string, std::vector<tapi::InstanceRef>> registered;
    std::vector<std::unique_ptr<tapi::meta::ParameterDef>> defs;
    // The session's instances, copied once per input: the shipped array
    // holds thousands, and a copy per reference slowed every run.
    xr::Session::InstIDMap instances;
    bool copied = false;
    const xr::Session::InstIDMap& all()
    {
        if (!copied) {
            instances = session->getInstIDMapCopy();
            copied = true;
        }
        return instances;
    }
};

World& world()
{
    static World* w = [] {
        World* made = new World;
        com::vantor::pelk::bexl::io::Properties config;
        const std::string prefix = "FuzzMethods/com.vantor.pelk.tirsa.xmlreader.Session.";
        // The shipped array: its services, pools, ports, volumes and tier
        // rules are what the masking and pool handlers read.
        config.setProperty(prefix + "xmlfilepath", std::string(XMLSIM_DATA_DIR) + "/SimArray_instances.xml");
        config.setProperty(prefix + "prgxmlfilepath", std::string(XMLSIM_DATA_DIR) + "/SimArray_prg.xml");
        config.setProperty("VERSION", "46");
        config.setProperty("persist_to_disk", "No");
        config.setProperty("db.dir", made->dir.path());
        made->session = new xr::Session("FuzzMethods", config);
        made->ref = tapi::SessionRef(made->session);
        made->session->findClass("CIM_ManagedElement", true);
        made->session->Initialize();
        // Class names: every class of the shipped definitions, taken from
        // the dispatcher's groups and the classes their instances have.
        for (const xr::ClassGroup& g : xr::methodClassGroups()) {
            made->classes.push_back(g.className);
            for (const xr::MethodRow& r : g.methods)
                made->methods.push_back(r.method);
        }
        for (const xr::MethodRow& r : xr::methodsOfEveryClass())
            made->methods.push_back(r.method);
        for (const auto& entry : made->session->getInstIDMapCopy()) {
            const std::string cls = entry.second->getClass().getName();
            if (made->registered[cls].empty())
                made->classes.push_back(cls);
            made->registered[cls].push_back(entry.second);
        }
        for (const char* more : {"Corv_StorageSystem", "Corv_ReplicationServiceCapabilities",
                                 "VANTOR_ReplicationService", "Corv_BlockStatisticsService",
                                 "CIM_ManagedElement", "Corv_PrimordialStoragePool",
                                 "Farl_ControllerConfigurationService", "QX_ConcreteJob"})
            made->classes.push_back(more);
        made->parameters = {"ClassName", "PropertyName", "PropertyValue1", "PropertyValue2",
                            "AddOrDelete", "ElementID", "MethodName", "Count", "InPool",
                            "ElementName", "ElementType", "Size", "TheElement", "TheElements",
                            "ManifestCollection", "Manifest", "ElementTypes", "Job",
                            "GroupName", "Type", "Members", "MaskingGroup", "ReplicationGroup",
                            "SourceMaskingGroup", "TargetMaskingGroup", "VantorSRP", "VantorSLO",
                            "VantorWorkload", "DeleteWhenBecomesUnassociated"};
        // Remote-replication groups and group replicas.
        for (const char* more : {"SourceGroup", "TargetGroup", "ElementSynchronizations",
                                 "ConnectivityCollection", "Mode", "Synchronization",
                                 "GroupSynchronization", "SourceElement"})
            made->parameters.push_back(more);
        // Pools, composites, pool settings and tier policies.
        for (const char* more : {"Goal", "InElements", "VantorInPools", "VantorNumberOfDevices",
                                 "Pool", "OutElements", "PolicyRule", "Operation", "SettingType"})
            made->parameters.push_back(more);
        // The masking views', controllers' and hardware identifiers' inputs.
        for (const char* more :
             {"DeviceMaskingGroup", "TargetMaskingGroup", "InitiatorMaskingGroup",
              "ProtocolController", "ProtocolControllers", "LUNames", "InitiatorPortIDs",
              "VantorElementName", "StorageID", "VantorNodeID", "VantorHostName", "HardwareID",
              "Hostname", "TargetEndpoints", "UnRegisteredStorageIDs", "UnRegisteredNodeIDs", "IDType"})
            made->parameters.push_back(more);
        // The replication queries' and aspects' inputs.
        for (const char* more : {"SourceElement", "Name", "ReplicationType", "SettingsState"})
            made->parameters.push_back(more);
        // The element and list replicas' inputs.
        for (const char* more : {"TargetElement", "TargetPool", "SyncType",
                                 "ConnectivityCollection", "SourceElements", "TargetElements"})
            made->parameters.push_back(more);
        // The synchronization changes' and relationship queries' inputs.
        for (const char* more : {"Synchronization", "SyncPair", "Locality",
                                 "CopyState", "Mode", "Synchronizations"})
            made->parameters.push_back(more);
        // Records on the synchronization list, registered under their
        // names, so that references can denote them: each volume of the
        // data replicated to the next.
        std::vector<tapi::InstanceRef> volumes;
        for (const auto& entry : made->session->getInstIDMapCopy())
            if (entry.second && entry.second->getClass().getName().find("StorageVolume") !=
                                    std::string::npos)
                volumes.push_back(entry.second);
        for (std::size_t n = 0; n + 1 < volumes.size() && n < 4; ++n) {
            xr::Load load;
            const tapi::InstanceRef record = xr::replication::makeElementSynchronization(
                load, *made->session, volumes[n], volumes[n + 1]);
            xr::replication::registerSynchronization(load, *made->session, record, volumes[n],
                                                     volumes[n + 1]);
        }
        return made;
    }();
    return *w;
}

const tapi::ParameterDef& parameterDef(World& w, const std::string& name, Type::TypeE type)
{
    for (const auto& d : w.defs) {
        if (d->getName() == name && d->getType().getType() == type)
            return *d;
    }
    w.defs.emplace_back(new tapi::meta::ParameterDef(name, type, nullptr, nullptr));
    return *w.defs.back();
}

Value decodeValue(Input& in, World& w, Type::TypeE& type)
{
    switch (in.byte() % 12) {
    case 0: type = Type::TYPE_STRING; return Value(in.text(), type);
    case 1: type = Type::TYPE_UINT16; return Value(in.u16(), type);
    case 2: type = Type::TYPE_UINT32; return Value(static_cast<Value::uint32>(in.u32()), type);
    case 3: type = Type::TYPE_SINT32; return Value(static_cast<Value::sint32>(in.u32()), type);
    case 4: type = Type::TYPE_UINT64; return Value(static_cast<Value::uint64>(in.u64()), type);
    case 5: type = Type::TYPE_BOOLEAN; return Value(static_cast<Value::Boolean>(in.byte() & 1), type);
    case 6: {
        type = Type::TYPE_REFERENCE;
        const auto& all = w.all();
        if (all.empty() || (in.byte() & 1) == 0)
            return Value(tapi::InstanceRef(), type);
        auto it = all.begin();
        std::advance(it, in.byte() % all.size());
        return Value(it->second, type);
    }
    case 7: {
        type = Type::TYPE_STRING_ARRAY;
        std::vector<std::string> texts;
        for (int n = in.byte() % 4; n > 0; --n)
            texts.push_back(in.text());
        return xr::Instance::Convert(texts, type, w.ref);
    }
    case 8: {
        type = Type::TYPE_UINT16_ARRAY;
        std::vector<std::string> numbers;
        for (int n = in.byte() % 4; n > 0; --n)
            numbers.push_back(std::to_string(in.u16()));
        Value array = xr::Instance::Convert(numbers, type, w.ref);
        // A NULL element where a client's protocol carries one.
        if ((in.byte() & 3) == 0)
            array.getArray().emplace_back(Type::TYPE_UINT16);
        return array;
    }
    case 9: {
        type = Type::TYPE_REFERENCE_ARRAY;
        const auto& all = w.all();
        Value array(type);
        array.getArray();
        for (int n = in.byte() % 4; n > 0 && !all.empty(); --n) {
            auto it = all.begin();
            std::advance(it, in.byte() % all.size());
            array.getArray().emplace_back((in.byte() & 7) == 0 ? tapi::InstanceRef() : it->second,
                                          Type::TYPE_REFERENCE);
        }
        return array;
    }
    case 10: {
        // Members of groups: registered instances, or null.
        type = Type::TYPE_REFERENCE_ARRAY;
        Value members(type);
        members.getArray();
        const auto& all = w.all();
        for (int n = in.byte() % 4; n > 0 && !all.empty(); --n) {
            const uint8_t pick = in.byte();
            auto it = all.begin();
            std::advance(it, pick % all.size());
            members.getArray().push_back(
                Value(pick == 255 ? tapi::InstanceRef() : it->second, Type::TYPE_REFERENCE));
        }
        return members;
    }
    default: type = Type::TYPE_STRING; return Value(type);  // no value
    }
}

std::string decodeMethod(Input& in, World& w)
{
    const uint8_t pick = in.byte();
    if (pick >= 224)
        return in.text();
    std::string name = w.methods[pick % w.methods.size()];
    const uint8_t mask = in.byte();
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (mask & (1u << (i % 8)))
            name[i] = static_cast<char>(name[i] ^ 0x20 * (std::isalpha(static_cast<unsigned char>(name[i])) != 0));
    }
    return name;
}

bool inTables(const std::string& name)
{
    for (const xr::ClassGroup& g : xr::methodClassGroups())
        for (const xr::MethodRow& r : g.methods)
            if (::strcasecmp(name.c_str(), r.method) == 0)
                return true;
    for (const xr::MethodRow& r : xr::methodsOfEveryClass())
        if (::strcasecmp(name.c_str(), r.method) == 0)
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    World& w = world();
    w.copied = false;
    w.instances.clear();
    Input in(data, size);
    const std::string className = w.classes[in.byte() % w.classes.size()];
    const tapi::ClassDef* type = w.session->findClass(className, true);
    if (type == nullptr)
        return 0;
    const std::string method = decodeMethod(in, w);

    tapi::ParameterSet parameters;
    for (int n = in.byte() % 8; n > 0 && !in.done(); --n) {
        const uint8_t pick = in.byte();
        const std::string name =
            pick < 240 ? w.parameters[pick % w.parameters.size()] : in.text();
        Type::TypeE valueType = Type::TYPE_STRING;
        const Value value = decodeValue(in, w, valueType);
        if (parameters.find(name) == nullptr)
            parameters.add(tapi::Parameter(parameterDef(w, name, valueType), value));
    }

    tapi::InstanceRef target;
    const auto found = w.registered.find(className);
    if (found != w.registered.end() && (in.byte() & 1) == 0) {
        target = found->second[in.byte() % found->second.size()];
    } else {
        try {
            target = type->newInstance(w.ref, tapi::PropertySet::EMPTY, tapi::PropertySet::EMPTY);
            const tapi::PropertyDef* systemName = type->findProperty("SystemName", false);
            if (systemName != nullptr && (in.byte() & 1) == 1)
                dynamic_cast<xr::Instance&>(*target).privilegedSetProperty(
                    "SystemName", Value(in.text(), Type::TYPE_STRING));
        } catch (const tapi::Exception&) {
            return 0;
        }
    }

    const std::size_t before = parameters.size();
    try {
        const Value answer = target->invokeMethod(method, parameters);
        if (!inTables(method) && (!answer.isNull() || parameters.size() != before))
            std::abort();
    } catch (const tapi::Exception&) {
        // An object-layer failure is the method's answer.
    }
    return 0;
}
