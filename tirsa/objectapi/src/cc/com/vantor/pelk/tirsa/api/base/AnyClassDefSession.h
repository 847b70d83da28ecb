// com::vantor::pelk::tirsa::api::base::AnyClassDefSession: the base of every
// provider session. The provider says which class definitions it serves
// (getClassDefs) and how each class's instances are produced (the class
// definitions' functions and the collect hooks); this class supplies the
// rest of the session interface: the class map (one record per fully
// qualified name ignoring case, concrete over abstract, with the direct
// subclasses of each), instance operations by name, the instance and
// subscription caches with their cache file, shutdown notifications and
// synchronous or asynchronous enumeration on the session's worker pool.
//
// Any thread may call a session. Its state is guarded by one recursive
// state lock, taken before the process-wide initialisation lock. The class
// map is an immutable snapshot: readers keep the snapshot they took, and
// invalidateClassDefs swaps in an empty one. Class definitions belong to
// the provider and outlive the session.
#ifndef COM_VANTOR_PELK_TIRSA_API_BASE_ANYCLASSDEFSESSION_H
#define COM_VANTOR_PELK_TIRSA_API_BASE_ANYCLASSDEFSESSION_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "CI_AutoPtr_U.h"
#include "CI_JoinableThread.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/mt/CriticalSection.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::bexl::mt {
class Task;
class ThreadPool;
}  // namespace com::vantor::pelk::bexl::mt

namespace com::vantor::pelk::tirsa::api {
class InstanceCollector;
}

namespace com::vantor::pelk::tirsa::api::base {

class AcdsCollectorTask;
class CacheOwner;
class ReplacedFiles;
class StoredFile;
namespace journal {
enum class Append;
class Writer;
}

class AnyClassDefSession : public api::Session {
public:
    static const char* const CLASS_NAME;  // "AnyClassDefSession"

    // Bits of the loaded state.
    enum : uint32_t {
        LOADED_CLASSES = 0x01,
        LOADED_NAMESPACES = 0x02,
        LOADED_CACHE = 0x04,
        CACHE_MODIFIED = 0x08,
        LOADED_SUBS_CLASS = 0x10
    };
    // Class flag bit of classes whose instances may be collected on the
    // worker pool.
    enum : uint64_t { CLS_ASYNC_COLLECTION = 0x01 };

    struct ClassDefRec {
        ClassDefRec() : classdef(nullptr), childflags(0) {}
        explicit ClassDefRec(const api::ClassDef* cd) : classdef(cd), childflags(0) {}
        ClassDefRec(const ClassDefRec& other) = default;
        ClassDefRec& operator=(const ClassDefRec& other) = default;

        const api::ClassDef* classdef;
        // Direct subclasses.
        ClassDefVector children;
        // 0x01: some class below (not this one) has class flag 0x01.
        uint64_t childflags;
    };

    // Where the files hold a record's line (its bias, a blank and its
    // marshalled form): memory holds none of the text, which a fold and a
    // take-back read from there. crc is the line's CRC-32, or that of "P "
    // and the line where prefixed (the checksum of the journal record that
    // holds it).
    struct StoredLine {
        std::shared_ptr<const StoredFile> file;  // null: the files hold no line
        uint64_t offset = 0;
        std::size_t length = 0;
        uint32_t crc = 0;
        bool prefixed = false;
        explicit operator bool() const { return file != nullptr; }
    };

    struct InstCacheRec {
        InstCacheRec() : persist(false), ses_rc_bias(0) {}
        InstCacheRec(const Value::InstanceRef& inst, bool save, uint32_t refs)
            : instance(inst), persist(save), ses_rc_bias(refs), type(inst ? &inst->getClass() : nullptr)
        {
        }
        InstCacheRec(const InstCacheRec& other) = default;
        InstCacheRec& operator=(const InstCacheRec& other) = default;

