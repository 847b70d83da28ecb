// Volume materialisation: a job's description of a volume (its owner, size
// and element name) made into a storage-volume instance of the owning
// array's family, or a registered volume grown to the job's size.
#include "Session.h"

#include <cctype>
#include <cstdio>
#include <sstream>

#include "PDCConfigDataParser.h"
#include "Placement.h"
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

bool logs(blog::Severity severity)
{
    return xmlreaderModule().isSeveritySatisfied(severity);
}

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// Stands in for an owner that names no system.
const char NO_SYSTEM[] = "ARRAY+11111111";

[[noreturn]] void cannotMake(const std::string& why)
{
    note(blog::Severity_ERROR, __LINE__, "makeAVolume : " + why);
    throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0,
                         "A volume cannot be made: " + why);
}

std::string deviceIdOf(bool corvanta, uint64_t counter)
{
    char digits[32];
    if (corvanta)
        std::snprintf(digits, sizeof digits, "%05llX", static_cast<unsigned long long>(counter));
    else
        std::snprintf(digits, sizeof digits, "%07llu", static_cast<unsigned long long>(counter));
    return digits;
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

}  // namespace

uint64_t Session::leadingBytes(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        // A size past 64 bits is no size a pool can give.
        if (value > (UINT64_MAX - digit) / 10)
            return UINT64_MAX;
        value = value * 10 + digit;
    }
    return value;
}

std::string Session::wwnOf(uint64_t counter)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%09llX", static_cast<unsigned long long>(counter));
    return std::string("60000000000000000000000") + digits;
}

bool Session::orderOf(const api::InstanceRef& job, VolumeOrder& order)
{
    const api::FoundProperty named = job->findProperty("Name");
    if (named == nullptr || !named->getValue())
        return false;
    order.pool = named->getValue().getString();
    // A job without these is no job of a volume: its end fails.
    order.elementName = job->getProperty("ElementName").getValue().getString();
    order.owner = job->getProperty("Owner").getValue().getString();
    order.notify = job->getProperty("Notify").getValue().getString();
    const api::FoundProperty size = job->findProperty("OtherRecoveryAction");
    order.size = size == nullptr || !size->getValue() ? std::string() : size->getValue().getString();
    return true;
}

api::InstanceRef Session::makeAVolume(Change& change, api::InstanceRef& job, std::string ordinal,
                                      uint64_t blockSize)
{
    StackTrack track("makeAVolume()", CLASS_NAME, NAMESPACE_NAME, __LINE__);

    VolumeOrder order;
    if (!orderOf(job, order)) {
        note(blog::Severity_DEBUG, __LINE__, "job missing jobName ");
        change.set(job, "Name", text("pool"));
        change.set(job, "OtherRecoveryAction", text("104857600"));
        change.set(job, "ElementName", text("dummy"));
        change.set(job, "Notify", text("CreateVolume"));
        change.set(job, "Owner", text(NO_SYSTEM));
        job->assurePopulated();
        orderOf(job, order);
    }

    if (contains(order.pool, "StorageVolume")) {
        api::InstanceRef volume = GetInstanceRefFromInstIDMap(order.pool);
        if (!volume) {
            note(blog::Severity_ERROR, __LINE__, "vol does not exist to expand " + order.pool);
            return volume;
        }
        const uint64_t size = leadingBytes(order.size);
        change.set(volume, "ConsumableBlocks", u64(size >> 9));
        change.set(volume, "ElementName", text(order.elementName));
        volume->assurePopulated();
        note(blog::Severity_DEBUG, __LINE__, "makeAVolume complete for expand " + order.pool);
        return volume;
    }

    const api::InstanceRef volume = buildVolume(change, order, blockSize);
    linkVolume(change, job, ordinal, order, volume);
    return volume;
}

