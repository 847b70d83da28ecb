// A small simulated array for the job and lookup tests: one Corvanta and
// one Farlight system with their services, a pool and a volume, in a
// folder of the test's own, and the helpers those tests read answers with.
#ifndef XMLSIM_TEST_JOBSTESTARRAY_H
#define XMLSIM_TEST_JOBSTESTARRAY_H

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CallStores.h"
#include "Instance/Instance.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace jobstest {

namespace api = com::vantor::pelk::tirsa::api;
namespace xr = com::vantor::pelk::tirsa::xmlreader;
typedef std::vector<std::string> Strings;
typedef std::vector<std::pair<std::string, std::string>> Settings;

inline std::string joined(const Strings& items)
{
    std::string out;
    for (const std::string& item : items)
        out += item + "\n";
    return out;
}

inline Strings sorted(Strings items)
{
    std::sort(items.begin(), items.end());
    return items;
}

// A value as text: arrays as "[a,b]", a missing or unset one "(unset)".
inline std::string show(const api::Value& value)
{
    if (!value)
        return "(unset)";
    if (value.isArray()) {
        std::string out = "[";
        for (const api::Value& e : value.getArray())
            out += (out.size() > 1 ? "," : "") + e.toString();
        return out + "]";
    }
    return value.toString();
}

inline std::string show(const api::InstanceRef& instance, const std::string& property)
{
    const api::FoundProperty found = instance->findProperty(property);
    return found == nullptr ? "(unset)" : show(found->getValue());
}

// Every property the instance holds, in name order.
inline Strings props(const api::InstanceRef& instance)
{
    Strings out;
    CI_AutoPtr_U<api::ConstPropertyIterator> it = instance->getProperties(false);
    while (it->hasNext()) {
        const api::Property& p = it->next();
        out.push_back(p.getName() + "=" + show(p.getValue()));
    }
    return out;
}

// A folder of the test's own, removed with what is in it.
class TempDir {
public:
    TempDir()
    {
        char templ[] = "/tmp/xmlsimjobsXXXXXX";
        path = ::mkdtemp(templ) ? templ : "";
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir()
    {
        if (DIR* dir = ::opendir(path.c_str())) {
            while (dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..")
                    ::unlink((path + "/" + name).c_str());
            }
            ::closedir(dir);
        }
        ::rmdir(path.c_str());
    }
    std::string path;
};

class JobsArray {
public:
    static constexpr const char* ID = "h71a:jobs";

    // The settings over the defaults (version "46", persistence off, no
    // delay); the cache in dir, or in a folder of its own.
    explicit JobsArray(const Settings& extra = {}, const std::string& classes = "jobs_prg.xml",
                       TempDir* dir = nullptr)
        : folder(dir != nullptr ? dir : &ownFolder)
    {
        const std::string prefix = std::string(ID) + "/com.vantor.pelk.tirsa.xmlreader.Session.";
        config.setProperty(prefix + "xmlfilepath", fixture("jobs_instances.xml"));
        config.setProperty(prefix + "prgxmlfilepath", fixture(classes));
        // The delays, the version and persistence are read with the
        // statistics rules.
        config.setProperty("PDCConfigData", std::string(XMLSIM_TEST_DIR) + "/fixtures/session/array_pdc.xml");
        config.setProperty("VERSION", "46");
        config.setProperty("persist_to_disk", "no");
        // Jobs end as their change is kept and stay until the test ends.
        for (const char* delay : {"corv_vol_create_delay_sec", "farl_vol_create_delay_sec",
                                  "corv_vol_delete_delay_sec", "farl_vol_delete_delay_sec",
                                  "corv_snap_create_delay_sec", "farl_snap_create_delay_sec",
                                  "corv_snap_delete_delay_sec", "farl_snap_delete_delay_sec"})
            config.setProperty(delay, "0");
        config.setProperty("job_time_before_removal_sec", "300");
        config.setProperty("db.dir", folder->path);
        for (const auto& kv : extra)
            config.setProperty(kv.first, kv.second);
        testing::internal::CaptureStdout();
        ref = api::SessionRef(new xr::Session(ID, config));
        testing::internal::GetCapturedStdout();
        session = static_cast<xr::Session*>(ref.get());
    }
    JobsArray(const JobsArray&) = delete;
    JobsArray& operator=(const JobsArray&) = delete;
    // The instances hold the session: they go first, so that it can go.
    ~JobsArray() { session->releaseInstances(); }