        // Null for a record kept on disk that the files hold.
        Value::InstanceRef instance;
        // Written to the cache file.
        bool persist;
        // Session references the instance holds, discounted from the
        // session's count while it is cached.
        uint32_t ses_rc_bias;
        // Where the files hold the record. A fold writes what is there,
        // never the instances, which other threads may be changing.
        StoredLine stored;
        // The instance's class, with the instance or without it.
        const api::ClassDef* type = nullptr;
        // Kept on disk (cacheOnDisk): the instance goes once the files hold it.
        bool onDisk = false;
        // Of a batch not yet committed (storePiece): there for no reader.
        bool staged = false;
    };

    typedef std::map<Type::String, ClassDefRec, bexl::type::StringLessIgnoreCase> ClassMap;
    typedef std::map<Type::String, InstCacheRec, bexl::type::StringLessIgnoreCase> InstCache;

    // Scoped hold of a session's state lock; the destructor never throws.
    class StateLock {
    public:
        explicit StateLock(const AnyClassDefSession* session = nullptr);
        StateLock(const StateLock&) = delete;
        StateLock& operator=(const StateLock&) = delete;
        ~StateLock();

        // LogicException "StateLock already in use!" when holding one.
        void acquire(const AnyClassDefSession* session);
        void release();

    private:
        const AnyClassDefSession* ses;
    };

    const std::string& instanceName() const override { return inst_name; }
    const std::string getConfigSessionId() const override { return ses_id; }
    const std::string getConfigInstanceId() const override { return inst_id; }
    const bexl::io::Properties getConfigProperties() const override;
    // Appends the served namespaces, in byte order.
    void getNamespaces(StringVector& namespaces) const override;
    using api::Session::getClass;
    const api::ClassDef* findClass(const std::string& fq_name) const override;
    const api::ClassDef* findClass(const std::string& name,
                                   const std::string& ns_name) const override;
    // With search_all_ns: the empty namespace first, then each served one.
    const api::ClassDef* findClass(const std::string& name, bool search_all_ns) const override;
    // The direct subclasses; "Class \"...\" not found." for a class the map
    // lacks.
    const ClassDefVector getClassChildren(const api::ClassDef& classDef) const override;
    // Appends every class below, each once, by fully qualified name
    // ignoring case.
    void getClassChildren(ClassDefVector& children,
                          const api::ClassDef& classDef) const override;
    InstanceIteratorRef getAssociators(const api::ConstInstanceRef& instance,
                                       const api::ClassDef& assocClass,
                                       const api::ClassDef& resultClass,
                                       const std::string& roleName,
                                       const std::string& resultRoleName,
                                       const api::PropertySet& constraints) const override;
    // The cache first, then the class's producer asked for that instance.
    api::InstanceRef findInstance(const std::string& name,
                                  const api::PropertySet& constraints) const override;
    // findInstance, else an instance made from the name's keys alone.
    api::InstanceRef getInstance(const std::string& name,
                                 const api::PropertySet& constraints) const override;
    api::InstanceRef createInstance(const std::string& name,
                                    const api::PropertySet& constraints) override;
    api::InstanceRef createInstance(const api::ClassDef& classDef,
                                    const api::PropertySet& properties,
                                    const api::PropertySet& constraints) override;
    void deleteInstance(const std::string& name) override;
    InstanceIteratorRef getInstances(const api::ClassDef& type,
                                     const api::PropertySet& constraints) const override;
    // The instances the iterator of getInstances gives, handed to out in
    // its order: each as it is produced where collectionStreams says so,
    // else once they are all collected. With a producing session, a failure
    // of out's add ends the call once the producers are done, as if out
    // had been given them after the collection; a failure of the
    // producers ends it at once, with the instances out took before it.
    void getInstances(api::InstanceCollector& out, const api::ClassDef& type,
                      const api::PropertySet& constraints) const;
    InstanceIteratorRef getReferences(const api::ConstInstanceRef& instance,
                                      const api::ClassDef& remoteClass,
                                      const api::ClassDef& resultClass,
                                      const std::string& roleName,
                                      const api::PropertySet& constraints) const override;
    void cacheInstance(const api::InstanceRef& instance, bool persist, uint32_t ses_refs) override;
    // cacheInstance of a persistent record, for one that nothing reads
    // but a start: once the files hold it, memory keeps its name and where
    // the files hold it, not the instance, nor the session references it
    // holds. Read back (searchCache, a listing of its own class) its
    // instance is made from the files, anew each time; a listing of a class
    // above its own leaves it out.
    void cacheOnDisk(const api::InstanceRef& instance, uint32_t ses_refs);
    // The record of the instance's name is kept on disk from now on, as if
    // cacheOnDisk had cached it (a record read at the start); false when
    // there is no persistent record of that name.
    bool keepOnDisk(const api::InstanceRef& instance);
    bool uncacheInstance(const api::InstanceRef& instance) override;
    InstanceIteratorRef getCachedInstances(const api::ClassDef& type,
                                           const api::PropertySet& constraints) const override;
    // Counts the changes of the instance cache's records (their instances
    // and which there are): equal counts, the same cached instances.
    uint64_t cachedInstancesChanges() const { return cache_changes.load(std::memory_order_acquire); }
    // Puts the records changed since the last write on disk now, appended
    // to the journal beside the cache file as one record, so that a crash
    // leaves all of them or none; failures are thrown. A write that fails
    // takes its records back: the cache holds again what the files hold,
    // a stored record an instance of its stored form. An instance changed
    // in place is its holders' to take back: the cache never writes into
    // one. Once the journal has outgrown the file, the session's folder
    // thread writes the file whole, outside the call.
    void flushCachedInstances() override;
    // What one change announces is kept with it, as a transactional outbox
    // keeps it: its indications, in their full marshalled form, go into the
    // same journal record as the change's cached records, one synced write
    // for both, as a group of their own; the group stays in the files,
    // through folds too, until it is marked handed on, so that a start
    // finds what an earlier run did not hand on. Returns the group's
    // number (0 when none are given), as flushCachedInstances fails. More
    // than ANNOUNCEMENT_GROUP make consecutive groups of that many, the
    // last of what is left, numbered from the one returned.
    static constexpr std::size_t ANNOUNCEMENT_GROUP = 128;
    uint64_t flushCachedInstances(const Value::InstanceVector& announced);
    // The group has been handed on: marked so in the journal, written and
    // not synced (after a power loss its indications come again, with the
    // identifiers they have). A failure is logged.
    void handedOn(uint64_t group);
    // The groups the files hold that are not marked handed on, each with
    // its indications as they were written, in the order written. One that
    // cannot be read back is logged and left out.
    std::vector<std::pair<uint64_t, Value::InstanceVector>> pendingAnnouncements() const;

