#include "StagedEnd.h"

#include <algorithm>
#include <unordered_set>

#include "CallStores.h"
#include "Placement.h"
#include "XMLInstanceParser.h"
#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/mt/SysMutex.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/ind/Indications.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace {

namespace blog = com::vantor::pelk::bexl::log;
using bexl::sys::StackTrack;
typedef bexl::mt::MutexHolder<bexl::mt::MutexOps> Hold;

[[noreturn]] void refuse(const std::string& why)
{
    throw api::LogicException(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0, why);
}

std::string textOf(const api::InstanceRef& instance, const char* name)
{
    const api::FoundProperty found = instance->findProperty(name);
    return found == nullptr || !found->getValue() ? std::string() : found->getValue().toString();
}

// What the pieces write through: only the end's own instances, which no
// reader meets until the commit, their values written at once; nothing
// noted, nothing announced.
class Staging final : public Change {
public:
    CallStores* stored() override { return nullptr; }
    void enter(const Session&) override {}
    bool noting() const override { return false; }
    void note(std::function<void()>) override {}
    api::base::ValueDrafts* drafts() override { return nullptr; }
};

// What each of the pool's modifications holds of its own: the rest is
// stored once for all of them.
const char* const OWN[] = {"IndicationIdentifier", "IndicationTime"};

// A system's list of the groups its volumes join, whose members are put
// as any list's.
bool isGroupsList(const std::string& key)
{
    static const std::string groups = "-groups";
    return key.size() > groups.size() && key.compare(key.size() - groups.size(), groups.size(), groups) == 0;
}

}  // namespace

// What one piece put in place, as the containers hold it.
struct StagedEnd::Piece {
    std::vector<const void*> hidden;
    std::vector<std::string> ids;
    std::vector<std::string> jobKeys;
    std::vector<std::pair<std::string, std::string>> holders;
    // The ledger's keys as it holds them, and what each holds.
    std::vector<std::pair<const std::pair<std::string, std::string>*, uint64_t>> held;
    std::vector<const api::Instance*> associated;
    std::vector<api::base::AnyClassDefSession::PieceRecord> records;
    api::base::AnyClassDefSession::PlacedAnnouncements placed;
};

// Each placement staged: in the containers, for nobody until the commit.
class StagedEnd::Placing final : public Placement {
public:
    Placing(StagedEnd& end, Piece& piece, Change& values) : end(end), piece(piece), values(values) {}

    Change& change() override { return values; }

    void registerInstance(const std::string& id, const api::InstanceRef& instance) override
    {
        if (!end.session.instIDMap.write(values, [&](auto& ids) { return ids.stage(id, instance, true); }))
            refuse("The array holds " + id + " already");
        piece.ids.push_back(id);
        piece.hidden.push_back(instance.get());
    }

    void jobEntry(const std::string& key, const std::string& value) override
    {
        const std::string* at =
            end.session.JobVolRefMap.write(values, [&](auto& jobs) { return jobs.stage(key, value, true); });
        if (at == nullptr)
            refuse("The job map holds " + key + " already");
        piece.jobKeys.push_back(key);
        piece.hidden.push_back(at);
        if (end.persist)
            if (const api::InstanceRef location = end.session.jobVolLocation(values, key, value))
                piece.records.push_back({location, true});
    }

    void putFirst(const std::string& list, const api::InstanceRef& member) override
    {
        // A member put again (a volume in its group, once per name of the
        // group) is listed once.
        Session::InstanceVector& run = end.runs[list];
        if (run.empty() || run.back().get() != member.get())
            run.push_back(member);
    }

    bool charge(const api::InstanceRef& pool, const std::string& holder, uint64_t bytes,
                const std::string& from) override
    {
        // Counted with the others at the commit, where the pool gives all.
        if (pool.get() != end.made.pool.get() || from != end.jobName || bytes > end.needed - end.held)
            refuse("A volume of " + end.jobName + " takes more than its job was made for");
        const std::pair<std::string, std::string> key(pool->instanceName(), holder);
        const auto* at = end.session.poolHolders.write(values, [&](auto& holders) { return holders.stage(key, bytes, false); });
        if (at == nullptr)
            refuse("The pool's ledger holds " + holder + " already");
        piece.holders.push_back(key);
        piece.held.emplace_back(at, bytes);
        piece.hidden.push_back(at);
        end.held += bytes;
        return true;
    }

    void poolShown(const api::InstanceRef&) override { end.poolShown = true; }

    uint64_t poolFigure(const api::InstanceRef& pool, const char* name) override
    {
        const auto shown = end.figures.find(name);
        return shown != end.figures.end() ? shown->second : pool->getProperty(name).getValue().getUint64();
    }