    static std::string fixture(const std::string& name)
    {
        return std::string(XMLSIM_TEST_DIR) + "/fixtures/jobs/" + name;
    }

    xr::Session* operator->() const { return session; }
    xr::Session& operator*() const { return *session; }

    api::InstanceRef at(const std::string& id) const { return session->GetInstanceRefFromInstIDMap(id); }

    // A job of the method, made on the registered instance of that name.
    api::InstanceRef createJob(const std::string& invoker, const std::string& method)
    {
        session->Initialize();
        const api::InstanceRef on = session->findInstance(invoker, api::PropertySet());
        if (!on)
            throw std::runtime_error("no instance " + invoker);
        xr::CallStores change(*session);
        const api::InstanceRef job = dynamic_cast<xr::Instance&>(*on).createJob(change, method);
        change.commit();
        return job;
    }

    // A job of the method made as a method makes it, in a change of its
    // own with the properties given (string ones): it runs once the change
    // is kept, and one that takes no time has ended when this returns.
    api::InstanceRef runJob(const std::string& invoker, const std::string& method, const Settings& props = {})
    {
        session->Initialize();
        const api::InstanceRef on = session->findInstance(invoker, api::PropertySet());
        if (!on)
            throw std::runtime_error("no instance " + invoker);
        xr::CallStores change(*session);
        const api::InstanceRef job = dynamic_cast<xr::Instance&>(*on).createJob(change, method);
        for (const auto& kv : props)
            change.set(job, kv.first, api::Value(kv.second, api::Type::TYPE_STRING));
        job->assurePopulated();
        change.commit();
        return job;
    }

    // A new instance of the class with string keys, registered nowhere.
    api::InstanceRef make(const std::string& className, const Settings& keys) const
    {
        const api::ClassDef* type = session->findClass(className, true);
        if (type == nullptr)
            throw std::runtime_error("no class " + className);
        api::PropertySet set;
        for (const auto& kv : keys)
            set.add(api::Property(type->getProperty(kv.first, false),
                                  api::Value(kv.second, api::Type::TYPE_STRING)));
        return type->newInstance(ref, set, api::PropertySet::EMPTY);
    }

    static int64_t startOf(const api::InstanceRef& job)
    {
        return job->getProperty("StartTime").getValue().getDateTime().getTime();
    }

    // The identifiers in the identifier map that contain the fragment.
    Strings registered(const std::string& fragment) const
    {
        Strings out;
        for (const auto& entry : session->getInstIDMapCopy())
            if (entry.first.find(fragment) != std::string::npos)
                out.push_back(entry.first);
        return out;
    }

    // The family of getInstance's failure; ERROR_FAMILY_UNKNOWN when it
    // answers.
    api::ErrorFamily getInstanceFailure(const std::string& name) const
    {
        try {
            session->getInstance(name, api::PropertySet());
        } catch (const api::Exception& e) {
            return e.family();
        }
        return api::ERROR_FAMILY_UNKNOWN;
    }

    std::string cacheFile() const
    {
        std::ifstream in(xr::Session::session_persist_path(ID, config).c_str());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    TempDir ownFolder;
    TempDir* folder;
    com::vantor::pelk::bexl::io::Properties config;
    api::SessionRef ref;
    xr::Session* session;
};

}  // namespace jobstest

#endif
