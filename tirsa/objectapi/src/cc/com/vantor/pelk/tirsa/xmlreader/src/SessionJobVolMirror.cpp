// The job-to-volume map across a restart: with persistence on, every entry
// is mirrored into the session's cache file as a location instance (as the
// related-instance lists are), every removal takes its location out, and
// the first use of the map after a restart reads the locations back. So a
// job's volumes, a volume's view and a job's replica source are known after
// a restart as before it. Nothing else reads the locations: the cache keeps
// them on disk, the map itself is what memory holds.
#include "Session.h"

#include <sstream>

#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace {

namespace blog = com::vantor::pelk::bexl::log;
using bexl::sys::StackTrack;
using api::Type;

const char LOCATION_CLASS[] = "VANTOR_Location";

void note(blog::Severity severity, unsigned int line, const std::string& text)
{
    xmlreaderLog(severity, __FILE__, line, text);
}

}  // namespace

// No list key begins so: a list's mirror never takes an entry's place.
const char Session::JOB_VOL_MIRROR[] = "JobVolRefMap ";

void Session::mirrorJobVolEntry(Change& change, const std::string& jobId)
{
    if (!getPersistOperation())
        return;
    StackTrack track("mirrorJobVolEntry()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::InstanceRef location = jobVolLocation(change, jobId, std::string());
    if (!location)
        return;
    std::lock_guard<std::mutex> writing(jobVolMirrorLock);
    // The value now, whichever write came last.
    const std::string value = JobVolRefMap.get(jobId);
    if (value.empty()) {
        uncacheInstance(change, location);
    } else {
        change.set(location, "Name", api::Value(value, Type::TYPE_STRING));
        location->assurePopulated();
        // Noted as any record a change writes, so that a change taken back
        // puts the mirror's record back too.
        noteCachedRecord(change, location);
        cacheOnDisk(location, 1);
    }
    flushCachedInstances(change);
}

api::InstanceRef Session::jobVolLocation(Change& change, const std::string& jobId, const std::string& value)
{
    const api::ClassDef* locationClass = findClass(LOCATION_CLASS, true);
    const api::PropertyDef* position =
        locationClass == nullptr ? nullptr : locationClass->findProperty("PhysicalPosition", false);
    if (position == nullptr) {
        note(blog::Severity_ERROR, __LINE__,
             std::string("class ") + LOCATION_CLASS + " or its PhysicalPosition is not defined: the entry " +
                 jobId + " is kept in memory only");
        return api::InstanceRef();
    }
    api::PropertySet keys(1);
    keys.add(api::Property(*position, api::Value(JOB_VOL_MIRROR + jobId, Type::TYPE_STRING)));
    const api::InstanceRef location = change.make(*locationClass, api::SessionRef(this), keys);
    if (value.empty())
        return location;
    change.set(location, "Name", api::Value(value, Type::TYPE_STRING));
    location->assurePopulated();
    return location;
}

void Session::restoreJobVolRefMap() const
{
    if (jobVolRestored.load(std::memory_order_acquire))
        return;
    if (!getPersistOperation()) {
        jobVolRestored.store(true, std::memory_order_release);
        return;
    }
    StackTrack track("restoreJobVolRefMap()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    std::vector<std::pair<std::string, std::string>> entries;
    // The entries nothing reads, which earlier runs wrote, and the others.
    std::vector<api::InstanceRef> dead;
    std::vector<api::InstanceRef> read;
    try {
        const api::ClassDef* locationClass = findClass(LOCATION_CLASS, true);
        if (locationClass != nullptr) {
            const std::string lead(JOB_VOL_MIRROR);
            const std::string unread = lead + ELEMENT_NAME_ENTRY;
            InstanceIteratorRef cached = getCachedInstances(*locationClass, api::PropertySet::EMPTY);
            while (cached->hasNext()) {
                const api::InstanceRef location = cached->next();
                const api::FoundProperty position = location ? location->findProperty("PhysicalPosition") : nullptr;
                if (position == nullptr || !position->getValue())
                    continue;
                // Read before the next look-up, which may let go of its state.
                const std::string key = position->getValue().toString();
                const api::FoundProperty name = location->findProperty("Name");
                if (name == nullptr || !name->getValue())
                    continue;
                if (key.compare(0, lead.size(), lead) != 0)
                    continue;
                if (key.compare(0, unread.size(), unread) == 0) {
                    dead.push_back(location);
                } else {
                    entries.emplace_back(key.substr(lead.size()), name->getValue().toString());
                    read.push_back(location);
                }
            }
        }
    } catch (const api::Exception& e) {
        logException("restore JobVolRefMap : ", e);
    }
    // What the file holds is the store's: no change.
    Load load;
    const bool first = JobVolRefMap.write(load, [&](auto& jobs) {
        if (jobVolRestored.load(std::memory_order_relaxed))
            return false;
        // What this run wrote already is newer than the file.
        for (const auto& entry : entries)
            jobs.load(entry.first, entry.second);
        jobVolRestored.store(true, std::memory_order_release);
        return true;
    });
    if (!first)
        return;
    Session& self = const_cast<Session&>(*this);
    for (const api::InstanceRef& location : read)
        self.keepOnDisk(location);
    if (!entries.empty() && xmlreaderModule().isSeveritySatisfied(blog::Severity_DEBUG))
        note(blog::Severity_DEBUG, __LINE__,
             "JobVolRefMap restored " + std::to_string(entries.size()) + " entries");
    if (dead.empty())
        return;
    // Dropped from the file as well, so that it stops growing; a write that
    // fails leaves them there for the next start to drop.
    try {
        for (const api::InstanceRef& location : dead)
            self.uncacheInstance(load, location);
        self.flushCachedInstances(load);
        note(blog::Severity_INFO, __LINE__,
             "JobVolRefMap dropped " + std::to_string(dead.size()) + " element name entries");
    } catch (const api::Exception& e) {
        logException("restore JobVolRefMap : ", e);
    }
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