    void associate(const api::Instance* endpoint, const XMLInstance& record) override
    {
        Session& session = end.session;
        const std::lock_guard<std::recursive_mutex> hold(session.classLock);
        session.associationRecords.push_back(record);
        const XMLInstance* stored = &session.associationRecords.back();
        if (endpoint == end.made.pool.get()) {
            end.poolRecords.push_back(stored);
            return;
        }
        // One of the end's own: staged with its first record.
        const bool made = session.associationMap.write(values, [&](auto& associations) {
            return associations.stage(endpoint, std::vector<Session::AssociationList>(1, Session::AssociationList(1, stored)),
                                      true) != nullptr;
        });
        if (made) {
            piece.associated.push_back(endpoint);
            return;
        }
        if (std::find(piece.associated.begin(), piece.associated.end(), endpoint) == piece.associated.end())
            refuse("A volume's view of " + end.jobName + " has association records already");
        session.associationMap.write(values, [&](auto& associations) {
            associations.edit(endpoint, [&](std::vector<Session::AssociationList>& lists, kept::Undo<std::vector<Session::AssociationList>>&) {
                Session::placeRecord(lists, stored);
            });
        });
    }

    void cache(const api::InstanceRef& instance) override
    {
        if (end.persist)
            piece.records.push_back({instance, false});
    }

    void announceCreation(const api::InstanceRef& source) override
    {
        api::ind::InstCreationRef indication(new api::ind::InstCreation(api::SessionRef(&end.session)));
        indication->setSourceInstance(source);
        add(indication, false);
    }

    void announcePool(const api::InstanceRef&) override
    {
        api::ind::InstModificationRef indication(new api::ind::InstModification(api::SessionRef(&end.session)));
        indication->setSourceInstance(end.poolState);
        add(indication, true);
        if (end.keep)
            for (const char* own : OWN)
                end.poolTexts.push_back(indication->getProperty(own).getValue().toString());
    }

private:
    void add(const CallStores::Indication& indication, bool ofPool)
    {
        const std::size_t place = end.announced.size();
        end.announced.push_back(indication);
        if (ofPool)
            end.poolPlaces.push_back(place);
        else if (end.keep)
            piece.placed.emplace_back(place, indication);
    }

    StagedEnd& end;
    Piece& piece;
    Change& values;
};

bool StagedEnd::suits(Session& session, const api::InstanceRef& job, const Session::MadeBeforehand& made)
{
    if (made.count <= static_cast<int>(PIECE) || made.volumes.size() != static_cast<std::size_t>(made.count)
        || made.views.size() != made.volumes.size() || !made.pool || !made.drafts)
        return false;
    Session::VolumeOrder order;
    if (!Session::orderOf(job, order) || session.GetInstanceRefFromInstIDMap(order.pool).get() != made.pool.get())
        return false;
    return session.wouldGive(made.pool, job->instanceName(), neededBy(made));
}

uint64_t StagedEnd::neededBy(const Session::MadeBeforehand& made)
{
    uint64_t needed = 0;
    for (const auto& volume : made.volumes) {
        const uint64_t bytes = Session::volumeBytes(volume.second);
        needed = needed > UINT64_MAX - bytes ? UINT64_MAX : needed + bytes;
    }
    return needed;
}

StagedEnd::StagedEnd(Session& session, const api::InstanceRef& job, Session::MadeBeforehand& made)
    : session(session), job(job), made(made), jobName(job->instanceName()), count(made.count),
      persist(Session::getPersistOperation())
{
    firstName = textOf(job, "ElementName");
    group = textOf(job, "MethodName");
    needed = neededBy(made);
    // As the plain end shows them to its views, its space taken first.
    uint64_t left = 0;
    uint64_t subscribed = 0;
    session.figuresIfHeld(made.pool, jobName, needed, left, subscribed);
    figures["RemainingManagedSpace"] = left;
    figures["VantorSubscribedCapacity"] = subscribed;
    keep = session.keepsAnnouncements();
    poolState = Session::snapshotOf(made.pool);
}

StagedEnd::~StagedEnd()
{
    takeBack();
}

bool StagedEnd::stillFits()
{
    return !Session::jobEnded(job) && job->contentVersion() == made.jobVersion
           && session.GetInstanceRefFromInstIDMap(textOf(job, "Name")).get() == made.pool.get()
           && session.wouldGive(made.pool, jobName, needed);
}

bool StagedEnd::stage(std::string& reason)
{
    while (!staged())
        if (!stagePiece(reason))
            return false;
    return true;
}

