// The simulated array's session: one per configured instance id, made by
// the library's session manager. It reads its settings (most of them
// process-wide), loads the instance data, keeps every simulated instance
// in lookup maps and mirrors the related-instance lists into its instance
// cache so that they survive a restart.
//
// What it keeps (its maps, lists and record lists with their indexes) is
// held in the containers of Kept.h. Every writer below takes the change it
// belongs to (Change.h): a change stored whole (CallStores) notes each
// write, so that its failure takes all of it back; a load (what the data,
// the store or a query gives) is noted by nothing. Readers take none.
//
// Locks: each map has one process-wide mutex (mutex2 .. mutex8) or a lock
// of the session's own, held only around that map's access, never two at
// once. The process-wide settings are written under one lock of their own
// and read through the getters.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_SESSION_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_SESSION_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Kept.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/DateTime.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/base/AnyClassDefSession.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"
#include "com/vantor/pelk/tirsa/api/base/SessionManager.h"
#include "JobClock.h"
#include "Outbox.h"

namespace com::vantor::pelk::bexl::mt {
class SysMutex;
}

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
class InstanceCollector;
class PropertySet;
namespace meta {
class ClassRegistrar;
}
namespace ind {
class IndicationBase;
}
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::xmlreader {

// "com.vantor.pelk.tirsa.xmlreader" (defined with the run-time classes).
extern const char NAMESPACE_NAME[];

// Records of the instance data (XMLInstanceParser.h) and of the statistics
// rules (PDCConfigDataParser.h); users include those headers.
class CallStores;
class Placement;
class StagedEnd;
class XMLClass;
class XMLInstance;
class XMLProperty;
class PerformanceDataConfiguration;
// The association service's lookup of records by their instances' names.
struct RecordIndex;

// Process-wide texts of the last session constructed; copy them with
// Session::sharedText.
extern std::string prgXMLFilePath;
extern std::string prgNameSpace;
extern std::string pdcConfigDataFilePath;
extern std::string latencyMinStr;
extern std::string latencyMaxStr;
extern std::string pdcMetricsRefreshEnableStr;
extern std::string pdcMetricsRefreshTimeStr;

// The configuration key names.
class SessionConfig {
public:
    static constexpr char TAG_XMLFILEPATH[] = "xmlfilepath";
    static constexpr char TAG_PRG_XMLFILEPATH[] = "prgxmlfilepath";
    static constexpr char TAG_PERSIST_OPERATION_NAME[] = "persist_to_disk";
    static constexpr char TAG_CONFIG_FILEPATH[] = "PDCConfigData";
    static constexpr char TAG_VERSION_NAME[] = "VERSION";
    static constexpr char TAG_CORV_VOLCREATE_DELAY_TIME[] = "corv_vol_create_delay_sec";
    static constexpr char TAG_FARL_VOLCREATE_DELAY_TIME[] = "farl_vol_create_delay_sec";
    static constexpr char TAG_CORV_VOLDELETE_DELAY_TIME[] = "corv_vol_delete_delay_sec";
    static constexpr char TAG_FARL_VOLDELETE_DELAY_TIME[] = "farl_vol_delete_delay_sec";
    static constexpr char TAG_FARL_SNAPCREATE_DELAY_TIME[] = "farl_snap_create_delay_sec";
    static constexpr char TAG_CORV_SNAPCREATE_DELAY_TIME[] = "corv_snap_create_delay_sec";
    static constexpr char TAG_FARL_SNAPDELETE_DELAY_TIME[] = "farl_snap_delete_delay_sec";
    static constexpr char TAG_CORV_SNAPDELETE_DELAY_TIME[] = "corv_snap_delete_delay_sec";
    static constexpr char TAG_CORV_EXPORT_DELAY_TIME[] = "corv_export_delay_sec";
    static constexpr char TAG_FARL_EXPORT_DELAY_TIME[] = "farl_export_delay_sec";
    static constexpr char TAG_FARL_UNEXPORT_DELAY_TIME[] = "farl_unexport_delay_sec";
    static constexpr char TAG_CORV_UNEXPORT_DELAY_TIME[] = "corv_unexport_delay_sec";
    static constexpr char TAG_JOB_TIME_BEFORE_REMOVAL[] = "job_time_before_removal_sec";
    static constexpr char TAG_LATENCY_MIN[] = "Latency_min";
    static constexpr char TAG_LATENCY_MAX[] = "Latency_max";
    static constexpr char TAG_PDC_METRICS_REFRESH_ENABLE[] = "PDC_Metrics_Refresh_Enable";
    static constexpr char TAG_PDC_METRICS_REFRESH_TIME[] = "PDC_Metrics_Refresh_Time";
    static constexpr char TAG_DATABASE_DIRECTORY[] = "db.dir";
    static constexpr char TAG_BROKER_HOSTNAME[] = "broker.host";
    static constexpr char TAG_BROKER_PORT[] = "broker.port";
    static constexpr char TAG_SERVER_NAME[] = "server.name";
    static constexpr char TAG_USERNAME[] = "login.username";
    static constexpr char TAG_PASSWORD[] = "login.password";
    static constexpr char TAG_FAIL_ON_DEMAND_OPERATION_NAME[] = "fail_on_demand_operations";

    SessionConfig() = default;
    SessionConfig(const SessionConfig&) = default;
    ~SessionConfig() = default;
};

class Session : public api::base::AnyClassDefSession, public SessionConfig {
public:
    static const char* const CLASS_NAME;  // "Session"
    // What each write takes (Change.h), named here before the cache's own.
    typedef xmlreader::Change Change;

    typedef std::vector<api::InstanceRef> InstanceVector;
    typedef std::map<std::string, api::InstanceRef> InstIDMap;
    typedef std::map<std::string, InstanceVector> StrVecRefMap;
    typedef std::map<std::string, std::string> JobVolMap;
    typedef std::map<api::InstanceRef, api::InstanceRef> RefPairMap;

    // A hook of one of the object layer's lists (Startup or Shutdown). It
    // refers to its session without a count: the session withdraws its
    // hooks before it goes.
    template <class List>
    class Hook : public List {
    public:
        std::string name() const override { return hookName; }
        api::SessionRef getSession() const override
        {
            return session ? api::SessionRef(session) : api::SessionRef();
        }

    protected:
        Hook() : session(nullptr) {}
        // prefix + the session's configuration instance id.
        Hook(Session* owner, const char* prefix);
        Hook(const Hook&) = default;
        Hook& operator=(const Hook& other)
        {
            session = other.session;
            hookName = other.hookName;
            return *this;
        }
        ~Hook() override = default;

        Session* session;
        std::string hookName;
    };
    // Logs "QUMO has started!!" (severity INFO).
    class XMLReaderStartup : public Hook<api::MetaSession::Startup> {
    public:
        XMLReaderStartup() = default;
        explicit XMLReaderStartup(Session* owner) : Hook(owner, "XMLReaderStartup:") {}
        void run() override;
    };
    // Prints and logs the shut-down time.
    class XMLReaderShutdown : public Hook<api::MetaSession::Shutdown> {
    public:
        XMLReaderShutdown() = default;
        explicit XMLReaderShutdown(Session* owner) : Hook(owner, "XMLReaderShutdown:") {}
        void run() override;
    };

    Session(const std::string& instanceId, const bexl::io::Properties& config);

    // "com.vantor.pelk.tirsa.xmlreader.Session:" + id.
    static std::string session_name(const std::string& instanceId);
    // The session's own cache file: "xmlReaderSession." + the id (other
    // than letters, digits, ".", "_", "-" made "_") + ".InstCache.db", in
    // db.dir when set, else in the working directory.
    static std::string session_persist_path(const std::string& instanceId,
                                            const bexl::io::Properties& config);

    // ---- process-wide settings, set at load and by each constructor
    static std::string createVolume;  // "CreateVolume"
    static std::string deleteVolume;  // "DeleteVolume"
    static std::string createReplica;  // "CreateReplica"
    static std::string deleteSnap;  // "DeleteSnapshot"
    // Separator of composed names: "-+-", or "+" outside the "80" mode once
    // a session initialised. Change it only with setPLUS.
    static std::string PLUS;
    static std::string MINUS;  // "-"
    static std::string failed_operation;  // "NotApplicable"
    static std::string persist_operation;  // "No"
    static std::string smis_version;  // "80"
    static std::string add_v2_corv;  // "yes"
    static std::atomic<uint64_t> uniqueID;
    static std::atomic<int64_t> corvVolCreateDelay;
    static std::atomic<int64_t> farlVolCreateDelay;
    static std::atomic<int64_t> corvVolDeleteDelay;
    static std::atomic<int64_t> farlVolDeleteDelay;
    static std::atomic<int64_t> farlSnapCreateDelay;
    static std::atomic<int64_t> corvSnapCreateDelay;
    static std::atomic<int64_t> farlSnapDeleteDelay;
    static std::atomic<int64_t> corvSnapDeleteDelay;
    static std::atomic<int64_t> corvExportDelay;
    static std::atomic<int64_t> farlExportDelay;
    static std::atomic<int64_t> farlUnExportDelay;
    static std::atomic<int64_t> corvUnExportDelay;
    static bexl::mt::SysMutex* mutex2;  // instIDMap
    static bexl::mt::SysMutex* mutex3;  // JobVolRefMap
    static bexl::mt::SysMutex* mutex4;  // VoltoVolRefMap
    static bexl::mt::SysMutex* mutex5;  // job progress
    static bexl::mt::SysMutex* mutex6;  // strVecRefMap
    static bexl::mt::SysMutex* mutex7;  // GroupToViewRefMap, statistics identifiers
    static bexl::mt::SysMutex* mutex8;  // keyPropsIDMap, GroupToPolicyRefMap

    // A copy of one of the texts above, taken under the settings lock.
    static std::string sharedText(const std::string& text);
    // Writes one of them under that lock.
    static void setSharedText(std::string& text, const std::string& value);
    // PLUS for the mode, written only when it changes.
    static void setPLUS(bool smis80);

    // ---- delays, counters, switches, family tests
    // Microseconds for the operation on the array family; 1,000,000 else.
    static int64_t getDelay(const std::string& operation, const std::string& systemClass);
    static int64_t getCorvVolCreateDelay() { return corvVolCreateDelay; }
    static int64_t getFarlVolCreateDelay() { return farlVolCreateDelay; }
    static int64_t getCorvVolDeleteDelay() { return corvVolDeleteDelay; }
    static int64_t getFarlVolDeleteDelay() { return farlVolDeleteDelay; }
    static int64_t getFarlSnapCreateDelay() { return farlSnapCreateDelay; }
    static int64_t getCorvSnapCreateDelay() { return corvSnapCreateDelay; }
    static int64_t getFarlSnapDeleteDelay() { return farlSnapDeleteDelay; }
    static int64_t getCorvSnapDeleteDelay() { return corvSnapDeleteDelay; }
    static int64_t getCorvExportDelay() { return corvExportDelay; }
    static int64_t getFarlExportDelay() { return farlExportDelay; }
    static int64_t getFarlUnExportDelay() { return farlUnExportDelay; }
    static int64_t getCorvUnExportDelay() { return corvUnExportDelay; }

    int64_t getNextClassID();
    int64_t getMaxClassID() const { return classIDCounter; }
    void setMaxClassID(int64_t value) { classIDCounter = value; }
    int32_t setManifestCollectionCounter(int32_t value);
    int32_t getManifestCollectionCounter() const { return manifestCollectionCounter; }
    // "60000000000000000000000" + the next uniqueID in 9 upper-case hex
    // digits (more past 16^9).
    static std::string getRandWwn();

    int32_t setMinLatency(int32_t value);
    int32_t setMaxLatency(int32_t value);
    int32_t getMinLatency() const { return minLatency; }
    int32_t getMaxLatency() const { return maxLatency; }
    // Draws a latency between the bounds and returns it (0 for crossed
    // bounds); nothing waits on it.
    int32_t sleep() const;

    static bool getPersistOperation();
    static bool isV2Supported();
    static bool isSmis80version();
    static bool isCorvVTwoInstance(const std::string& text);
    static bool isFarlInstance(const std::string& text);

    const api::ClassDef* findClass(const std::string& fq_name) const override;
    const api::ClassDef* findClass(const std::string& name,
                                   const std::string& ns_name) const override;
    const api::ClassDef* findClass(const std::string& name, bool search_all_ns) const override;

    void setInstanceXML(std::string path);
    std::string getInstanceXML() const;
    void setPdcConfigFile(std::string path);
    std::string getPdcConfigFile() const;

    // Pieces between the delimiters, each once but the last.
    static void split(std::vector<std::string>& out, const std::string& text,
                      const std::string& delimiter);
    // text + ": time and date: " + the local time, to standard output and
    // the log.
    void PrintOutTime(const std::string& text) const;

    // ---- instance store: failures are logged, never raised
    api::InstanceRef GetInstanceRefFromInstIDMap(const std::string& id) const;
    void AddInstanceRefToInstIDMap(Change& change, const std::string& id, const api::InstanceRef& instance);
    void RemoveInstanceRefToInstIDMap(Change& change, const std::string& id);
    // A new list the caller owns: instances under ids with "root/vantor"
    // and the fragment, in id order.
    InstanceVector* FindInstanceRefInInstIDMap(const std::string& fragment) const;
    // Every entry with an instance, copied under the map's lock.
    InstIDMap getInstIDMapCopy() const;
    // The entries whose instance is of exactly that class (by name), in
    // key order, copied under the map's lock; with skip, those whose
    // instance it refuses are left out (it is called under the lock).
    InstIDMap getInstIDMapEntriesOf(const std::string& className,
                                    const std::function<bool(const api::Instance&)>& skip = {}) const;
    // The instances of the class or of a class under it that the session
    // holds, each class's in key order, then, with persistence on and
    // cached, those of the instance cache. An instance may come more than
    // once.
    InstanceVector getElementsOf(const api::ClassDef& type, bool cached = true) const;
    // Counts the changes of the identifier map: equal counts, the same
    // entries.
    uint64_t instIDMapChanges() const { return idMapChanges.load(std::memory_order_acquire); }
    // Counts the changes of everything else an association is read from:
    // the related-instance lists, the job map, the pair and key-property
    // maps, the synchronization list, the association records and the
    // deleted records. Raised after each change.
    uint64_t relationChanges() const { return relationChangeCount.load(std::memory_order_acquire); }
    // The related-instance lists held in memory (not those only in the
    // persistent mirror), the job map and the key-property map, each
    // copied under its lock.
    StrVecRefMap getStrVecRefMapCopy() const;
    JobVolMap getJobVolRefMapCopy() const;
    InstIDMap getKeyPropsMapCopy() const;
    // The rest of what the session keeps, each copied under its lock: the
    // pair maps, the deleted instances by class name, and what each holder
    // holds of each pool (by their names).
    RefPairMap getVoltoVolRefMapCopy() const;
    RefPairMap getGroupToViewRefMapCopy() const;
    RefPairMap getGroupToPolicyRefMapCopy() const;
    std::vector<std::pair<std::string, api::InstanceRef>> getDeletedInstancesCopy() const;
    std::map<std::string, std::map<std::string, uint64_t>> getPoolHoldersCopy() const;
    // Lets go of every instance the session holds, the classes' and the
    // statistics' too: an instance holds its session, so a session that
    // keeps instances is never released. The shut-down hook calls it.
    void releaseInstances();

    void AddInstanceRefToKeyPropsMap(Change& change, const std::string& keyText,
                                     const api::InstanceRef& instance);
    api::InstanceRef GetInstanceRefFromKeyPropsMap(const std::string& keyText) const;
    void RemoveInstanceRefFromKeyPropsMap(Change& change, const std::string& keyText);

    // An empty volume id erases the job's entry.
    void AddInstanceRefToJobVolRefMap(Change& change, const std::string& jobId, const std::string& volumeId);
    std::string GetInstanceRefFromJobVolRefMap(const std::string& jobId) const;
    // Erases the entries a job wrote under its name: the name itself, the
    // name followed by "+src" or OWNER_ENTRY, and its volumes' "dev=N".
    void eraseJobEntries(Change& change, const std::string& jobName);
    typedef std::vector<std::pair<std::string, std::string>> JobVolEntries;
    // The entries a job wrote under its name (the name alone, with "dev="
    // and the number of one of its volumes, with "+src") and those that
    // tie a job to its owner (a key ending in OWNER_ENTRY), whose value is
    // an element's name as its record writes it (the separator as "+"), in
    // key order.
    JobVolEntries getJobEntriesNaming(const std::string& recordName) const;
    // All those of owners, or all the others, in no particular order.
    JobVolEntries getJobEntries(bool owners) const;
    // The entry under a job's name followed by it names the element whose
    // method made the job.
    static const char OWNER_ENTRY[];  // "+owner"
    void AddInstanceRefToVoltoVolRefMap(Change& change, const api::InstanceRef& source,
                                        const api::InstanceRef& target);
    api::InstanceRef GetInstanceRefFromVoltoVolRefMap(const api::InstanceRef& source) const;
    // Takes out the pairing of the two volumes, either way, known by their
    // names.
    void forgetVolumePair(Change& change, const api::InstanceRef& one, const api::InstanceRef& other);
    void AddInstanceRefToGroupToViewRefMap(Change& change, const api::InstanceRef& group,
                                           const api::InstanceRef& view);
    api::InstanceRef GetInstanceRefFromGroupToViewRefMap(const api::InstanceRef& group) const;
    void AddInstanceRefToGroupToPolicyRefMap(Change& change, const api::InstanceRef& group,
                                             const api::InstanceRef& policy);
    api::InstanceRef GetInstanceRefFromGroupToPolicyRefMap(const api::InstanceRef& group) const;

    // The cache's write of a change: at its end, with the rest of it. Of a
    // load: by the change open now at its end, or now by a change of its
    // own when none is open.
    void flushCachedInstances(Change& change);
    // The cache's write asked by the object layer or another process: a
    // change of its own (waiting for one open on another thread).
    void flushCachedInstances() override;
    // The cache's write now, whatever is open.
    void writeCache();
    // A change's write: the cache's when it changed, and with it, in the
    // same synced write, what the change announces while persistence is on
    // and someone may hear it (Outbox.h); the group stored, 0 for none.
    uint64_t writeChange(const api::Value::InstanceVector& announced, bool cacheChanged,
                         const BatchCommit* batch = nullptr);
    // Whether what a change announces is kept with it: persistence is on,
    // indications are taken and someone may hear them.
    bool keepsAnnouncements() const;
    // A stop: the clock stops, its step running finishes and its thread is
    // joined; then what the changes stored is handed on.
    void stopBackgroundWork() override;
    // Indications are taken again (the server's start, an enable): what
    // the files hold not handed on goes, on the outbox's thread.
    void resumeIndications() override;
    // The cache's own, through the two below; a change notes what takes
    // the record back.
    void cacheInstance(Change& change, const api::InstanceRef& instance, bool persist, uint32_t ses_refs);
    bool uncacheInstance(Change& change, const api::InstanceRef& instance);
    // The record's write, noted by nothing: as asked by the object layer or
    // another process, a load.
    void cacheInstance(const api::InstanceRef& instance, bool persist, uint32_t ses_refs) override;
    bool uncacheInstance(const api::InstanceRef& instance) override;

    // Related-instance lists, mirrored into the cache with persistence on.
    InstanceVector getStrVecRefMap(const std::string& key);
    void AddTostrVecRefMap(Change& change, const std::string& key, const InstanceVector& list);
    void InsertTostrVecRefMap(Change& change, const std::string& key, const api::InstanceRef& instance);
    // Members no list holds, the newest first, put in the list at once
    // after those its mirror's first part names (first where it has no
    // mirror yet), their mirror written as parts of their own after the
    // others: a change's cost follows the members put, not the list's.
    // With staged, its mirror was stored with the pieces of the change
    // (runParts): the parts they hold are the list's from its commit on;
    // false where they are not (the list's mirror was written whole
    // meanwhile): their records are to be left out of its commit, and
    // the mirror is written whole by it. Names, where given, are those of
    // the run's members in its order.
    bool putRun(Change& change, const std::string& key, const InstanceVector& run, bool staged = false,
                const std::vector<std::string>* names = nullptr);
    // For a change stored in pieces: the location records of the parts of
    // its members of the list (names newest first) after the list's
    // others, made through change, kept by no other change until putRun or
    // releaseRun; none where the list's mirror is not written this run
    // yet (putRun then writes it).
    std::vector<api::InstanceRef> runParts(Change& change, const std::string& key,
                                           const std::vector<std::string>& names);
    void releaseRun(const std::string& key);
    void RemoveItemstrVecRefMap(Change& change, const std::string& key, const std::string& propertyName,
                                const std::string& value);
    void RemovestrVecRefMap(Change& change, const std::string& key);

    // The first member with the instance's name, or the end.
    static InstanceVector::iterator findInstanceRef(InstanceVector& list,
                                                    const api::InstanceRef& instance);
    std::string getInstanceIDOfInstance(const api::InstanceRef& instance) const;

    void SetTempXMLProps(const std::vector<XMLProperty>& properties);
    std::vector<XMLProperty>& getTempXMLProps() { return tempXMLProps; }
    // Held shared by every query over the model, alone by a rule's write
    // into an instance the queries share.
    std::shared_mutex& rulesLock() const { return rulesMutex; }
    // The instance data's class records, under getClassLock(): read them
    // with read, change them with write.
    typedef KeptGroups<XMLClass, std::recursive_mutex> RecordGroups;
    RecordGroups& getXMLClassVector() { return xmlClassVector; }
    const RecordGroups& getXMLClassVector() const { return xmlClassVector; }
    bool isInitialized() const { return initialized.load(std::memory_order_acquire); }

    // The replication relationships made at run time (the synchronization
    // list), under a lock of its own. With persistence on the record goes
    // to the cache on its append and out of it on its removal, unless
    // another record of the same name stays listed.
    void appendSynchronization(Change& change, const api::InstanceRef& record);
    // appendSynchronization unless the list holds this very instance
    // already, as one step; false when it did.
    bool appendSynchronizationOnce(Change& change, const api::InstanceRef& record);
    // The first entry that is this very instance; false when none is.
    bool removeSynchronization(Change& change, const api::InstanceRef& record);
    // A record that is gone for good (detached) is found by its name and
    // pair key no more, so that a read of it answers as the enumeration
    // does; a listed namesake takes the name.
    void unregisterSynchronization(Change& change, const api::InstanceRef& record);
    // A volume that leaves the array takes its synchronizations along, at
    // either end: each goes off the list and unregistered, and the volume
    // off its source's replica list and its own.
    void forgetSynchronizationsOf(Change& change, const api::InstanceRef& volume);
    // A copy of the list, to scan without its lock.
    InstanceVector synchronizationsCopy() const;
    // Whether the list holds this very instance.
    bool listsSynchronization(const api::InstanceRef& record) const;

    // ---- lookup, jobs, volumes and forced failures of the method layer
    // The instance of that name, found in the maps or the cache, or made for
    // the few classes the data does not hold; null when there is none.
    // A read changes nothing, and sees none of a change open on another
    // thread (ReadLock), as the listings do.
    api::InstanceRef findInstance(const std::string& name,
                                  const api::PropertySet& constraints) const override;
    // An association of that class by its name: registered, a record, kept
    // in the cache, or one that the references of its ends give.
    api::InstanceRef findAssociation(const std::string& name, const api::ClassDef& type,
                                     const api::PropertySet& constraints) const;
    // findInstance, and the object layer's not-found error where it finds
    // nothing: a name that denotes nothing is never made up from its keys.
    api::InstanceRef getInstance(const std::string& name,
                                 const api::PropertySet& constraints) const override;
    // The job of that name as the array holds it (registered, or of an
    // earlier run in the cache), or a placeholder for a job of the model
    // that the session lost (its volumes or replica source remain); null
    // for a name that denotes no job the array holds, one removed too. A
    // read changes nothing.
    api::InstanceRef getJob(std::string name, const api::PropertySet& constraints);
    // At start, with persistence on: a job the cache holds unfinished ends
    // failed, "the array restarted before the job ended", its work not
    // made, as one change; every ended job goes its TimeBeforeRemoval
    // after its end.
    void endUnfinishedJobs();
    api::InstanceRef makeDummyJob(Change& change, std::string text);
    // JobState (4 running, 7 completed, 10 failed) and OperationalStatus
    // ({2}, {17, 2}, {17, 6}) from PercentComplete and Status; a failed
    // job without an ErrorDescription gets one. Also how the job leaves:
    // DeleteOnCompletion true, since the array removes it by itself, and
    // TimeBeforeRemoval the interval getJobTimeBeforeRemoval gives.
    static void settleJobState(Change& change, const api::InstanceRef& job);
    // ---- jobs by the clock (SessionJobs.cpp, JobClock.h): a job runs the
    // time its operation takes on its array family (jobDuration) from its
    // creation; its end, its progress and its removal are changes of the
    // session's own, made when due whoever reads the job.
    // The seconds an ended job is kept before it leaves the array (its
    // TimeBeforeRemoval): job_time_before_removal_sec, else five minutes.
    static int64_t getJobTimeBeforeRemoval() { return jobTimeBeforeRemoval; }
    static std::atomic<int64_t> jobTimeBeforeRemoval;
    // Microseconds the job of that Notify and Owner ("class system") runs:
    // getDelay's for the four timed operations, 0 for any other, whose
    // method waits out its own time before it answers.
    static int64_t jobDuration(const std::string& notify, const std::string& owner);
    // The job made in the change starts to run once that change is kept:
    // one that takes no time ends right then, on the change's thread, as a
    // change of its own; any other ends by the clock.
    void startJob(Change& change, const api::InstanceRef& job);
    // The job ends now, as a change of its own (or as a part of the change
    // given, which stores it and then sets its removal): its common step
    // and the action of its Notify, stored; a job whose work cannot be made
    // or stored ends failed with the reason, its work taken back, and that
    // end is stored (when the store refuses it too, it is told at once all
    // the same, and the clock stores it later). False when neither end
    // could be stored. A job ended already is left as it is.
    bool endJob(const api::InstanceRef& job);
    bool endJob(CallStores& change, const api::InstanceRef& job);
    // Whether the job has ended (PercentComplete 100).
    static bool jobEnded(const api::InstanceRef& job);
    // One step of a job the clock found due, a change of its own.
    void jobStep(const JobClock::Job& job);
    // The removal of the job registered under name as a part of the
    // change: out of the map, its entries and the cache.
    void removeJob(Change& change, const std::string& name, const api::InstanceRef& job);
    // The clock stops and lets the session go; no job moves any more.
    void stopJobs();
    // The running job that deletes the volume (a "DeleteVolume" job that
    // lists it), or an empty text.
    std::string deletionPendingFor(const api::InstanceRef& volume) const;
    // The running replica job that copies the volume (its source), or an
    // empty text.
    std::string copyPendingFor(const api::InstanceRef& volume) const;
    // The common step and the action its Notify names, the job's end
    // stored; raised where the work fails.
    // What a creation job's end makes, made before its change opens (so
    // that the session's change lock is held while they are put in place,
    // not while they are made): each volume still to make, by its entry,
    // with its keys drawn and its values written, linked nowhere and known
    // to no reader, from the job as it read then. The change that ends the
    // job takes them only while the job is as it was (its content version)
    // and each entry is still to make; else it makes them itself.
    struct MadeBeforehand {
        uint64_t jobVersion = 0;
        // The volumes the job makes (its JobStatus).
        int count = 0;
        std::map<int, api::InstanceRef> volumes;
        // Their views, made for that pool.
        std::map<int, api::InstanceRef> views;
        api::InstanceRef pool;
        // What their values were written through, taken over by the change.
        std::unique_ptr<api::base::ValueDrafts> drafts;
    };
    // Null for a job whose end makes no volumes, or one.
    std::unique_ptr<MadeBeforehand> makeBeforehand(const api::InstanceRef& job);
    void completeJob(Change& change, api::InstanceRef& job, MadeBeforehand* beforehand = nullptr,
                     StagedEnd* staged = nullptr);
    // The job ends failed for the reason (as a part of within, when given),
    // stored when asked, else in memory alone: false when that was refused
    // (then nothing of it is kept). A job ended already is stored as it is.
    bool endJobFailed(CallStores* within, const api::InstanceRef& job, const std::string& reason, bool stored);
    bool endJobIn(CallStores* within, const api::InstanceRef& job);
    // A change of the session's own, or a part of within.
    std::unique_ptr<CallStores> openedIn(CallStores* within);
    // A simulated instance of the same class with the same keys and
    // properties, for a reader that must not see later changes.
    static api::InstanceRef snapshotOf(const api::InstanceRef& instance);
    // What the common step of a job's end read: the OperationalStatus
    // it wrote ({17, 2} or {17, 6}) and the ErrorDescription it emptied.
    struct JobCompletion {
        std::vector<uint16_t> status;
        std::string errorDescription;
        // What was made before the change opened, when anything was.
        MadeBeforehand* beforehand = nullptr;
        // What was put in place in pieces before it, to commit.
        StagedEnd* staged = nullptr;
    };
    // A "CreateVolume" job whose Name is a volume: the volume grows to the
    // job's size, charging its pool, or the job fails with nothing changed.
    void completeResize(Change& change, api::InstanceRef& job, const JobCompletion& done);
    // The work a job's end does after the common step, chosen by the job's
    // Notify.
    typedef void (Session::*CompletionAction)(Change& change, api::InstanceRef& job,
                  const JobCompletion& done);
    // The action of that Notify text (compared exactly); null for none.
    static CompletionAction completionAction(const std::string& notify);
    // With persistence on: uniqueID goes past the highest counter in the
    // VantorWWN of the cached volumes, once per session, so that a new
    // volume never takes the name of one made before a restart.
    void resumeUniqueID();
    // The job's size (OtherRecoveryAction, bytes) in blocks of blockSize;
    // what stops it is raised, never left half made.
    api::InstanceRef makeAVolume(Change& change, api::InstanceRef& job, std::string ordinal,
                                 uint64_t blockSize = 512);
    // What a volume is made from: its job's fields.
    struct VolumeOrder {
        std::string pool;  // the job's Name: the caption of the pool
        std::string elementName;
        std::string owner;
        std::string notify;
        std::string size;  // OtherRecoveryAction
    };
    // The job's fields as it reads now; false when it has no Name.
    static bool orderOf(const api::InstanceRef& job, VolumeOrder& order);
    // The two halves of makeAVolume: the volume made with its keys drawn
    // and its values written through the change, linked nowhere; then put
    // in the session's lists, under the job's entry, and in the cache.
    api::InstanceRef buildVolume(Change& change, const VolumeOrder& order, uint64_t blockSize);
    void linkVolume(Change& change, const api::InstanceRef& job, const std::string& ordinal,
                    const VolumeOrder& order, const api::InstanceRef& volume);
    // The same put through the placement (Placement.h), a volume of an
    // earlier run under its name given way already.
    void linkVolume(Placement& into, const std::string& jobName, const std::string& ordinal,
                    const VolumeOrder& order, const api::InstanceRef& volume);
    // The instance registered under the name, else the one the object
    // layer finds by it (registered then); null for none.
    api::InstanceRef poolNamed(Change& change, const std::string& name);
    // The bytes a volume holds: its blocks times its block size (512 when
    // it has none).
    static uint64_t volumeBytes(const api::InstanceRef& volume);
    // Whole blocks of 512 bytes that hold that many bytes.
    static uint64_t blocksFor(uint64_t bytes);
    // The pool the volume was made from (its Caption names it), or null.
    api::InstanceRef poolOfVolume(Change& change, const api::InstanceRef& volume);
    // ---- a pool's space (SessionPools.cpp): a ledger per pool of what its
    // holders hold (a volume, by its name; a creation job, by its name, for
    // the volumes it is still to make), under one lock; the pool's figures
    // (RemainingManagedSpace, VantorRemainingRawCapacity,
    // VantorSubscribedCapacity) are derived from it alone.
    // The holder holds bytes from now on (0: nothing), in place of what it
    // held; with from, as much as from holds is moved to it in the same
    // step. False, and nothing changed, when the pool cannot give that.
    // With announce, the pool's modification is announced.
    bool takeSpace(Change& change, const api::SessionRef& self, const api::InstanceRef& pool,
                   const std::string& holder,
                   uint64_t bytes, const std::string& from = std::string(), bool announce = true);
    // What the holder holds of the pool; what the pool has left.
    uint64_t heldFor(const api::InstanceRef& pool, const std::string& holder);
    uint64_t spaceLeft(const api::InstanceRef& pool);
    // A volume removed at a client's request: its deletion is announced, its
    // space goes back to its pool, and it leaves its groups, its system's
    // list, the maps, the instance data and the cache.
    void removeVolume(Change& change, const api::InstanceRef& volume);
    // What a job took of its pool for volumes it did not make goes back
    // when this ends, however the job's read ends.
    struct ReservationRelease {
        Session& session;
        Change& change;
        const api::InstanceRef& job;
        ~ReservationRelease();
    };
    // Its part without announcement or pool: out of its groups, its
    // system's list, the maps, the instance data (for good, with persistence
    // on) and the cache; the view it took along, if any.
    api::InstanceRef forgetVolume(Change& change, const api::InstanceRef& volume);
    // The job map's key of a data record deleted for good: this, then the
    // record's name; its value is DELETED_MARK.
    static const char DELETED_RECORD[];
    static const char DELETED_MARK[];
    // The job map's key under which earlier runs kept each volume's
    // ElementName: this, then the name. Nothing reads them; the map leaves
    // them out as it is read back, and the cache loses them.
    static const char ELEMENT_NAME_ENTRY[];
    // At start, with persistence on: the records deleted for good before
    // go again, with the volumes made from them. Only a mark of a record of
    // the shipped data counts; any other entry under the key (a name a
    // client gave before names were kept apart) deletes nothing.
    void dropDeletedRecords(Change& change);
    // The job map's key of a hardware ID a client deleted: this, then its
    // InstanceID; its value is DELETED_MARK. The lookup makes no hardware
    // ID of that name again until one is created.
    static const char DELETED_HARDWARE_ID[];
    // forgetRecord, and with persistence on noted for the next start.
    void forgetRecordForGood(Change& change, const std::string& recordName);
    // False when bytes more than the job's pool (its Name) has left: the
    // job then ends failed, {6} and "No space left in pool", and nothing is
    // taken. A job whose Name is no pool is not checked.
    bool fitsInPool(Change& change, api::InstanceRef& job, uint64_t bytes);
    // The association classes that join a family's volume view to its pool
    // and to its volume (the classes of the records sendVolumeViewIndication
    // adds).
    static const char* viewPoolAssociation(bool farlight);
    static const char* viewVolumeAssociation(bool farlight);
    // madeView: the volume's view made beforehand for the pool madeFor
    // (makeViewBeforehand), taken when the volume's pool is that one.
    static api::InstanceRef sendVolumeViewIndication(Change& change, const api::SessionRef& session,
                                                     const api::InstanceRef& job,
                                                     const api::InstanceRef& volume,
                                                     const api::InstanceRef& madeView = api::InstanceRef(),
                                                     const api::Instance* madeFor = nullptr);
    // The view of the volume, made (or madeView taken, when made for the
    // pool madeFor) and put in place through the placement: the pool
    // charged with its size from what reservedBy holds, its association
    // records, job entries, list place, cache record and announcements
    // (the volume's and the view's creation, the pool's modification).
    // Null, nothing changed, where the volume has no pool or no size, or
    // the view's class is missing; what stops it once begun is raised.
    api::InstanceRef placeView(Placement& into, const api::InstanceRef& volume, const api::Value& elementName,
                               const std::string& reservedBy, const api::InstanceRef& madeView,
                               const api::Instance* madeFor);
    // The view of a volume made beforehand in the pool, its values but the
    // pool's figures written through the change; null where the view's
    // making would change the volume, or its class is missing.
    api::InstanceRef makeViewBeforehand(Change& change, const api::InstanceRef& pool,
                                        const api::InstanceRef& volume, const api::Value& elementName);
    // The completion actions of a job's end, run after its common step.
    // "CreateVolume": the job's volumes, their views and indications.
    void completeVolumeCreation(Change& change, api::InstanceRef& job, const JobCompletion& done);
    // "DeleteVolume": one deletion indication per volume of the job.
    void completeVolumeDeletion(Change& change, api::InstanceRef& job, const JobCompletion& done);
    // "CreateReplica", "DeleteSnapshot": the target, its view and the
    // synchronization record, whose SyncType the ErrorDescription that the
    // common step read carries.
    void completeReplica(Change& change, api::InstanceRef& job, const JobCompletion& done);
    // "CreateGroupReplica": a replica of a target given, whose source and
    // target must still be there at its end.
    void completeReplicaPair(Change& change, api::InstanceRef& job, const JobCompletion& done);
    // Whether the source or the target the replica job names went: the job
    // then fails, saying which.
    bool replicaVolumesGone(Change& change, api::InstanceRef& job);
    // The volume registered under the identifier, or with persistence on
    // the one the cache holds under it (registered then); null for none.
    api::InstanceRef knownVolume(Change& change, const std::string& id);
    // The leading decimal digits of a size text (after white space) as
    // bytes: 0 without digits.
    static uint64_t leadingBytes(const std::string& text);
    // The world-wide name that carries the volume counter's value.
    static std::string wwnOf(uint64_t counter);
    enum class LifeCycle { Creation, Modification, Deletion };
    // What a change raised, queued as the group it was stored as (0: none)
    // while the change still holds its lock, so that no change after it is
    // announced first; handed on together once the lock is free, the
    // change's caller waiting as Outbox::handOn says (CallStores); with the
    // request whose call made the change, if any.
    Outbox::Place announce(api::Value::InstanceVector indications, uint64_t group,
                           const api::ind::RaisedRef& raised = api::ind::RaisedRef());
    void handOnAnnounced(Outbox::Place& place) { outbox.handOn(place); }
    // Made for the session: announced by the change once it is kept, sent
    // now by a load; previous only for a modification, and only when not
    // null.
    static void sendIndication(Change& change, LifeCycle kind, const api::SessionRef& session,
                               const api::InstanceRef& source,
                               const api::InstanceRef& previous = api::InstanceRef());
    unsigned short getFailOnDemandOperation(const std::string& key) const;
    static std::string getFailOnDemandOperation();
    void setFailOnDemandOperation(const std::string& key, unsigned short count);
    // Reads the key's count and stores it less one (0 removes the entry) in
    // one step, so concurrent callers never use one count twice; answers
    // the count read, 0 when the key has no entry.
    unsigned short takeFailOnDemandOperation(const std::string& key);

    // --- classes, enumeration, deletion, statistics ---
    // Per instance (by identity) one list of association records per
    // association class. The records live in the session's record store,
    // so they stay where they are whatever happens to the XML class list.
    typedef std::vector<const XMLInstance*> AssociationList;
    // An instance's lists, one per association class, in the order made.
    typedef std::map<const api::Instance*, std::vector<AssociationList>> AssociationMap;
    typedef std::map<std::string, PerformanceDataConfiguration*> ConfigDataMap;
    typedef std::map<std::string, unsigned long long> HistoryInner;
    typedef std::map<std::string, HistoryInner> HistoryMap;
    typedef std::map<api::InstanceRef, std::string> PDCInstanceMap;
    typedef std::multimap<api::InstanceRef, InstanceVector> PDCAssocMap;

    // Once per session; concurrent first requests wait for it.
    void Initialize();
    void createConcreteInstanceMaps();
    void populateInstances(api::InstanceCollector& instances, const api::ClassDef& type,
                           const api::PropertySet& constraints, bool skipTirsa);
    // The instances of the association class (or of a class under it)
    // that the references of the array's elements give.
    void addRunTimeAssociations(api::InstanceCollector& instances, const api::ClassDef& target,
                                const api::PropertySet& constraints);
    // The instance of that name text the session holds (registered under
    // its record's name or its own) or, with persistence on, kept in its
    // instance cache; null for none.
    api::InstanceRef elementNamed(const std::string& name) const;
    void ConstructAssociationMap(Change& change);
    // The record is copied into the record store when it is recorded.
    void pushToAssociationMap(Change& change, const api::Instance* instance, const XMLInstance& record);
    // Stored records after the instance's others, each as
    // pushToAssociationMap puts one, in one step.
    void appendAssociations(Change& change, const api::Instance* instance,
                            const std::vector<const XMLInstance*>& records);
    // Puts the stored record in the list of its class among lists (a new
    // one after the others when none is of it), unless a list's first
    // record's name is a part of its own; whether it was put.
    static bool placeRecord(std::vector<AssociationList>& lists, const XMLInstance* record);
    // Never hold the class lock across a call that may take the object
    // layer's session lock (class loading, cache lookups, associator
    // queries).
    AssociationMap getAssociationMapCopy() const;
    std::recursive_mutex& getClassLock() const { return classLock; }
    // Copies taken under the class lock, to work on without it: the
    // instance's entries in map order, and the XML class list.
    std::vector<AssociationList> getAssociationEntries(const api::Instance& source) const;
    // The instances the map has records of the class, or of a class under
    // it, for; in no particular order.
    InstanceVector getAssociationEndsOf(const api::ClassDef& type) const;
    std::vector<XMLClass> getXMLClassVectorCopy() const;
    // Which records can answer a lookup of one instance, and what the
    // enumerations of classes gave; kept by the association service, read
    // and replaced under getClassLock(), dropped with the instances.
    std::shared_ptr<RecordIndex> recordIndex;
    void getClassRegistrars(std::vector<const api::meta::ClassRegistrar*>& regLists) const;
    static bool IsAssoc(const XMLClass& record);

    using api::base::AnyClassDefSession::deleteInstance;
    // An Exception (family FAILED) when the class has no record whose
    // instance is registered; the record then stays.
    api::InstanceRef deleteInstance(Change& change, const api::ClassDef& type);
    api::InstanceRef reviveDeletedInstance(Change& change, const api::ClassDef& type);
    uint32_t getNoOfDeletedInstances(const api::ClassDef& type) const;
    XMLInstance deleteFromXMLInstance(Change& change, const api::ClassDef& type);
    void deleteFromAssociationMaps(Change& change, const api::InstanceRef& instance);
    // The records of the instance's association lists that name end go,
    // with the instances built from them.
    void dropFromAssociationMap(Change& change, const api::Instance* instance, const std::string& end);
    // A volume that leaves the array takes its view along: its entries, its
    // place in its pool's list and association records, the cache. The
    // view, if one was built.
    api::InstanceRef forgetViewOf(Change& change, const api::InstanceRef& volume);
    // With persistence on, takes a deleted instance out of the object
    // layer's cache and its file, so that no later lookup finds it there.
    void forgetCachedInstance(Change& change, const api::InstanceRef& instance);
    // A data record's element that a client deleted: its record leaves the
    // instance data, so that no list builds it again. False for a name no
    // record has.
    bool forgetRecord(Change& change, const std::string& recordName);
    // A copy of the data record of that name and the name of the class
    // record holding it; false for none. The record put back at the end of
    // that class record.
    bool recordNamed(const std::string& recordName, XMLInstance& record, std::string& className) const;
    void restoreRecord(Change& change, const std::string& className, const XMLInstance& record);
    // The identifier under which the instance of that name is registered:
    // the name itself, or in the "-+-" mode the name of the data record it
    // was loaded from, which keeps the "+"; the name when neither is.
    std::string registeredIdOf(const std::string& name) const;
    // Lets go of every instance this part of the session holds (association
    // map, deleted instances, statistics bookkeeping): instances hold their
    // session, so a session that keeps them is never released.
    void releaseClassesAndStatistics();

    static std::string getPDCKey(int elementType, const std::string& propertyName);
    // The session takes the record and keeps it for its life.
    void pushToConfigDataMap(Change& change, int elementType, const std::string& propertyName,
                             PerformanceDataConfiguration* record);
    ConfigDataMap getPerformanceDataConfiguraionsMap() const;
    // All bits set when nothing is stored.
    unsigned long long getPDCHistoricalData(const std::string& sourceKey,
                                            const std::string& pdcKey) const;
    void setPDCHistoricalData(Change& change, const std::string& sourceKey, const std::string& pdcKey,
                              unsigned long long value);
    HistoryMap getPDCHistoricalDataMap() const;
    void AddInstanceToPDCInstanceMap(Change& change, const api::InstanceRef& instance, const std::string& id);
    PDCInstanceMap getPDCInstanceMap() const;
    void pushToPDCAssocMap(Change& change, const api::InstanceRef& endpoint,
                           const api::InstanceRef& association);
    // Copies: the whole map, and the groups of one end in order.
    PDCAssocMap getPDCAssocMap() const;
    std::vector<InstanceVector> getPDCAssociations(const api::InstanceRef& endpoint) const;
    void clearPDCData(Change& change, const api::InstanceRef& instance);
    bool isPdcMetricsRefreshEnabled() const;
    void setPdcMetricsRefreshEnabled(bool enabled);
    int64_t getPdcMetricsRefreshTime() const;
    void setPdcMetricsRefreshTime(int64_t microseconds);
    api::DateTime getPdcLastSampledTime() const;
    void setPdcLastSampledTime(api::DateTime time);

protected:
    void getClassDefs(ClassDefVector& classdefs) const override;
    void collectAssociators(api::InstanceCollector& instances,
                            const api::ConstInstanceRef& instance,
                            const api::ClassDef& assocClass, const api::ClassDef& resultClass,
                            const std::string& roleName, const std::string& resultRoleName,
                            const api::PropertySet& constraints) const override;
    void collectInstances(api::InstanceCollector& instances, const api::ClassDef& type,
                          const api::PropertySet& constraints) const override;
    void collectReferences(api::InstanceCollector& instances,
                           const api::ConstInstanceRef& instance,
                           const api::ClassDef& remoteClass, const api::ClassDef& resultClass,
                           const std::string& roleName,
                           const api::PropertySet& constraints) const override;

private:
    // What the three above read, under the read lock (ReadLock); they hand
    // it on once it is let go.
    void readInstances(api::InstanceCollector& instances, const api::ClassDef& type,
                       const api::PropertySet& constraints) const;
    void readAssociators(api::InstanceCollector& instances, const api::ConstInstanceRef& instance,
                         const api::ClassDef& assocClass, const api::ClassDef& resultClass,
                         const std::string& roleName, const std::string& resultRoleName,
                         const api::PropertySet& constraints) const;
    void readReferences(api::InstanceCollector& instances, const api::ConstInstanceRef& instance,
                        const api::ClassDef& remoteClass, const api::ClassDef& resultClass,
                        const std::string& roleName, const api::PropertySet& constraints) const;
    void recordAssociation(Change& change, const XMLInstance& record);
    void pushStored(Change& change, const api::Instance* instance, const XMLInstance& record,
                    const XMLInstance*& stored);
    void setPoolCapabilities(Change& change, const std::string& id);
    // The locks of the containers below, declared before them.
    // The association map, the XML class list, the deleted instances.
    mutable std::recursive_mutex classLock;
    // Last sampled time, the refresh settings, the rules handed over.
    mutable std::mutex pdcLock;
    mutable std::mutex historyLock;
    mutable std::mutex rulesTableLock;
    mutable std::mutex pdcAssocLock;
    // One charge of a pool at a time; the ledgers' own locks inside it.
    std::mutex poolLock;
    mutable std::mutex poolBaseLock;
    mutable std::mutex poolHolderLock;
    mutable std::mutex synchronizationLock;
    mutable kept::SysLock idLock{mutex2};
    mutable kept::SysLock jobEntryLock{mutex3};
    mutable kept::SysLock pairLock{mutex4};
    mutable kept::SysLock listLock{mutex6};
    mutable kept::SysLock viewLock{mutex7};
    mutable kept::SysLock keyLock{mutex8};
    // Raised with every change of the identifier map, its take-backs too.
    std::atomic<uint64_t> idMapChanges{0};
    mutable std::atomic<uint64_t> relationChangeCount{0};
    void noteRelationChange() const { relationChangeCount.fetch_add(1, std::memory_order_acq_rel); }

    // What a pool gives its volumes: its record's remaining space with what
    // the data's volumes of it hold, its record's subscribed capacity less
    // that. A pool no record gives is based on what it shows when first
    // met. By the pool's instance name.
    struct PoolBase {
        uint64_t emptyRemaining = 0;
        uint64_t subscribedRecord = 0;
        uint64_t heldRecord = 0;
    };
    KeptMap<std::string, PoolBase, std::mutex> poolBases{*this, poolBaseLock};
    // What each holder holds of a pool, by pool and holder; the index sums
    // them by pool, so that a charge among ten thousand volumes neither
    // copies nor walks them.
    struct PoolSums {
        std::map<std::string, unsigned __int128> sums;
        void drop(const std::pair<std::string, std::string>& key, uint64_t bytes);
        void put(const std::pair<std::string, std::string>& key, uint64_t bytes);
        // UINT64_MAX past it.
        uint64_t of(const std::string& pool) const;
    };
    KeptMap<std::pair<std::string, std::string>, uint64_t, std::mutex, PoolSums> poolHolders{*this,
                                                                                           poolHolderLock};
    // Under poolLock: the pool's base, made from its figures when first met.
    PoolBase baseOf(Change& change, const api::InstanceRef& pool);
    uint64_t heldOf(const std::string& pool) const;
    void hold(Change& change, const std::string& pool, const std::string& holder, uint64_t bytes);
    static void showFigures(Change& change, const api::InstanceRef& pool, const PoolBase& base, uint64_t held);
    // What a pool of that base shows with held bytes held: its remaining
    // space and its subscribed capacity.
    static void figuresOf(const PoolBase& base, uint64_t held, uint64_t& left, uint64_t& subscribed);
    // Whether the pool gives holder bytes in place of what it holds now
    // (the rule takeSpace charges by), under poolLock.
    bool givesHeld(const PoolBase& base, const std::string& pool, const std::string& holder, uint64_t bytes) const;
    // Whether the pool would give holder bytes in place of what it holds
    // now; and the pool's remaining space and subscribed capacity then.
    bool wouldGive(const api::InstanceRef& pool, const std::string& holder, uint64_t bytes);
    void figuresIfHeld(const api::InstanceRef& pool, const std::string& holder, uint64_t bytes, uint64_t& left,
                       uint64_t& subscribed);
    // At start: the pools' bases from the data, before a deletion of an
    // earlier run takes a record out; then the holders from every volume
    // the session holds, and the figures of every pool from them.
    void basePools(Change& change);
    void countPoolHolders(Change& change);
    bool pickDeletable(const api::ClassDef& type, std::size_t& group, std::size_t& at) const;
    // Where the record of that name is; false for none.
    bool findRecord(const std::string& recordName, std::size_t& group, std::size_t& at) const;
    XMLInstance takeRecord(Change& change, std::size_t group, std::size_t at);

    // The instances the association map has entries for, by the leaf class
    // of the entries' records (that of each list's first record), held so
    // that their names can be read.
    struct AssociationEnds {
        std::map<std::string, std::map<const api::Instance*, api::InstanceRef>> byLeaf;
        void drop(const api::Instance* instance, const std::vector<AssociationList>& lists);
        void put(const api::Instance* instance, const std::vector<AssociationList>& lists);
    };
    // An entry is edited, noted by the records it gained: a pool's and the
    // system's lists hold a record of every volume, and a creation adds to
    // them once per volume.
    KeptMap<const api::Instance*, std::vector<AssociationList>, std::recursive_mutex, AssociationEnds>
        associationMap{*this, classLock, &relationChangeCount};
    // Node-based: a record keeps its address while others are added. Only
    // ever added to: a record a take-back left unlisted stays unread.
    std::list<XMLInstance> associationRecords;
    KeptMap<api::InstanceRef, std::vector<InstanceVector>, std::mutex> pdcAssocMap{*this, pdcAssocLock,
                                                                                    &relationChangeCount};
    KeptMap<std::string, PerformanceDataConfiguration*, std::mutex> configDataMap{*this, rulesTableLock};
    std::vector<std::unique_ptr<PerformanceDataConfiguration>> ownedRules;
    KeptMap<std::string, HistoryInner, std::mutex> historyMap{*this, historyLock};
    KeptMap<api::InstanceRef, std::string, kept::SysLock> pdcInstanceMap{*this, viewLock, &relationChangeCount};
    // The deleted instances by their class and themselves, each with its
    // record.
    typedef std::pair<const api::ClassDef*, api::InstanceRef> DeletedKey;
    // Made by the constructor, where the records are known.
    KeptMap<DeletedKey, XMLInstance, std::recursive_mutex> deletedInstancesMap;
    RecordGroups xmlClassVector;
    bool pdcRefreshEnabled = false;
    int64_t pdcRefreshTime = 0;
    api::DateTime lastSampledTime;
    // Serialises Initialize; initialising marks the thread's own run.
    std::recursive_mutex initLock;
    bool initialising = false;
    // --- end of classes, enumeration, deletion, statistics ---

protected:
    ~Session() override;

private:
    // Mirror of a related-instance list.
    std::string locationName(const std::string& key) const;
    void logException(const char* prefix, const std::exception& e) const;
    // Called by a handler of a failure: in a change the failure is raised
    // again, so that the change keeps none of its work and its caller is
    // told so; in a load it stays logged only.
    void raiseInAChange(Change& change) const;
    // With persistence on, the job's stored form goes to the cache file.
    void persistJob(Change& change, const api::InstanceRef& job);
    // The job ends failed in memory, with that ErrorDescription.
    static void markFailed(Change& change, const api::InstanceRef& job, const std::string& description);
    // The running job with an entry under its name followed by entry (and
    // a volume's number, for "dev=") that names the volume, of that Notify
    // when one is given; an empty text for none.
    std::string runningJobOn(const api::InstanceRef& volume, const std::string& entry,
                             const std::string* notify) const;
    // Whether a registered instance has that SystemName; whether the
    // session holds a Farlight instance.
    bool holdsSystem(const std::string& systemName) const;
    bool holdsFarlightArray() const;
    // With persistence on, each JobVolRefMap entry has a VANTOR_Location
    // in the cache whose PhysicalPosition is JOB_VOL_MIRROR and the key and
    // whose Name is the value; a removed entry loses its location.
    static const char JOB_VOL_MIRROR[];
    void mirrorJobVolEntry(Change& change, const std::string& jobId);
    // The location of the entry's mirror with that value (its key alone
    // for none), made through the change; null, logged, where its class is
    // missing.
    api::InstanceRef jobVolLocation(Change& change, const std::string& jobId, const std::string& value);
    // Once per session, with persistence on: the entries of the locations
    // that the cache file holds, where the map has none.
    void restoreJobVolRefMap() const;
    // With persistence on, after the entries are back: the pools that the
    // restored volumes were made from (their Caption names each), which the
    // creation registered and whose associators answer only when they are
    // registered, are registered again.
    void registerPersistedPools(Change& change);
    // With persistence on, once per session: the cached synchronization
    // records go back on the list in the cache's order, each registered
    // under its pair key and its name, and the pairs of volumes they relate
    // back into VoltoVolRefMap.
    void restoreSynchronizations(Change& change);
    // The ends of a record to be cached that the session registers take
    // the place of the copies the cache holds of them.
    void cacheOwnEnds(Change& change, const api::InstanceRef& record);

    // The keys an index of a kept map holds: the map's own (Kept.h), by
    // their text.
    struct KeyByText {
        using is_transparent = void;
        bool operator()(const std::string* a, const std::string* b) const { return *a < *b; }
        bool operator()(const std::string* a, const std::string& b) const { return *a < b; }
        bool operator()(const std::string& a, const std::string* b) const { return a < *b; }
    };
    typedef std::set<const std::string*, KeyByText> KeySet;
    // JobVolRefMap's entries of jobs (getJobEntriesNaming), by the name
    // their value gives as its record writes it.
    struct JobEntriesByElement {
        std::map<std::string, KeySet> keys;
        KeySet ownerKeys;
        void drop(const std::string& key, const std::string& value);
        void put(const std::string& key, const std::string& value);
    };
    // Mutable: the first reader after a restart loads it.
    mutable KeptMap<std::string, std::string, kept::SysLock, JobEntriesByElement> JobVolRefMap{
        *this, jobEntryLock, &relationChangeCount};
    KeptMap<api::InstanceRef, api::InstanceRef, kept::SysLock> VoltoVolRefMap{*this, pairLock,
                                                                                &relationChangeCount};
    KeptMap<api::InstanceRef, api::InstanceRef, kept::SysLock> GroupToPolicyRefMap{*this, keyLock,
                                                                                     &relationChangeCount};
    KeptMap<api::InstanceRef, api::InstanceRef, kept::SysLock> GroupToViewRefMap{*this, viewLock,
                                                                                   &relationChangeCount};
    // instIDMap's entries by the class of their instance, so that the
    // elements of a class are found without a walk of the whole map.
    struct IdsByClass {
        std::map<const api::ClassDef*, std::map<const std::string*, api::InstanceRef, KeyByText>> entries;
        void drop(const std::string& id, const api::InstanceRef& was);
        void put(const std::string& id, const api::InstanceRef& now);
    };
    KeptMap<std::string, api::InstanceRef, kept::SysLock, IdsByClass> instIDMap{*this, idLock, &idMapChanges};
    KeptMap<std::string, api::InstanceRef, kept::SysLock> keyPropsIDMap{*this, keyLock, &relationChangeCount};
    // The simulator's forced failures: what a failure uses up stays used,
    // whatever its change does, or the failure would come back forever.
    std::map<std::string, unsigned short> failOnDemandMap;
    mutable std::mutex failOnDemandLock;
    // What changed in a mirrored list since its mirror was last written:
    // the members put first, in the order they came, or a change of any
    // other kind, after which every part is written again.
    struct ListChange {
        bool whole = false;
        std::vector<std::pair<std::string, api::InstanceRef>> first;
    };
    // A related-instance list. A member put first costs the same in a long
    // list as in a short one. With names, the members' names, as
    // InsertTostrVecRefMap built them, so that a new member's insertion
    // need not read every member's name; any other change drops them.
    struct RelatedList {
        std::deque<api::InstanceRef> members;
        bool named = false;
        std::unordered_set<std::string> names;
        ListChange mirrorChange;
    };
    KeptMap<std::string, RelatedList, kept::SysLock> strVecRefMap{*this, listLock, &relationChangeCount};
    // After a list's change is taken back its mirror is written whole.
    static void mirrorWholeNext(RelatedList& list);
    // A list's members and names, moved out (it is left with none), and
    // what puts them back in a take-back of the change that replaced them.
    static RelatedList takeMembers(RelatedList& list);
    static std::function<void(RelatedList&)> putBack(RelatedList was);
    // A list's mirror as this run wrote it (under listMirrorLock): the
    // names of its first part, in the list's order, and the number of full
    // parts after it, so that a member put first rewrites the first part
    // alone.
    struct ListMirror {
        std::vector<std::string> head;
        std::size_t parts = 0;
        // While a change stored in pieces holds parts after these many
        // (runParts), no other adds a part or writes one past them (the
        // first part grows instead); spoiled where one took parts away.
        bool frozen = false;
        std::size_t frozenAt = 0;
        std::size_t reserved = 0;
        bool spoiled = false;
    };
    std::map<std::string, ListMirror> listMirrors;
    // Beside a change of the list: what its mirror has to write.
    void noteListChange(RelatedList& list, const std::string& key, const std::string* name,
                        const api::InstanceRef* member);
    KeptValue<InstanceVector, std::mutex> synchronizations{this, synchronizationLock, &relationChangeCount};
    XMLReaderStartup startupHook;
    XMLReaderShutdown shutdownHook;
    std::atomic<bool> initialized;
    std::atomic<int64_t> classIDCounter;
    std::atomic<int32_t> minLatency;
    std::atomic<int32_t> maxLatency;
    std::atomic<int32_t> manifestCollectionCounter;
    std::string instanceXMLPath;
    std::string pdcConfigFilePath;
    mutable std::mutex pathLock;
    std::vector<XMLProperty> tempXMLProps;
    std::once_flag uniqueResumed;
    mutable std::atomic<bool> jobVolRestored{false};
    // One mirror write at a time, so that the cache ends with the entry's
    // last value.
    mutable std::mutex jobVolMirrorLock;
    // One mirror write of the related-instance lists at a time, each from
    // the list as it is then, so that the cache ends with every list as
    // its last change left it.
    mutable std::recursive_mutex listMirrorLock;
    // Queries read the shared instances under it at once; a rule that
    // writes one of them takes it alone (see XMLDataApi::RulesReading).
    mutable std::shared_mutex rulesMutex;
    // The clock of the jobs, made with the first job that runs, under
    // jobClockLock.
    std::shared_ptr<JobClock> jobClock;
    std::mutex jobClockLock;
    // The announcements on their way on.
    Outbox outbox{*this};
    std::shared_ptr<JobClock> clockOfJobs();
    // Steps on the clock: the job's next progress, its removal once its
    // TimeBeforeRemoval has passed, a failed end stored again later.
    void nextProgress(const JobClock::Job& job);
    // Set once within (when given) is kept.
    void removeLater(CallStores* within, const api::InstanceRef& job, JobClock::Clock::time_point at);
    void retryFailedEnd(JobClock::Job job);
    void progressJob(const JobClock::Job& job);
    void removeJob(const JobClock::Job& job);
    // The persistence half of AddTostrVecRefMap: the list as it is now,
    // or, while deferring, once at the end.
    void persistStrVecList(Change& change, const std::string& key);
    void mirrorStrVecList(Change& change, const std::string& key);
    // Caches the location at position with Name text, or takes it out of
    // the cache when text is empty.
    void putLocation(Change& change, const api::ClassDef& locationClass, const api::PropertyDef& position,
                     const std::string& key, const std::string& text);
    // Before a change's write of the instance cache's record: what takes it
    // back, noted in the change.
    void noteCachedRecord(Change& change, const api::InstanceRef& instance);

    // One change at a time (CallStores, ChangeLock): whether one is open,
    // and the reader whose work holds it (its ReadToken's); the reads in
    // progress (ReadLock), by reader, and the changes waiting for them;
    // under changeGateLock.
    std::mutex changeGateLock;
    std::condition_variable changeGateFree;
    bool changeOpen = false;
    const void* changeHolder = nullptr;
    std::map<const void*, unsigned> readsIn;
    unsigned changesWaiting = 0;

    // What a change stored in pieces has put in the containers above and
    // nobody else meets until it commits (StagedEnd.h); every reader of
    // them passes it by.
    kept::Unpublished unpublished;
    // One change stored in pieces at a time; the instances' release waits
    // for the one under way.
    std::mutex stagingLock;

    friend class SessionManager;
    friend class CallStores;
    friend class ChangeLock;
    friend class ReadLock;
    friend class StagedEnd;
};

template <class List>
Session::Hook<List>::Hook(Session* owner, const char* prefix)
    : session(owner), hookName(std::string(prefix) + (owner ? owner->getConfigInstanceId() : ""))
{
}

// The enumeration function of every loaded class.
void instEnumerate(api::InstanceCollector& instances, const api::SessionRef& session,
                   const api::ClassDef& type, const api::PropertySet& constraints);

// Makes a new session for every request; the object layer keeps one per id.
class SessionManager : public api::base::SessionManager {
public:
    SessionManager() = default;
    ~SessionManager() override;

protected:
    api::SessionRef getSession(const std::string& instanceId,
                               const bexl::io::Properties& config) override;
};

}  // namespace com::vantor::pelk::tirsa::xmlreader

extern "C" com::vantor::pelk::tirsa::api::base::SessionManager*
com_vantor_pelk_tirsa_xmlreader_SessionManager();

#endif
