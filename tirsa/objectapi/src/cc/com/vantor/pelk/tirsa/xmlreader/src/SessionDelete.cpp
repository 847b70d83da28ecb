// Deleting simulated instances on demand and bringing them back: the
// instance's record leaves the instance data and its identifier and key
// entries leave the lookup maps; the instance waits with its record in the
// deleted-instances map of its class until it is revived.
#include "Session.h"

#include <mutex>

#include "PDCConfigDataParser.h"
#include "XMLInstanceParser.h"
#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace {

namespace blog = com::vantor::pelk::bexl::log;
using bexl::sys::StackTrack;

void debug(unsigned int line, const std::string& text)
{
    xmlreaderLog(blog::Severity_DEBUG, __FILE__, line, text);
}

bool debugging()
{
    return xmlreaderModule().isSeveritySatisfied(blog::Severity_DEBUG);
}

[[noreturn]] void throwNothingToDelete(const api::ClassDef& type)
{
    throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0,
                         "no instance of class " + type.getName() + " to delete");
}

}  // namespace

// Under the classes lock. The first class record whose class is the given
// class or derives from it and that holds a record; the record is drawn at
// random among that class record's records.
bool Session::pickDeletable(const api::ClassDef& type, std::size_t& group, std::size_t& at) const
{
    return xmlClassVector.read([&](const std::vector<XMLClass>& classes) {
        for (group = 0; group < classes.size(); ++group) {
            const XMLClass& records = classes[group];
            if (debugging())
                debug(__LINE__, "deleteFromXMLInstance " + records.GetClassName());
            const api::ClassDef* cd = findClass(records.GetClassName(), true);
            if (cd == nullptr || !cd->isA(type) || records.GetXMLInstanceVector().empty())
                continue;
            const std::size_t count = records.GetXMLInstanceVector().size();
            at = count > 1 ? static_cast<std::size_t>(RandomGenerator().getRandomNumber(0, count - 1, 0))
                           : 0;
            return true;
        }
        return false;
    });
}

// Under the classes lock: takes the record out, the others keep their order.
XMLInstance Session::takeRecord(Change& change, std::size_t group, std::size_t at)
{
    XMLInstance taken;
    xmlClassVector.write(change, [&](RecordGroups::Writer& groups) {
        groups.edit(group, [&](XMLClass& records, kept::Undo<XMLClass>& undo) {
            taken = records.GetXMLInstanceVector()[at];
            if (debugging())
                debug(__LINE__, "delete instance = " + taken.GetInstanceName());
            // Out whether valid or not (RemoveInstance keeps an invalid
            // record), back where it was if the change fails.
            records.DropInstance(at);
            undo([at, taken](XMLClass& back) { back.InsertInstance(at, taken); });
        });
    });
    return taken;
}

bool Session::recordNamed(const std::string& recordName, XMLInstance& record, std::string& className) const
{
    return xmlClassVector.read([&](const std::vector<XMLClass>& classes) {
        for (const XMLClass& records : classes)
            for (const XMLInstance& one : records.GetXMLInstanceVector())
                if (one.GetInstanceName() == recordName) {
                    record = one;
                    className = records.GetClassName();
                    return true;
                }
        return false;
    });
}

void Session::restoreRecord(Change& change, const std::string& className, const XMLInstance& record)
{
    xmlClassVector.write(change, [&](RecordGroups::Writer& groups) {
        for (std::size_t at = 0; at < groups.groups().size(); ++at)
            if (groups.groups()[at].GetClassName() == className) {
                groups.edit(at, [&record](XMLClass& records, kept::Undo<XMLClass>& undo) {
                    records.AddInstance(record);
                    undo([last = records.GetXMLInstanceVector().size() - 1](XMLClass& back) { back.DropInstance(last); });
                });
                return;
            }
    });
}

bool Session::forgetRecord(Change& change, const std::string& recordName)
{
    std::lock_guard<std::recursive_mutex> hold(classLock);
    std::size_t group = 0;
    std::size_t at = 0;
    if (!findRecord(recordName, group, at))
        return false;
    takeRecord(change, group, at);
    return true;
}