bool StagedEnd::stagePiece(std::string& reason)
{
    StackTrack track("StagedEnd::stagePiece()", Session::CLASS_NAME, NAMESPACE_NAME, __LINE__);
    try {
        if (next == 1) {
            if (!Session::orderOf(job, order))
                refuse("The job " + jobName + " names no pool");
            const api::FoundProperty listed = job->findProperty("ElementNames");
            if (listed != nullptr && !!listed->getValue())
                names = listed->getValue().getStringArray();
            if (group.size() >= 2) {
                groupInstance = session.GetInstanceRefFromInstIDMap(group);
                const std::unique_ptr<Session::InstanceVector> found(session.FindInstanceRefInInstIDMap(group));
                groupNamed = *found;
            }
            if (persist) {
                uint64_t first = 0;
                batch = session.openBatch(keep ? 3 * static_cast<std::size_t>(count) : 0, first);
            }
        }
        if (staged())
            return true;
        const int to = std::min(count, next + static_cast<int>(PIECE) - 1);
        pieces.emplace_back(new Piece);
        Piece& piece = *pieces.back();
        {
            // Short: other changes and readers take their turns between.
            ChangeLock hold(session);
            Hold making(Session::mutex5->acquire());
            Staging values;
            Placing into(*this, piece, values);
            struct Hide {
                Session& session;
                Piece& piece;
                ~Hide() { session.unpublished.add(piece.hidden); }
            } hide{session, piece};
            for (; next <= to; ++next) {
                const std::size_t i = static_cast<std::size_t>(next);
                const std::string elementName = i <= names.size() ? names[i - 1] : firstName;
                lastName = elementName;
                const api::InstanceRef& volume = made.volumes.at(next);
                session.linkVolume(into, jobName, std::to_string(next), order, volume);
                if (group.size() >= 2) {
                    const std::string system = volume->getProperty("SystemName").getValue().getString();
                    if (groupInstance) {
                        into.putFirst(system + "-groups", groupInstance);
                        into.putFirst(group + "-volume", volume);
                    }
                    for (const api::InstanceRef& member : groupNamed) {
                        into.putFirst(system + "-groups", member);
                        into.putFirst(group + "-volume", volume);
                    }
                }
                session.placeView(into, volume, api::Value(elementName, api::Type::TYPE_STRING), jobName,
                                  made.views.at(next), made.pool.get());
            }
            for (const auto& run : runs) {
                if (isGroupsList(run.first))
                    continue;
                std::vector<std::string>& named = runNames[run.first];
                for (std::size_t i = named.size(); i < run.second.size(); ++i)
                    named.push_back(run.second[i]->instanceName());
            }
            // The lists' mirrors of what all of them put, with the last.
            if (staged())
                for (const auto& run : runs) {
                    if (isGroupsList(run.first))
                        continue;
                    const std::vector<std::string>& named = runNames[run.first];
                    const std::vector<std::string> newest(named.rbegin(), named.rend());
                    std::vector<api::InstanceRef> parts = session.runParts(values, run.first, newest);
                    if (parts.empty())
                        continue;
                    for (const api::InstanceRef& part : parts)
                        piece.records.push_back({part, true});
                    mirrored[run.first] = std::move(parts);
                }
        }
        if (persist) {
            session.storePiece(batch, piece.records, piece.placed);
            piece.records.clear();
            piece.placed.clear();
        }
        // Their own values are written: what made them in place lets go.
        if (staged())
            made.drafts->publish();
        if (xmlreaderModule().isSeveritySatisfied(blog::Severity_DEBUG)) {
            const std::size_t total = (static_cast<std::size_t>(count) + PIECE - 1) / PIECE;
            xmlreaderLog(blog::Severity_DEBUG, __FILE__, __LINE__,
                         "stored piece " + std::to_string(pieces.size()) + " of " + std::to_string(total)
                             + " of the end of " + jobName);
        }
        return true;
    } catch (const api::Exception& e) {
        session.logException("a job's end in pieces : ", e);
        reason = e.detail();
        takeBack();
        return false;
    }
}