    // ---- a change stored in pieces: a change too large to be written in
    // one entry while everything waits for it stores its records and
    // announcements first, piece by piece, as a batch: each piece one
    // entry of the journal, synced, that a start reads only where the
    // entry of the change that commits the batch follows it, so that the
    // change is read whole or not at all. Until that commit the batch's
    // records are in the cache for nobody: no lookup, listing or other
    // write meets them. No fold begins while a batch is open.
    // A batch whose announcements (at most announcing) take the groups
    // numbered from group on, as one change's do; its number.
    uint64_t openBatch(std::size_t announcing, uint64_t& group);
    // A record of a piece: persistent, one session reference, under a name
    // the cache holds no record of; kept on disk (cacheOnDisk) with onDisk.
    struct PieceRecord {
        api::InstanceRef instance;
        bool onDisk = false;
    };
    // The next piece of the batch: its records, and announcements of the
    // batch, each with its place among them (ascending, after those of the
    // pieces before). Thrown as flushCachedInstances throws, nothing of it
    // kept.
    typedef std::vector<std::pair<std::size_t, Value::InstanceRef>> PlacedAnnouncements;
    void storePiece(uint64_t batch, const std::vector<PieceRecord>& records, const PlacedAnnouncements& announced);
    // What the write that commits a batch stores of it: the batch's
    // announcements are those announced, its pieces stored all of them but
    // those at the places given, which this write stores, each the model
    // but for the properties named own, which each has of its own (their
    // texts without white space: LogicException else).
    struct BatchCommit {
        uint64_t batch = 0;
        api::InstanceRef model;
        std::vector<std::string> own;
        std::vector<std::size_t> at;
        // The texts of those properties, own.size() for each place of at
        // in its order, where the caller has them at hand; else read from
        // the announcements.
        std::vector<std::string> texts;
    };
    // flushCachedInstances, and in the same entry the commit of the batch:
    // its records are there for everyone once the write is done, and its
    // announcements are the group returned and those after it. A failure
    // leaves the batch open, as it was.
    uint64_t flushCachedInstances(const Value::InstanceVector& announced, const BatchCommit& commit);
    // The batch is given up: its records leave the cache; what its pieces
    // wrote is left out by every start.
    void dropBatch(uint64_t batch);
    // Records its pieces put are left out of the batch: they leave the
    // cache now, and the write that commits it takes them out again after
    // the pieces, as its first records.
    void withdraw(uint64_t batch, const std::vector<Type::String>& names);
    // What puts the cache's record of the instance's name back as it is now
    // (the instance it holds with its flags, or no record) when called,
    // for a caller that takes back a change of its own; the files are
    // written by the next write as for any change. A record kept on disk
    // goes back to where the files hold it when called, a fold since too.
    std::function<void()> recordRestorer(const api::InstanceRef& instance) const;
    // Whether another thread may be waiting for the calling one: it holds
    // the state lock of a session, or it collects instances for another
    // thread's request. Such a thread waits for no other thread's work.
    static bool mayBeAwaited();
    bool registerShutdownNotification(bexl::mt::Task* tgt_task, bool destroy_tgt) override;
    bool unregisterShutdownNotification(bexl::mt::Task* tgt_task, bool destroy_tgt) override;
    // A null reference: this base has no transactions.
    Transaction::ContextManager::TransactionRef getTransaction(
        const Transaction::Argument& argument) const override;
    void start() override;

