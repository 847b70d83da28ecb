// What the association service's tests share: a simulated session over the
// small array in fixtures/assoc (its own cache folder, removed afterwards),
// instances made and registered through the session's own operations, and
// the whole ordered answer of an associators query as instance name texts.
#ifndef XMLSIM_TEST_ASSOCTESTSUPPORT_H
#define XMLSIM_TEST_ASSOCTESTSUPPORT_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Instance/Instance.h"
#include "Session.h"
#include "XMLDataApi.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"

namespace assoctest {

namespace tapi = com::vantor::pelk::tirsa::api;
namespace xr = com::vantor::pelk::tirsa::xmlreader;

typedef std::vector<std::pair<std::string, std::string>> Texts;
typedef std::vector<tapi::InstanceRef> Refs;
typedef std::vector<std::string> Names;

// A new folder under /tmp named from the pattern ("..._XXXXXX"), removed
// with what it holds when the folder goes.
class TempFolder {
public:
    explicit TempFolder(const std::string& pattern)
    {
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const char* made = mkdtemp(name.data());
        if (made == nullptr)
            throw std::runtime_error("no temporary folder");
        path = made;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// A file's whole text, empty when it cannot be read.
inline std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A session's cache file in the folder of its setting "db.dir".
inline std::string cacheFile(const std::string& folder, const std::string& id)
{
    return folder + "/xmlReaderSession." + id + ".InstCache.db";
}

// What a session keeps on disk: its cache file and the journal of changes
// beside it.
struct Stored {
    std::string cache;
    std::string journal;
    bool empty() const { return cache.empty() && journal.empty(); }
    bool operator==(const Stored& other) const { return cache == other.cache && journal == other.journal; }
};

inline Stored storedState(const std::string& folder, const std::string& id)
{
    const std::string file = cacheFile(folder, id);
    return {fileText(file), fileText(file + ".journal")};
}

// The stored state of another session given to the session id.
inline void writeStored(const std::string& folder, const std::string& id, const Stored& stored)
{
    const std::string file = cacheFile(folder, id);
    writeText(file, stored.cache);
    writeText(file + ".journal", stored.journal);
}

inline std::string fixturePath(const char* file)
{
    return std::string(XMLSIM_ASSOC_FIXTURE_DIR) + "/" + file;
}

// The three data files a session reads.
struct DataFiles {
    std::string instances;
    std::string classes;
    std::string statistics;
};

inline DataFiles fixtureFiles()
{
    return {fixturePath("assoc_instances.xml"), fixturePath("assoc_prg.xml"),
            fixturePath("assoc_pdc.xml")};
}

inline Names names(const Refs& refs)
{
    Names out;
    for (const tapi::InstanceRef& r : refs)
        out.push_back(r ? r->instanceName() : std::string("<null>"));
    return out;
}

// One session over the fixture (or the files given), in the mode the version text gives ("80":
// separator "-+-", Farlight hidden; anything else: "+"), its classes
// loaded at once (the class-definition path is the last session's), and
// initialised as the first query would (or, without initialise, with only
// the separator of the mode set, so that the test enumerates first).
class AssocSession {
public:
    // Makes the session, of a class of a test's own if it likes.
    typedef std::function<xr::Session*(const std::string& instanceId,
                                       const com::vantor::pelk::bexl::io::Properties& config)>
        Maker;

    explicit AssocSession(const std::string& version = "80",
                          const std::string& instanceId = "AssocTest", bool initialise = true,
                          const Texts& moreConfig = Texts(),
                          const DataFiles& files = fixtureFiles(), const Maker& maker = Maker())
        : dir("/tmp/xmlsim_assoc_XXXXXX")
    {
        com::vantor::pelk::bexl::io::Properties config;
        const std::string prefix = instanceId + "/com.vantor.pelk.tirsa.xmlreader.Session.";
        config.setProperty(prefix + "xmlfilepath", files.instances);
        config.setProperty(prefix + "prgxmlfilepath", files.classes);
        config.setProperty("PDCConfigData", files.statistics);
        config.setProperty("VERSION", version);
        config.setProperty("persist_to_disk", "No");
        config.setProperty("db.dir", dir.path);
        // Jobs of the timed operations run five minutes: the tests see them
        // as their methods leave them and end them when they are ready
        // (Session::endJob); an ended job stays until the test ends. The
        // settings are process-wide: set for every session.
        for (const char* delay : {"corv_vol_create_delay_sec", "farl_vol_create_delay_sec",
                                  "corv_vol_delete_delay_sec", "farl_vol_delete_delay_sec",
                                  "corv_snap_create_delay_sec", "farl_snap_create_delay_sec",
                                  "corv_snap_delete_delay_sec", "farl_snap_delete_delay_sec"})
            config.setProperty(delay, "300");
        config.setProperty("job_time_before_removal_sec", "300");
        for (const auto& entry : moreConfig)
            config.setProperty(entry.first, entry.second);
        sim = maker ? maker(instanceId, config) : new xr::Session(instanceId, config);
        ref = tapi::SessionRef(sim);
        sim->findClass("CIM_ManagedElement", true);
        if (initialise)
            sim->Initialize();
        else
            xr::Session::setPLUS(version.find("80") != std::string::npos);
    }
    AssocSession(const AssocSession&) = delete;
    AssocSession& operator=(const AssocSession&) = delete;
    // The session's instances hold the session: it lets them go first.
    ~AssocSession()
    {
        sim->releaseInstances();
        ref = tapi::SessionRef();
    }

    xr::Session& session() { return *sim; }
    // The job ended now, as its clock would end it (as a part of the
    // change, when given), and read as a client reads it then; null for a
    // job the session does not hold.
    tapi::InstanceRef ended(const tapi::InstanceRef& job, xr::CallStores* change = nullptr)
    {
        if (!job)
            return job;
        if (const tapi::InstanceRef held = sim->GetInstanceRefFromInstIDMap(job->instanceName())) {
            if (change != nullptr)
                sim->endJob(*change, held);
            else
                sim->endJob(held);
        }
        return sim->getJob(job->instanceName(), tapi::PropertySet::EMPTY);
    }
    const tapi::SessionRef& sessionRef() const { return ref; }

    // The class, or a test failure.
    const tapi::ClassDef& cls(const std::string& name) const
    {
        const tapi::ClassDef* found = sim->findClass(name, true);
        if (found == nullptr)
            throw std::runtime_error("fixture class " + name + " not found");
        return *found;
    }

    // A new simulated instance: the keys as texts, converted to each key's
    // type, then further properties through the provider's own setter.
    tapi::InstanceRef make(const std::string& className, const Texts& keys,
                           const Texts& more = Texts()) const
    {
        const tapi::ClassDef& type = cls(className);
        tapi::PropertySet keySet(static_cast<unsigned>(keys.size()));
        for (const auto& key : keys) {
            const tapi::PropertyDef* def = type.findProperty(key.first, false);
            if (def == nullptr)
                throw std::runtime_error("no property " + key.first + " in " + className);
            keySet.add(tapi::Property(
                *def, xr::Instance::Convert(key.second, def->getType().getType(), ref)));
        }
        tapi::InstanceRef made = type.newInstance(ref, keySet, tapi::PropertySet::EMPTY);
        set(made, more);
        return made;
    }

    void set(const tapi::InstanceRef& instance, const Texts& values) const
    {
        xr::Instance& simulated = dynamic_cast<xr::Instance&>(*instance);
        for (const auto& value : values) {
            const tapi::PropertyDef* def = instance->getClass().findProperty(value.first, false);
            if (def == nullptr)
                throw std::runtime_error("no property " + value.first);
            simulated.privilegedSetProperty(
                value.first,
                xr::Instance::Convert(value.second, def->getType().getType(), ref));
        }
    }

    // make, then registered under its name text.
    tapi::InstanceRef add(const std::string& className, const Texts& keys,
                          const Texts& more = Texts())
    {
        xr::Load load;
        tapi::InstanceRef made = make(className, keys, more);
        sim->AddInstanceRefToInstIDMap(load, made->instanceName(), made);
        return made;
    }

    void list(const std::string& key, const Refs& members)
    {
        xr::Load load;
        sim->AddTostrVecRefMap(load, key, members);
    }

    // The registered instances whose names hold the fragment (":<class>%"
    // for a class), and the first of them, which must be there.
    Refs all(const std::string& fragment)
    {
        std::unique_ptr<xr::Session::InstanceVector> found(
            sim->FindInstanceRefInInstIDMap(fragment));
        return found ? *found : Refs();
    }
    tapi::InstanceRef first(const std::string& fragment)
    {
        const Refs found = all(fragment);
        if (found.empty())
            throw std::runtime_error("no " + fragment + " in the session's data");
        return found.front();
    }

    // The generic classes stand for an empty name.
    const tapi::ClassDef& resultOrAny(const std::string& name) const
    {
        return name.empty() ? tapi::Instance::classDef() : cls(name);
    }
    const tapi::ClassDef& assocOrAny(const std::string& name) const
    {
        return name.empty() ? tapi::Association::classDef() : cls(name);
    }

    // The whole answer of the association service, in order.
    Names associators(const tapi::InstanceRef& source, const std::string& resultClass,
                      const std::string& assocClass = std::string(),
                      const std::string& role = std::string()) const
    {
        tapi::meta::InstanceVectorCollector found;
        xr::api::XMLDataApi::getAssociators(ref, found, source, assocOrAny(assocClass),
                                            resultOrAny(resultClass), role, std::string(),
                                            tapi::PropertySet::EMPTY);
        return names(found.getVector());
    }
    Refs associatorRefs(const tapi::InstanceRef& source, const std::string& resultClass) const
    {
        tapi::meta::InstanceVectorCollector found;
        xr::api::XMLDataApi::getAssociators(ref, found, source, assocOrAny(std::string()),
                                            resultOrAny(resultClass), std::string(),
                                            std::string(), tapi::PropertySet::EMPTY);
        return found.getVector();
    }

    // The same query as a client puts it: through the session.
    Names sessionAssociators(const tapi::InstanceRef& source, const std::string& resultClass,
                             const std::string& assocClass = std::string()) const
    {
        CI_AutoPtr_U<tapi::InstanceIterator> it =
            ref->getAssociators(source, assocOrAny(assocClass), resultOrAny(resultClass),
                                std::string(), std::string(), tapi::PropertySet::EMPTY);
        Names out;
        while (it.get() != nullptr && it->hasNext()) {
            tapi::InstanceRef next = it->next();
            out.push_back(next ? next->instanceName() : std::string("<null>"));
        }
        return out;
    }

private:
    TempFolder dir;
    xr::Session* sim = nullptr;
    tapi::SessionRef ref;
};

}  // namespace assoctest

#endif