api::InstanceRef Session::buildVolume(Change& change, const VolumeOrder& order, uint64_t blockSize)
{
    std::vector<std::string> pieces;
    split(pieces, order.owner, " ");
    std::vector<std::string> words;
    for (const std::string& piece : pieces)
        if (!piece.empty())
            words.push_back(piece);
    note(blog::Severity_DEBUG, __LINE__, "getJob findInstance owner " + order.owner);
    if (words.empty())
        words.push_back(NO_SYSTEM);
    if (words.size() == 1) {
        words.push_back(NO_SYSTEM);
        note(blog::Severity_DEBUG, __LINE__,
             std::string("makeAVolume error..cleanup dunmere db and restart ") + NO_SYSTEM);
    }
    const std::string systemClass = words[0];
    const std::string systemName = words[1];

    // A volume half made is no volume: whatever stops it is raised, so
    // that the change making it (a creation's, with the volumes before it)
    // keeps none of it.
    RandomGenerator reseed;
    const bool corvanta = systemClass == "Corv_StorageSystem";
    const std::string volumeClass = corvanta ? "Corv_StorageVolume" : "Farl_StorageVolume";
    const api::ClassDef* cd = findClass(volumeClass, true);
    const char* const keyNames[] = {"DeviceID", "CreationClassName", "SystemName", "SystemCreationClassName"};
    if (cd == nullptr)
        cannotMake("class " + volumeClass + " not found");
    const api::PropertyDef* keyDefs[4] = {};
    for (int k = 0; k < 4; ++k) {
        keyDefs[k] = cd->findProperty(keyNames[k], false);
        if (keyDefs[k] == nullptr)
            cannotMake("class " + volumeClass + " has no key " + keyNames[k]);
    }
    // One draw names both the device and its world-wide name, so that
    // volumes made at the same moment never share either.
    const uint64_t counter = uniqueID.fetch_add(1);
    const std::string deviceId = deviceIdOf(corvanta, counter);
    const std::string keyValues[] = {deviceId, volumeClass, systemName, systemClass};
    api::PropertySet keys(5);
    for (int k = 0; k < 4; ++k)
        keys.add(api::Property(*keyDefs[k], text(keyValues[k])));
    if (logs(blog::Severity_DEBUG))
        note(blog::Severity_DEBUG, __LINE__, "makeAVolume  " + deviceId + " " + order.elementName);

    const api::InstanceRef volume = change.make(*cd, api::SessionRef(this), keys);
    change.set(volume, "VantorWWN", text(wwnOf(counter)));
    change.set(volume, "Caption", text(order.pool));

    if (contains(order.notify, "CreateVolume") || contains(order.notify, "CreateReplica")) {
        const uint64_t size = leadingBytes(order.size);
        // Whole blocks: a size between two holds the next one.
        const uint64_t blocks = blockSize == 0 ? 0 : size / blockSize + (size % blockSize != 0 ? 1 : 0);
        const uint64_t held =
            blocks > UINT64_MAX / (blockSize == 0 ? 1 : blockSize) ? UINT64_MAX : blocks * blockSize;
        change.set(volume, "BlockSize", u64(blockSize));
        change.set(volume, "NumberOfBlocks", u64(blocks));
        change.set(volume, "ConsumableBlocks", u64(blocks));
        change.set(volume, "ElementName", text(order.elementName));
        change.set(volume, "Name", text(deviceId));
        change.set(volume, "VantorSpaceConsumed", u64(held));
        change.set(volume, "VantorIsComposite", flag(false));
        change.set(volume, "ThinlyProvisioned", flag(contains(order.pool, "TP0000")));
        change.set(volume, "VantorIsMapped", flag(true));
        change.set(volume, "VantorIsBound", flag(true));
        change.set(volume, "Usage", Value(uint16_t(2), Type::TYPE_UINT16));
        Value status(Type::TYPE_STRING_ARRAY);
        status.getArray().push_back(text("OK"));
        status.getArray().push_back(text("ONLINE"));
        change.set(volume, "StatusDescriptions", status);
        change.set(volume, "Access", Value(uint16_t(3), Type::TYPE_UINT16));
        change.set(volume, "VantorRewindorEnabled", flag(false));
        change.set(volume, "VantorRaidLevel", text("RAID5"));
        change.set(volume, "VantorDataFormat", text("FBA"));
        volume->assurePopulated();
    }
    return volume;
}

void Session::linkVolume(Change& change, const api::InstanceRef& job, const std::string& ordinal,
                         const VolumeOrder& order, const api::InstanceRef& volume)
{
    const std::string volumeName = volume->instanceName();
    // One of an earlier run under the same name gives way.
    if (const api::InstanceRef was = GetInstanceRefFromInstIDMap(volumeName))
        if (was.get() != volume.get())
            RemoveInstanceRefToInstIDMap(change, was->instanceName());
    ChangePlacement into(*this, change);
    linkVolume(into, job->instanceName(), ordinal, order, volume);
}

void Session::linkVolume(Placement& into, const std::string& jobName, const std::string& ordinal,
                         const VolumeOrder& order, const api::InstanceRef& volume)
{
    const std::string volumeName = volume->instanceName();
    if (contains(order.notify, "CreateVolume") || contains(order.notify, "CreateReplica")) {
        // Put first, without a copy of the system's list of volumes.
        into.putFirst(volume->getProperty("SystemName").getValue().getString(), volume);
        into.registerInstance(volumeName, volume);
        into.jobEntry(jobName + "dev=" + ordinal, volumeName);
    }
    into.cache(volume);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