    bool getIndicationsEnabled() const { return indicationsEnabled; }
    bool getIndicationFilteringEnabled() const { return indicationFilteringEnabled; }
    // The cached instance of that name (case ignored) in the cache of type,
    // or null; a null type stands for the class the name names.
    Value::InstanceRef searchCache(const Type::String& name, const api::ClassDef* type) const;

protected:
    // Settings come from configData for sessionId; the cache file at
    // persistPath is created empty when absent, and held by this process
    // (refused while another process holds it).
    AnyClassDefSession(const std::string& instName, const std::string& sessionId,
                       const bexl::io::Properties& configData, const std::string& persistPath);
    AnyClassDefSession(const AnyClassDefSession&) = delete;
    AnyClassDefSession& operator=(const AnyClassDefSession&) = delete;
    // Stops the folder, writes the cache file (errors logged), notifies the
    // shutdown targets.
    ~AnyClassDefSession() override;

    // Appends the class definitions the provider serves.
    virtual void getClassDefs(ClassDefVector& classdefs) const = 0;
    virtual void collectAssociators(api::InstanceCollector& instances,
                                    const api::ConstInstanceRef& instance,
                                    const api::ClassDef& assocClass,
                                    const api::ClassDef& resultClass,
                                    const std::string& roleName,
                                    const std::string& resultRoleName,
                                    const api::PropertySet& constraints) const;
    // The producers of type and of every class below it.
    virtual void collectInstances(api::InstanceCollector& instances, const api::ClassDef& type,
                                  const api::PropertySet& constraints) const;
    virtual void collectReferences(api::InstanceCollector& instances,
                                   const api::ConstInstanceRef& instance,
                                   const api::ClassDef& remoteClass,
                                   const api::ClassDef& resultClass,
                                   const std::string& roleName,
                                   const api::PropertySet& constraints) const;
    // Whether collectInstances adds to its collector on the calling
    // thread outside every lock of its own, so that the collector may take
    // its time over each instance; false here.
    virtual bool collectionStreams() const;
    // After the cache file was read; under the state lock.
    virtual void postCacheLoad();
    // The number of cached subscriptions before and after a change; under
    // the state lock.
    virtual void notifySubscriptionCount(uint32_t old_count, uint32_t new_count);