bool Session::findRecord(const std::string& recordName, std::size_t& group, std::size_t& at) const
{
    return xmlClassVector.read([&](const std::vector<XMLClass>& classes) {
        for (group = 0; group < classes.size(); ++group) {
            const std::vector<XMLInstance>& records = classes[group].GetXMLInstanceVector();
            for (at = 0; at < records.size(); ++at)
                if (records[at].GetInstanceName() == recordName)
                    return true;
        }
        return false;
    });
}

XMLInstance Session::deleteFromXMLInstance(Change& change, const api::ClassDef& type)
{
    StackTrack track("deleteFromXMLInstance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    findClass(std::string(), true);
    std::lock_guard<std::recursive_mutex> hold(classLock);
    std::size_t group = 0;
    std::size_t at = 0;
    if (!pickDeletable(type, group, at)) {
        XMLInstance none;
        none.SetInstanceName(std::string());
        return none;
    }
    return takeRecord(change, group, at);
}

api::InstanceRef Session::deleteInstance(Change& change, const api::ClassDef& type)
{
    StackTrack track("deleteInstance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    // Loaded before the classes lock is taken, so that class lookups under
    // it take no lock of the object layer.
    findClass(std::string(), true);
    std::string id;
    {
        std::lock_guard<std::recursive_mutex> hold(classLock);
        std::size_t group = 0;
        std::size_t at = 0;
        if (pickDeletable(type, group, at))
            id = xmlClassVector.read([&](const std::vector<XMLClass>& classes) {
                return classes[group].GetXMLInstanceVector()[at].GetInstanceName();
            });
    }
    // The lookup may ask the object layer's cache: outside the classes lock.
    const api::InstanceRef instance = id.empty() ? api::InstanceRef() : GetInstanceRefFromInstIDMap(id);
    if (!instance)
        throwNothingToDelete(type);
    XMLInstance record;
    {
        std::lock_guard<std::recursive_mutex> hold(classLock);
        // The record is looked for again by its name: the list may have
        // changed while the lock was free.
        std::size_t group = 0;
        std::size_t at = 0;
        if (!findRecord(id, group, at))
            throwNothingToDelete(type);
        record = takeRecord(change, group, at);
        deletedInstancesMap.set(change, DeletedKey(&type, instance), record);
    }
    // Nothing names a volume that went: its synchronizations go with it,
    // as with any other deletion of a volume, while both ends are found.
    const api::ClassDef* volumes = findClass("CIM_StorageVolume", true);
    if (volumes != nullptr && instance->getClass().isA(*volumes))
        forgetSynchronizationsOf(change, instance);
    std::size_t erased = instIDMap.erase(change, id) ? 1 : 0;
    if (debugging())
        debug(__LINE__, "instIDMap.erase(classID)" + std::to_string(erased));
    const std::string keyText = api::InstanceName::encode(instance);
    erased = keyPropsIDMap.erase(change, keyText) ? 1 : 0;
    if (debugging())
        debug(__LINE__, "keyPropsIDMap.erase(keyPropsStr)" + std::to_string(erased));
    // A list that held it may have put it into the cache.
    forgetCachedInstance(change, instance);
    return instance;
}

api::InstanceRef Session::reviveDeletedInstance(Change& change, const api::ClassDef& type)
{
    StackTrack track("reviveDeletedInstance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    findClass(std::string(), true);
    api::InstanceRef instance;
    XMLInstance record;
    {
        std::lock_guard<std::recursive_mutex> hold(classLock);
        std::size_t waiting = 0;
        const bool found = deletedInstancesMap.read([&](const auto& deleted) {
            const auto first = deleted.map().lower_bound(DeletedKey(&type, api::InstanceRef()));
            if (first == deleted.map().end() || first->first.first != &type)
                return false;
            instance = first->first.second;
            record = first->second;
            for (auto it = first; it != deleted.map().end() && it->first.first == &type; ++it)
                ++waiting;
            return true;
        });
        if (!found) {
            if (debugging())
                debug(__LINE__, "Cannot find any instance for 'creation'");
            return api::InstanceRef();
        }
        xmlClassVector.write(change, [&](RecordGroups::Writer& groups) {
            for (std::size_t at = 0; at < groups.groups().size(); ++at) {
                const api::ClassDef* cd = findClass(groups.groups()[at].GetClassName(), true);
                if (cd != nullptr && type.isA(*cd)) {
                    groups.edit(at, [&record](XMLClass& records, kept::Undo<XMLClass>& undo) {
                        records.AddInstance(record);
                        undo([last = records.GetXMLInstanceVector().size() - 1](XMLClass& back) { back.DropInstance(last); });
                    });
                    break;
                }
            }
        });
        if (debugging()) {
            debug(__LINE__, "classID = " + record.GetInstanceName());
            debug(__LINE__, "innerMap->size() before " + std::to_string(waiting));
        }
        deletedInstancesMap.erase(change, DeletedKey(&type, instance));
    }
    AddInstanceRefToInstIDMap(change, record.GetInstanceName(), instance);
    if (debugging())
        debug(__LINE__, "Added to InstIDMap");
    AddInstanceRefToKeyPropsMap(change, api::InstanceName::encode(instance), instance);
    if (debugging())
        debug(__LINE__, "Added to KeyPropsMap");
    return instance;
}

uint32_t Session::getNoOfDeletedInstances(const api::ClassDef& type) const
{
    return deletedInstancesMap.read([&type](const auto& deleted) {
        uint32_t count = 0;
        for (auto it = deleted.map().lower_bound(DeletedKey(&type, api::InstanceRef()));
             it != deleted.map().end() && it->first.first == &type; ++it)
            ++count;
        return count;
    });
}

void Session::deleteFromAssociationMaps(Change& change, const api::InstanceRef& instance)
{
    StackTrack track("deleteFromAssociationMaps()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (debugging())
        debug(__LINE__, "deleteFromAssociationMaps: ");
    associationMap.erase(change, instance.get());
    if (debugging())
        debug(__LINE__, "associationMap done");
    pdcAssocMap.erase(change, instance);
    if (debugging())
        debug(__LINE__, "pdcAssocMap done");
}

api::InstanceRef Session::forgetViewOf(Change& change, const api::InstanceRef& volume)
{
    StackTrack track("forgetViewOf()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const std::string volumeName = volume->instanceName();
    const std::string viewName = GetInstanceRefFromJobVolRefMap(volumeName);
    // The view and its volume name each other.
    if (viewName.empty() || GetInstanceRefFromJobVolRefMap(viewName) != volumeName)
        return api::InstanceRef();
    const api::InstanceRef view = GetInstanceRefFromInstIDMap(viewName);
    AddInstanceRefToJobVolRefMap(change, viewName, std::string());
    RemoveInstanceRefToInstIDMap(change, viewName);
    if (const api::InstanceRef pool = poolOfVolume(change, volume)) {
        RemoveItemstrVecRefMap(change, pool->instanceName(), "SVDeviceID",
                               volume->getProperty("DeviceID").getValue().getString());
        dropFromAssociationMap(change, pool.get(), viewName);
    }
    if (!view)
        return view;
    // Every record of its own names it.
    dropFromAssociationMap(change, view.get(), viewName);
    forgetCachedInstance(change, view);
    if (debugging())
        debug(__LINE__, "view gone with its volume: " + viewName);
    return view;
}

void Session::forgetCachedInstance(Change& change, const api::InstanceRef& instance)
{
    if (!instance || !getPersistOperation())
        return;
    try {
        if (uncacheInstance(change, instance))
            flushCachedInstances(change);
    } catch (const api::Exception& e) {
        logException("forgetCachedInstance : ", e);
        raiseInAChange(change);
    }
}

std::string Session::registeredIdOf(const std::string& name) const
{
    if (name.empty() || GetInstanceRefFromInstIDMap(name))
        return name;
    const std::string plus = sharedText(PLUS);
    if (plus == "+" || name.find(plus) == std::string::npos)
        return name;
    // The loader turned each "+" of the record's key values into the
    // separator; the record's name kept them.
    std::string record;
    record.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        if (name.compare(at, plus.size(), plus) == 0) {
            record += '+';
            at += plus.size();
        } else {
            record += name[at++];
        }
    }
    const api::InstanceRef loaded = GetInstanceRefFromInstIDMap(record);
    return loaded && loaded->instanceName() == name ? record : name;
}

void Session::releaseClassesAndStatistics()
{
    StackTrack track("releaseClassesAndStatistics()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    // The instances go after the locks are free, and the session after them.
    const api::SessionRef keep(this);
    const auto deleted = deletedInstancesMap.release();
    const auto associations = associationMap.release();
    const auto groups = pdcAssocMap.release();
    const auto ids = pdcInstanceMap.release();
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
