#include "com/vantor/pelk/tirsa/api/base/AnyClassDefSession.h"

#include <set>

#include "com/vantor/pelk/bexl/io/FileUtil.h"
#include "com/vantor/pelk/bexl/log/Header.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/mt/Task.h"
#include "com/vantor/pelk/bexl/mt/ThreadPool.h"
#include "com/vantor/pelk/bexl/sys/InitLock.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/sys/system_error.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/InstanceConstraints.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/filt/cql/CqlFilterFactory.h"
#include "com/vantor/pelk/tirsa/api/SessionConfig.h"
#include "com/vantor/pelk/tirsa/api/base/NamespaceNames.h"
#include "com/vantor/pelk/tirsa/api/base/src/Internal.h"
#include "com/vantor/pelk/tirsa/api/core/ApiClassRegistrar.h"
#include "com/vantor/pelk/tirsa/api/meta/ApplyConstraints.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"

namespace com::vantor::pelk::tirsa::api::base {

using bexl::sys::StackTrack;

const char* const AnyClassDefSession::CLASS_NAME = "AnyClassDefSession";

namespace {

const unsigned int MAX_PENDING_TASKS = 1000;

// Walks the super class chain from cd to the top.
template <class F>
void forChain(const api::ClassDef* cd, F f)
{
    for (; cd != nullptr; cd = cd->findSuperClass())
        f(cd);
}

}  // namespace

// ---- StateLock

namespace {

// The state locks the thread holds, of any session.
thread_local unsigned stateLocksHeld = 0;

}  // namespace

bool AnyClassDefSession::mayBeAwaited()
{
    return stateLocksHeld != 0 || currentWorkerPool() != nullptr;
}

AnyClassDefSession::StateLock::StateLock(const AnyClassDefSession* session) : ses(nullptr)
{
    if (session != nullptr)
        acquire(session);
}

AnyClassDefSession::StateLock::~StateLock()
{
    release();
}

void AnyClassDefSession::StateLock::acquire(const AnyClassDefSession* session)
{
    if (ses != nullptr) {
        StackTrack mark("StateLock.acquire()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
        throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_OPERATION_NOT_AVAILABLE, 0, 0,
                             "StateLock already in use!");
    }
    if (session == nullptr)
        return;
    session->sync.acquire();
    ses = session;
    ++stateLocksHeld;
}

void AnyClassDefSession::StateLock::release()
{
    if (ses == nullptr)
        return;
    const AnyClassDefSession* held = ses;
    ses = nullptr;
    --stateLocksHeld;
    held->sync.release(std::nothrow);
}

// ---- construction and destruction

AnyClassDefSession::AnyClassDefSession(const std::string& instName, const std::string& sessionId,
                                       const bexl::io::Properties& configData,
                                       const std::string& persistPath)
    : sync(true), status(0), inst_id(sessionId), inst_name(instName), cache_db(persistPath),
      ses_cfg(bexl::io::Config::getDefaultedProperties(configData, sessionId, true)),
      classes(std::make_shared<const ClassMap>()), subs_class(nullptr), asyncCollection(false),
      indicationsEnabled(true), indicationFilteringEnabled(true)
{
    StackTrack mark("AnyClassDefSession()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const SessionConfig settings(configData, sessionId);
    indicationsEnabled = settings.isIndicationsEnabled();
    indicationFilteringEnabled = settings.isIndicationFilteringEnabled();
    ses_id = sessionId + MetaSession::getSessionIdDelimiter() + settings.getProviderId();
    asyncCollection = settings.isAsyncCollection();
    workers.reset(new bexl::mt::ThreadPool(nullptr, settings.getThreadPoolMax(), 0, 0, 0, 0,
                                           MAX_PENDING_TASKS));
    const int found = bexl::io::pathStat(persistPath, 0, true) & 0x33;
    if (found == 0)
        CacheFile::create(persistPath);
    else if (found != 0x31)
        throw Exception(0, ERROR_CLASS_RESOURCE_UNAVAILABLE, ERROR_FAMILY_FAILED, 0, 0,
                        "Insufficient access to file \"" + persistPath + "\".");
    owner = CacheOwner::take(persistPath, journalPath());
}

AnyClassDefSession::~AnyClassDefSession()
{
    StackTrack mark("~AnyClassDefSession()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    // Compiled filters point to this session's class definitions.
    try {
        filt::cql::CqlFilterFactory::forgetSession(ses_id);
    } catch (...) {
        // A destructor reports nothing; the lock failure is the platform's.
    }
    // The folder ends first: the last write folds here, if it must.
    {
        std::lock_guard<std::mutex> hold(fold_mutex);
        fold_stop = true;
    }
    fold_wake.notify_all();
    if (folder.joinable())
        folder.join();
    std::map<bexl::mt::Task*, bool> targets;
    {
        StateLock lock(this);
        try {
            store(false);
        } catch (...) {
            // A destructor reports nothing; store(false) has logged.
        }
        changes.clear();
        inst_cache.clear();
        subs_cache.clear();
        targets.swap(sdtargets);
    }
    for (auto& target : targets) {
        target.first->interrupt(bexl::mt::Task::CANCEL_BIT);
        if (target.second)
            delete target.first;
    }
    if (workers && currentWorkerPool() == workers.get()) {
        // A pool cannot wait for its own worker: another thread shuts it down.
        bexl::mt::ThreadPool* pool = workers.release();
        CI_JoinableThread([pool] { delete pool; }).detach();
    }
}

// ---- accessors

const bexl::io::Properties AnyClassDefSession::getConfigProperties() const
{
    return *ses_cfg.get();
}

void AnyClassDefSession::start() {}

void AnyClassDefSession::postCacheLoad() {}

void AnyClassDefSession::notifySubscriptionCount(uint32_t, uint32_t) {}

Transaction::ContextManager::TransactionRef AnyClassDefSession::getTransaction(
    const Transaction::Argument&) const
{
    return Transaction::ContextManager::TransactionRef();
}

// ---- loading

std::shared_ptr<const AnyClassDefSession::ClassMap> AnyClassDefSession::classMap() const
{
    return std::atomic_load_explicit(&classes, std::memory_order_acquire);
}

void AnyClassDefSession::load(uint32_t mode) const
{
    if (has(mode))
        return;
    StackTrack mark("load()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    StateLock lock(this);
    if ((mode & LOADED_CLASSES) != 0 && !has(LOADED_CLASSES))
        loadClasses();
    if ((mode & (LOADED_CLASSES | LOADED_NAMESPACES)) == (LOADED_CLASSES | LOADED_NAMESPACES)
        && !has(LOADED_CLASSES | LOADED_NAMESPACES))
        loadNamespaces();
    if ((mode & LOADED_SUBS_CLASS) != 0 && !has(LOADED_SUBS_CLASS)) {
        subs_class = findClass(CIM_IndicationSubscription::CLASS_NAME, true);
        if (subs_class == nullptr)
            throwClassNotFound(CIM_IndicationSubscription::CLASS_NAME);
        setStatus(LOADED_SUBS_CLASS);
    }
    if ((mode & LOADED_CACHE) != 0 && !has(LOADED_CACHE))
        loadCache();
}

void AnyClassDefSession::loadClasses() const
{
    ClassDefVector list;
    // The provider's own code runs outside the process init lock: it may
    // drop session references, whose release takes the registry lock, while
    // another thread holds that lock and waits for this one.
    getClassDefs(list);
    {
        bexl::sys::InitLock init(true);
        for (const core::ApiClassRegistrar* reg = core::ApiClassRegistrar::listHead();
             reg != nullptr; reg = static_cast<const core::ApiClassRegistrar*>(reg->initNext))
            forChain(&reg->getClass(), [&list](const api::ClassDef* cd) { list.push_back(cd); });
        init.release();
    }
    // Built aside and published whole: readers keep the snapshot they took.
    std::shared_ptr<ClassMap> map = std::make_shared<ClassMap>();
    for (bool abstract : {false, true})
        for (const api::ClassDef* entry : list)
            forChain(entry, [&map, abstract](const api::ClassDef* cd) {
                if (cd->isAbstract() == abstract)
                    map->emplace(cd->getFqName(), ClassDefRec(cd));
            });
    for (auto rec = map->begin(); rec != map->end(); ++rec) {
        const api::ClassDef* c = rec->second.classdef;
        const api::ClassDef* p = c != nullptr ? c->findSuperClass() : nullptr;
        if (p == nullptr)
            continue;
        ClassDefRec* parent = &map->emplace(p->getFqName(), ClassDefRec(p)).first->second;
        parent->children.push_back(c);
        const uint64_t up = (c->classFlags() | rec->second.childflags) & CLS_ASYNC_COLLECTION;
        while (up != 0 && (parent->childflags & up) == 0) {
            parent->childflags |= up;
            p = p->findSuperClass();
            if (p == nullptr)
                break;
            auto next = map->find(p->getFqName());
            if (next == map->end())
                break;
            parent = &next->second;
        }
    }
    std::atomic_store_explicit(&classes, std::shared_ptr<const ClassMap>(map),
                               std::memory_order_release);
    setStatus(LOADED_CLASSES);
}

void AnyClassDefSession::loadNamespaces() const
{
    ClassDefVector below;
    // A session none of whose classes descends from the root serves no
    // namespace, rather than failing every namespace question.
    const std::shared_ptr<const ClassMap> map = classMap();
    if (map->find(api::Instance::classDef().getFqName()) != map->end())
        getClassChildren(below, api::Instance::classDef());
    std::set<std::string> names;
    for (const api::ClassDef* cd : below)
        if (!cd->isAbstract())
            names.insert(cd->getNamespace());
    ns_support.insert(ns_support.end(), names.begin(), names.end());
    setStatus(LOADED_CLASSES | LOADED_NAMESPACES);
}

void AnyClassDefSession::invalidateClassDefs()
{
    StackTrack mark("invalidateClassDefs()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    StateLock lock(this);
    if (!has(LOADED_CLASSES))
        return;
    std::atomic_store_explicit(&classes, std::make_shared<const ClassMap>(),
                               std::memory_order_release);
    clearStatus(LOADED_CLASSES);
}

// ---- class operations

void AnyClassDefSession::getNamespaces(StringVector& namespaces) const
{
    StackTrack mark("getNamespaces()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    load(LOADED_CLASSES | LOADED_NAMESPACES);
    namespaces.insert(namespaces.end(), ns_support.begin(), ns_support.end());
}

const api::ClassDef* AnyClassDefSession::findClass(const std::string& fq_name) const
{
    StackTrack mark("findClass()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    load(LOADED_CLASSES);
    const std::shared_ptr<const ClassMap> map = classMap();
    const auto found = map->find(fq_name);
    return found != map->end() ? found->second.classdef : nullptr;
}

const api::ClassDef* AnyClassDefSession::findClass(const std::string& name,
                                                   const std::string& ns_name) const
{
    return findClass(api::ClassDef::getFqName(name, ns_name));
}

const api::ClassDef* AnyClassDefSession::findClass(const std::string& name,
                                                   bool search_all_ns) const
{
    if (!search_all_ns)
        return findClass(name);
    StackTrack mark("findClass()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    load(LOADED_CLASSES | LOADED_NAMESPACES);
    if (const api::ClassDef* cd = findClass(api::ClassDef::getFqName(name, std::string())))
        return cd;
    for (const std::string& ns : ns_support)
        if (const api::ClassDef* cd = findClass(api::ClassDef::getFqName(name, ns)))
            return cd;
    return nullptr;
}

const Session::ClassDefVector AnyClassDefSession::getClassChildren(
    const api::ClassDef& classDef) const
{
    StackTrack mark("getClassChildren()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    load(LOADED_CLASSES);
    const std::shared_ptr<const ClassMap> map = classMap();
    const auto found = map->find(classDef.getFqName());
    if (found == map->end())
        throwClassNotFound(classDef.getFqName());
    return found->second.children;
}

void AnyClassDefSession::collect_children(ClassDefMap& out, const ClassMap& db,
                                          const api::ClassDef& cd)
{
    const auto found = db.find(cd.getFqName());
    if (found == db.end())
        throwClassNotFound(cd.getFqName());
    for (const api::ClassDef* child : found->second.children) {
        out.emplace(child->getFqName(), child);
        collect_children(out, db, *child);
    }
}

void AnyClassDefSession::getClassChildren(ClassDefVector& children,
                                          const api::ClassDef& classDef) const
{
    StackTrack mark("getClassChildren()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    load(LOADED_CLASSES);
    const std::shared_ptr<const ClassMap> map = classMap();
    ClassDefMap below;
    collect_children(below, *map, classDef);
    for (const auto& entry : below)
        children.push_back(entry.second);
}

// ---- instance operations

api::InstanceRef AnyClassDefSession::findInstance(const std::string& name,
                                                  const api::PropertySet& constraints) const
{
    StackTrack mark("findInstance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const SessionRef session(const_cast<AnyClassDefSession*>(this));
    StateLock lock(this);
    const api::ClassDef& cdef = InstanceName::getClass(name, session);
    api::InstanceRef target = searchCache(name, &cdef);
    if (target && meta::applyConstraints(target, constraints))
        return target;
    api::PropertySet local(constraints);
    const api::PropertyDef& specified = InstanceConstraints::getSpecifiedInstance();
    if (!local.contains(specified.getName())) {
        api::PropertySet keys;
        InstanceName::decode(keys, name, session);
        api::InstanceRef probe = cdef.newInstance(session, keys, local);
        local.add(api::Property(specified, Value(probe, Type::TYPE_REFERENCE)));
    }
    meta::InstanceVectorCollector found;
    cdef.getInstances(found, session, local);
    for (const api::InstanceRef& candidate : found.getVector())
        if (candidate && InstanceName::equal(candidate->instanceName(), name, session))
            return candidate;
    return target;
}

api::InstanceRef AnyClassDefSession::getInstance(const std::string& name,
                                                 const api::PropertySet& constraints) const
{
    StackTrack mark("getInstance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    api::InstanceRef found = findInstance(name, constraints);
    if (found)
        return found;
    const SessionRef session(const_cast<AnyClassDefSession*>(this));
    api::PropertySet keys;
    const api::ClassDef& cdef = InstanceName::decode(keys, name, session);
    return cdef.newInstance(session, keys, constraints);
}

api::InstanceRef AnyClassDefSession::createInstance(const std::string& name,
                                                    const api::PropertySet& constraints)
{
    StackTrack mark("createInstance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const SessionRef session(this);
    api::PropertySet keys;
    const api::ClassDef& cdef = InstanceName::decode(keys, name, session);
    return createInstance(cdef, keys, constraints);
}

api::InstanceRef AnyClassDefSession::createInstance(const api::ClassDef& classDef,
                                                    const api::PropertySet& properties,
                                                    const api::PropertySet& constraints)
{
    return classDef.createInstance(SessionRef(this), properties, constraints);
}

void AnyClassDefSession::deleteInstance(const std::string& name)
{
    StackTrack mark("deleteInstance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const SessionRef session(this);
    api::PropertySet keys;
    const api::ClassDef& cdef = InstanceName::decode(keys, name, session);
    cdef.deleteInstance(session, keys);
}

void AnyClassDefSession::collectInstances(api::InstanceCollector& instances,
                                          const api::ClassDef& type,
                                          const api::PropertySet& constraints) const
{
    StackTrack mark("collectInstances()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    ClassDefVector list(1, &type);
    getClassChildren(list, type);
    const SessionRef session(const_cast<AnyClassDefSession*>(this));
    for (const api::ClassDef* cd : list)
        cd->getInstances(instances, session, constraints);
}

void AnyClassDefSession::collectAssociators(api::InstanceCollector&, const api::ConstInstanceRef&,
                                            const api::ClassDef&, const api::ClassDef&,
                                            const std::string&, const std::string&,
                                            const api::PropertySet&) const
{
}

void AnyClassDefSession::collectReferences(api::InstanceCollector&, const api::ConstInstanceRef&,
                                           const api::ClassDef&, const api::ClassDef&,
                                           const std::string&, const api::PropertySet&) const
{
}

// ---- shutdown notification targets

bool AnyClassDefSession::registerShutdownNotification(bexl::mt::Task* tgt_task, bool destroy_tgt)
{
    if (tgt_task == nullptr)
        return false;
    StateLock lock(this);
    auto entry = sdtargets.emplace(tgt_task, destroy_tgt);
    if (entry.second)
        return true;
    entry.first->second = destroy_tgt;
    return false;
}

bool AnyClassDefSession::unregisterShutdownNotification(bexl::mt::Task* tgt_task,
                                                        bool destroy_tgt)
{
    if (tgt_task == nullptr)
        return false;
    bool entered;
    {
        StateLock lock(this);
        entered = sdtargets.erase(tgt_task) != 0;
    }
    if (destroy_tgt)
        delete tgt_task;
    return entered;
}

}  // namespace com::vantor::pelk::tirsa::api::base