    // Empties the class map; the next class operation builds it again.
    void invalidateClassDefs();

private:
    friend class AcdsCollectorTask;
    friend class AcdsInstanceCollectorTask;
    friend class AcdsReferenceCollectorTask;
    friend class AcdsAssociatorCollectorTask;

    typedef std::map<Type::String, const api::ClassDef*, bexl::type::StringLessIgnoreCase>
        ClassDefMap;
    // A record changed since the files were last written: the cache it
    // belongs to, and whether the files held it before the change.
    struct Change {
        bool subscription;
        // Where the files hold it, when they do.
        StoredLine stored;
        // Kept on disk, of that class, when it was.
        bool onDisk;
        const api::ClassDef* type;
        // The record before the change, without its instance (which would
        // hold the session): whether there was one, and its flags.
        bool existed;
        bool persist;
        uint32_t ses_rc_bias;
    };
    // A changed record's name: the cache's own key while the cache holds
    // the record, else a copy of its own. Which one it reads changes
    // nothing of its order.
    class ChangeName {
    public:
        explicit ChangeName(const Type::String& key) : at(&key) {}
        const Type::String& str() const { return *at; }
        // Before the cache lets go of the key it reads.
        void own() const;
        // Reads key, equal to its own, and lets go of its own.
        void readFrom(const Type::String& key) const;

    private:
        mutable const Type::String* at;
        mutable std::unique_ptr<const Type::String> owned;
    };
    struct ChangeNameLess {
        using is_transparent = void;
        bool operator()(const ChangeName& l, const ChangeName& r) const { return less(l.str(), r.str()); }
        bool operator()(const ChangeName& l, const Type::String& r) const { return less(l.str(), r); }
        bool operator()(const Type::String& l, const ChangeName& r) const { return less(l, r.str()); }
        bexl::type::StringLessIgnoreCase less;
    };
    typedef std::map<ChangeName, Change, ChangeNameLess> ChangeMap;
    enum class Kind { INSTANCES, REFERENCES, ASSOCIATORS };