void StagedEnd::commit(CallStores& change, const api::InstanceRef& ending)
{
    StackTrack track("StagedEnd::commit()", Session::CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::SessionRef self(&session);
    const api::InstanceRef& pool = made.pool;
    change.set(ending, "ElementName", api::Value(lastName, api::Type::TYPE_STRING));
    ending->assurePopulated();
    // What the volumes hold of the pool counts from now on, and what the
    // job held for them goes; the pool shows what that leaves it.
    const auto counted = [this](Change& within, bool put) {
        const std::lock_guard<std::mutex> charging(session.poolLock);
        session.poolHolders.write(within, [&](auto& holders) {
            for (const std::unique_ptr<Piece>& piece : pieces)
                for (const auto& entry : piece->held)
                    holders.index(entry.first, entry.second, put);
        });
    };
    counted(change, true);
    change.note([counted] {
        Load load;
        counted(load, false);
    });
    session.takeSpace(change, self, pool, jobName, 0, std::string(), false);
    if (poolShown)
        change.set(pool, "PoolID", pool->getProperty("ElementName").getValue());
    // The pool as the end leaves it, which each of its modifications shows.
    for (CI_AutoPtr_U<api::ConstPropertyIterator> all = pool->getProperties(true); all->hasNext();) {
        const api::Property& property = all->next();
        if (!property.getDefinition().isKey())
            dynamic_cast<api::base::InstanceOps&>(*poolState).changeProperty(nullptr, property.getDefinition().getName(),
                                                                            property.getValue());
    }
    // The lists, each new member once, the newest first: the groups a
    // system's volumes join as any member, the volumes at once.
    for (auto& run : runs) {
        if (isGroupsList(run.first)) {
            std::unordered_set<const api::Instance*> seen;
            for (const api::InstanceRef& member : run.second)
                if (seen.insert(member.get()).second)
                    session.InsertTostrVecRefMap(change, run.first, member);
            continue;
        }
        std::reverse(run.second.begin(), run.second.end());
        std::vector<std::string>& named = runNames[run.first];
        std::reverse(named.begin(), named.end());
        const auto stored = mirrored.find(run.first);
        if (session.putRun(change, run.first, run.second, stored != mirrored.end(), &named)
            || stored == mirrored.end())
            continue;
        // Written whole by the change instead: left out of it.
        std::vector<std::string> names;
        for (const api::InstanceRef& part : stored->second)
            names.push_back(part->instanceName());
        session.withdraw(batch, names);
        mirrored.erase(stored);
    }
    session.appendAssociations(change, pool.get(), poolRecords);
    // Seen by everyone once the change ends: all of it at once.
    const auto hidden = std::make_shared<std::unordered_set<const void*>>(session.unpublished.publish());
    change.note([this, hidden] { session.unpublished.restore(std::move(*hidden)); });
    const auto changed = [this] {
        session.idMapChanges.fetch_add(1, std::memory_order_acq_rel);
        session.noteRelationChange();
    };
    changed();
    change.note(changed);
    if (persist) {
        api::base::AnyClassDefSession::BatchCommit stored;
        stored.batch = batch;
        if (!poolPlaces.empty())
            stored.model = api::InstanceRef(announced[poolPlaces.front()].get());
        stored.own.assign(std::begin(OWN), std::end(OWN));
        if (keep) {
            stored.at = poolPlaces;
            stored.texts = std::move(poolTexts);
        }
        change.commitsBatch(std::move(stored));
    }
    change.announceAll(std::move(announced));

}

void StagedEnd::settled()
{
    mirrored.clear();
    pieces.clear();
    batch = 0;
}

void StagedEnd::takeBack()
{
    for (const auto& list : mirrored)
        session.releaseRun(list.first);
    mirrored.clear();
    if (pieces.empty() && batch == 0)
        return;
    StackTrack track("StagedEnd::takeBack()", Session::CLASS_NAME, NAMESPACE_NAME, __LINE__);
    // The latest piece first, each in the steps it was put in.
    while (!pieces.empty()) {
        std::unique_ptr<Piece> piece = std::move(pieces.back());
        pieces.pop_back();
        {
            ChangeLock hold(session);
            Load load;
            session.associationMap.write(load, [&](auto& associations) {
                for (const api::Instance* endpoint : piece->associated)
                    associations.unstage(endpoint, true);
            });
            session.poolHolders.write(load, [&](auto& holders) {
                for (const auto& key : piece->holders)
                    holders.unstage(key, false);
            });
            session.JobVolRefMap.write(load, [&](auto& jobs) {
                for (const std::string& key : piece->jobKeys)
                    jobs.unstage(key, true);
            });
            session.instIDMap.write(load, [&](auto& ids) {
                for (const std::string& id : piece->ids)
                    ids.unstage(id, true);
            });
            session.unpublished.remove(piece->hidden);
        }
    }
    if (batch != 0) {
        try {
            session.dropBatch(batch);
        } catch (const api::Exception& e) {
            session.logException("a job's end in pieces, taken back : ", e);
        }
        batch = 0;
    }
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