    // A group of announcements the journal holds: where its records lie
    // (offset and length, adjacent ones joined).
    typedef std::vector<std::pair<std::size_t, std::size_t>> Ranges;
    void load(uint32_t mode) const;
    void loadClasses() const;
    void loadNamespaces() const;
    void loadCache() const;
    // With announced (not empty), its indications go into the entry as a
    // new group, whose number is returned.
    uint64_t store(bool throw_error, const Value::InstanceVector* announced = nullptr,
                   const BatchCommit* commit = nullptr) const;
    // Notes a record of a group found at [at, at + bytes) of the journal.
    void noteGroupRecord(uint64_t group, std::size_t at, std::size_t bytes) const;
    // The group is marked handed on by a record of markBytes: its records
    // and the mark are of no further use (handed_bytes).
    void forgetGroup(uint64_t group, std::size_t markBytes) const;
    // Whether the cache file is to be written whole: the journal has
    // outgrown it, or what it holds of the announcements handed on alone
    // outweighs half of it.
    bool foldDue() const;
    // Empties a journal that holds nothing but announcements handed on and
    // their marks: the file holds all the rest. Under the state lock; while
    // a fold is under way, left to its end.
    void emptyIfAllHandedOn() const;
    // Whether the journal at its path is the file this session last read
    // or wrote, of the length it knows: else another session over the same
    // files has written to it or replaced it since. Under the files' lock.
    bool journalAsKnown() const;
    // Reads the journal beside the cache file over the records read, as
    // far as damage lets it (journal::Survey); false at a whole record that
    // is not one of the journal's. Damage is said, and the journal kept
    // aside; foldNow is then whether the files are to be written again at
    // once.
    bool replayJournal(bool& foldNow) const;
    // Writes the records the files hold to a new cache file and keeps in
    // the journal only what was appended meanwhile. Called under lock,
    // which is let go while the file is written; a failed step is thrown
    // with throw_error, else logged as store logs. With replaced, the files
    // it replaced stay open there, for the caller to let go of with the
    // lock free; else they are closed under it.
    void fold(StateLock& lock, bool throw_error, ReplacedFiles* replaced = nullptr) const;
    // Where the files hold each record they hold now; under the state lock.
    std::vector<StoredLine> storedLines() const;
    // The stored lines of both caches, of the changes and of the records
    // put aside for a take-back, each in turn.
    template <class Visit>
    void eachStoredLine(Visit visit) const;
    // Wakes the folder thread, started on first use; false when there is
    // none (stopped, or no thread to be had). Under the state lock.
    bool askFold() const;
    // The folder thread's loop, until fold_stop.
    void foldWhenAsked() const;
    // LogicException when the cache holds a record of that name for a batch
    // not yet committed: nothing else writes it; true, nothing to write,
    // where the record holds same already.
    bool refuseStaged(const InstCache& cache, const Type::String& name, const api::Instance* same) const;
    // Under the state lock, once the write that commits the batch is done:
    // its pieces' announcements noted in their groups, its records there
    // for everyone, the batch closed.
    void closeBatch(uint64_t batch) const;
    // Under the state lock: where a write may append, a journal damaged
    // before folded first; false (errno set) when it is still damaged.
    bool appendable(StateLock& lock) const;
    // Under the state lock, once the entry's append is over (done, err):
    // whether it is stored, the journal then grown by it; a close that
    // failed after the sync is said, and after a failed write the
    // journal's length is no longer known.
    bool appendedTo(const journal::Writer& entry, journal::Append done, int err, const std::string& path) const;
    // Notes name as changed before its record in cache changes.
    void noteChange(const InstCache& cache, bool subscription, const Type::String& name) const;
    // After a failed write, under lock: every record noted as changed is
    // put back as the files hold it.
    void takeBackChanges() const;
    std::string journalPath() const { return cache_db + ".journal"; }
    bool is_subscription(const api::ClassDef& cd) const;
    const api::ClassDef* get_subs_class() const;
    InstCache& get_cache(const api::ClassDef& cd) const;
    std::shared_ptr<const ClassMap> classMap() const;
    bool has(uint32_t bits) const { return (status.load(std::memory_order_acquire) & bits) == bits; }
    void setStatus(uint32_t bits) const { status.fetch_or(bits, std::memory_order_acq_rel); }
    void clearStatus(uint32_t bits) const { status.fetch_and(~bits, std::memory_order_acq_rel); }
    // Raises the bias (or lowers it) for a record put under name, before
    // the cache changes.
    // Puts rec under name, raising or lowering the bias first; true when
    // the name was new.
    bool putRecord(InstCache& cache, const Type::String& name, const InstCacheRec& rec) const;
    // The session references that count for the record: its instance's,
    // none without one.
    static int64_t heldBias(const InstCacheRec& rec) { return rec.instance ? rec.ses_rc_bias : 0; }
    // A record kept on disk that the files hold lets go of its instance.
    void letGoOfInstance(InstCacheRec& rec) const;
    // The instance of a record as the files hold it, made anew; null, with
    // an ERROR line, where it cannot be read.
    Value::InstanceRef readInstance(const Type::String& name, const InstCacheRec& rec) const;
    // Puts a record back as it was (the take-back of a record kept on disk).
    void putBack(bool subscription, const Type::String& name, const InstCacheRec& was);
    void adjustBias(int64_t adjustment) const;
    bool chooseAsync(const api::ClassDef* const* classes, std::size_t count) const;
    void traceCollection(const api::ClassDef& cd, bool async) const;
    InstanceIteratorRef startTask(AcdsCollectorTask* task) const;
    // Both forms of getInstances: into out when it is given and the
    // collection is synchronous (a null result), else an iterator.
    InstanceIteratorRef instancesOf(api::InstanceCollector* out, const api::ClassDef& type,
                                    const api::PropertySet& constraints) const;
    void endClientTransaction() const;

    static void collect_children(ClassDefMap& out, const ClassMap& db, const api::ClassDef& cd);

    mutable bexl::mt::CriticalSection sync;
    mutable std::atomic<uint32_t> status;
    const Type::String inst_id;
    const Type::String inst_name;
    Type::String ses_id;
    const Type::String cache_db;
    // This process's hold of the cache file, for the session's life.
    std::shared_ptr<CacheOwner> owner;
    CI_AutoPtr_U<bexl::io::Properties> ses_cfg;
    mutable Value::StringVector ns_support;
    // Read with the atomic shared_ptr operations only.
    mutable std::shared_ptr<const ClassMap> classes;
    mutable InstCache inst_cache;
    mutable InstCache subs_cache;
    mutable std::atomic<uint64_t> cache_changes{0};
    // The classes of inst_cache's instances while cache_changes is
    // cached_classes_at: most classes of a listing have none cached.
    mutable std::vector<const api::ClassDef*> cached_classes;
    mutable uint64_t cached_classes_at = UINT64_MAX;
    // The records to append to the journal at the next write.
    mutable ChangeMap changes;
    // Records kept on disk as a take-back puts them back (recordRestorer):
    // a fold moves their lines with the others. Pruned of those let go
    // when there are put_aside_prune_at.
    mutable std::vector<std::weak_ptr<InstCacheRec>> put_aside;
    mutable std::size_t put_aside_prune_at = 64;
    // The files the records are read from: the cache file as loaded or
    // last written whole, and the journal as last appended to.
    mutable std::shared_ptr<const StoredFile> cache_file;
    mutable std::shared_ptr<const StoredFile> journal_file;
    // Sizes of the cache file and of the journal's whole records; a fold
    // is asked for once the journal is longer than fold_at.
    mutable std::size_t cache_bytes = 0;
    mutable std::size_t journal_bytes = 0;
    mutable std::size_t fold_at = 0;
    // The journal holds damage that the start read past: nothing is
    // appended to it until a fold has written the files again.
    mutable bool journal_damaged = false;
    // The groups of announcements not marked handed on, by number (the
    // order written), and the number of the next.
    mutable std::map<uint64_t, Ranges> outbox;
    mutable uint64_t next_group = 1;
    // The batches open (openBatch): their groups, the records their pieces
    // put (by the cache's own key), and where each of their groups' records
    // lie, noted under the group once committed.
    struct Batch {
        uint64_t group = 0;
        std::size_t groups = 0;
        std::vector<std::pair<const Type::String*, InstCacheRec*>> records;
        std::map<uint64_t, Ranges> ranges;
        std::vector<std::pair<bool, Type::String>> withdrawn;
    };
    mutable std::map<uint64_t, Batch> batches;
    mutable uint64_t next_batch = 1;
    // The journal's bytes of groups marked handed on, and of their marks;
    // while a fold writes the file, from where the journal it keeps begins
    // (fold_from), the part of them in it.
    mutable std::size_t handed_bytes = 0;
    mutable std::size_t fold_from = SIZE_MAX;
    mutable std::size_t handed_kept = 0;
    // The folder: asked and stopped under fold_mutex.
    mutable std::mutex fold_mutex;
    mutable std::condition_variable fold_wake;
    mutable bool fold_asked = false;
    mutable bool fold_stop = false;
    mutable CI_JoinableThread folder;
    mutable std::map<bexl::mt::Task*, bool> sdtargets;
    mutable const api::ClassDef* subs_class;
    bool asyncCollection;
    bool indicationsEnabled;
    bool indicationFilteringEnabled;
    // Last, so that it goes first.
    std::unique_ptr<bexl::mt::ThreadPool> workers;
};

}  // namespace com::vantor::pelk::tirsa::api::base

#endif
