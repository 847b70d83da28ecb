#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"

#include <set>
#include <unordered_map>
#include <utility>

#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/QualifierDef.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/base/NamespaceNames.h"
#include "com/vantor/pelk/tirsa/api/meta/Iterators.h"

namespace com::vantor::pelk::tirsa::api::base {

using bexl::sys::StackTrack;

const char* const NAMESPACE_NAME = "com.vantor.pelk.tirsa.api.base";
const char* const InstanceOps::CLASS_NAME = "InstanceOps";
const char* const ConstPropertyMapIterator::CLASS_NAME = "ConstPropertyMapIterator";

namespace {

// Versions are unique in the process: a version read from one instance
// never matches another's.
uint64_t nextContentVersion()
{
    static std::atomic<uint64_t> last(0);
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

[[noreturn]] void throwUnchangeable(const std::string& name, const char* why)
{
    throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NOT_SUPPORTED, 0, 0,
                    "Property " + name + why);
}

std::string typeText(const Type& type)
{
    return type.toString();
}

bool isNullValue(const Value& value, Type::TypeE property_type)
{
    if (!value.isAssigned())
        return true;
    return property_type == Type::TYPE_REFERENCE && value.getType().getType() == Type::TYPE_REFERENCE
           && !value.getReference();
}

// A draft of one instance's values: what they were when it was made, what
// they are to be, and what of them the change changed.
struct Draft {
    api::InstanceRef keep;
    std::shared_ptr<InstanceValues> base;
    std::shared_ptr<InstanceValues> work;
    std::set<Type::String, bexl::type::StringLessIgnoreCase> touched;
    bool sparseTouched = false;
};

// What a draft was when a part first touched it: none (the instance had
// no draft), or its values then, which copy on write keeps as they were.
struct Touch {
    const InstanceOps* instance;
    bool hadDraft;
    std::shared_ptr<InstanceValues> work;
    std::set<Type::String, bexl::type::StringLessIgnoreCase> touched;
    bool sparseTouched;
    // The instance's touch before this one in the log.
    std::size_t previous;
};

const std::size_t NO_TOUCH = SIZE_MAX;

// A copy to change, made by the change and read by no other yet.
std::shared_ptr<InstanceValues> copyOf(const InstanceValues& values)
{
    auto made = std::make_shared<InstanceValues>();
    made->properties = values.properties;
    made->sparse = values.sparse;
    return made;
}

}  // namespace

// The drafts of one change and its parts, by instance, and the instances
// no reader knew yet that it changed in place. With parts open, the log of
// what each touched first, and where each open part's begins, the
// innermost last. Under its lock: a change may be handed to other threads.
struct ValueDrafts::Set {
    std::recursive_mutex lock;
    std::unordered_map<const InstanceOps*, Draft> drafts;
    std::unordered_map<const InstanceOps*, api::InstanceRef> inPlace;
    std::vector<Touch> log;
    std::unordered_map<const InstanceOps*, std::size_t> lastTouch;
    std::vector<std::size_t> parts;
    // Ended (published or dropped): a write to it is a write outside it.
    bool ended = false;

    Draft* draftOf(const InstanceOps* instance)
    {
        const auto found = drafts.find(instance);
        return found == drafts.end() ? nullptr : &found->second;
    }
    // Before a change of the instance in a part: its draft as it is, once
    // per part.
    void touch(const InstanceOps* instance, const Draft* draft)
    {
        if (parts.empty())
            return;
        const auto last = lastTouch.find(instance);
        const std::size_t previous = last == lastTouch.end() ? NO_TOUCH : last->second;
        if (previous != NO_TOUCH && previous >= parts.back())
            return;
        Touch made{instance, draft != nullptr, nullptr, {}, false, previous};
        if (draft != nullptr) {
            made.work = draft->work;
            made.touched = draft->touched;
            made.sparseTouched = draft->sparseTouched;
        }
        lastTouch[instance] = log.size();
        log.push_back(std::move(made));
    }
    // Every draft back as it was at the mark, the latest touch first.
    void takeBack(std::size_t mark)
    {
        while (log.size() > mark) {
            Touch& was = log.back();
            if (!was.hadDraft) {
                drafts.erase(was.instance);
            } else {
                Draft& draft = drafts[was.instance];
                draft.work = std::move(was.work);
                draft.touched = std::move(was.touched);
                draft.sparseTouched = was.sparseTouched;
            }
            if (was.previous == NO_TOUCH)
                lastTouch.erase(was.instance);
            else
                lastTouch[was.instance] = was.previous;
            log.pop_back();
        }
    }
};

namespace {

// The token each thread's work reads by, the last entered first; none
// outside any. It carries the token across the interfaces that carry none;
// what a read sees is the token's, never the thread's.
thread_local const ReadToken::Entered* entered = nullptr;

}  // namespace

// The values of the instance as the drafts the entered token reads have
// them; null where none drafts it.
std::shared_ptr<const InstanceValues> InstanceOps::readDraft() const
{
    if (entered == nullptr || !entered->held.node || !entered->held.node->drafted)
        return nullptr;
    for (const ReadToken::Node* at = entered->held.node.get(); at != nullptr && at->drafted; at = at->below.get()) {
        if (!at->drafts)
            continue;
        ValueDrafts::Set& set = *at->drafts;
        const std::lock_guard<std::recursive_mutex> hold(set.lock);
        if (const Draft* draft = set.draftOf(this))
            return draft->work;
    }
    return nullptr;
}

// One change of an instance's values: on the change's draft of them, in
// place on values no reader holds (under the values lock), or on a copy
// that takes their place when it ends. With no drafts (a write outside a
// change) the values change at once.
class InstanceOps::Writing {
public:
    Writing(const InstanceOps& owner, ValueDrafts::Set* drafts) : owner(owner), set(drafts)
    {
        if (set != nullptr) {
            inSet = std::unique_lock<std::recursive_mutex>(set->lock);
            if (set->ended)
                throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_FAILED, 0, 0,
                                     "A change's values are written after its end.");
            if ((draft = set->draftOf(&owner)) != nullptr) {
                set->touch(&owner, draft);
                // What a reader found in the draft, and what a part keeps
                // of it, stays as it was.
                if (draft->work.use_count() > 1)
                    draft->work = copyOf(*draft->work);
                target = draft->work.get();
                return;
            }
        }
        hold = std::unique_lock<std::mutex>(owner.values_lock);
        // Values readers may know of (handed to one, or published) are
        // drafted by the change, even where nobody holds them now; an
        // instance the change is still making is not.
        const bool known = owner.known.load(std::memory_order_relaxed);
        const bool inPart = set != nullptr && !set->parts.empty();
        if (owner.unheld() && (set == nullptr || (!known && !inPart))) {
            target = owner.values.get();
            if (set != nullptr)
                set->inPlace.emplace(&owner, api::InstanceRef(const_cast<InstanceOps*>(&owner)));
            return;
        }
        if (set != nullptr) {
            set->touch(&owner, nullptr);
            Draft& made = set->drafts[&owner];
            made.keep = api::InstanceRef(const_cast<InstanceOps*>(&owner));
            made.base = owner.values;
            made.work = copyOf(*owner.values);
            hold.unlock();
            draft = &made;
            target = made.work.get();
            return;
        }
        fresh = copyOf(*owner.values);
        target = fresh.get();
    }
    Writing(const Writing&) = delete;
    Writing& operator=(const Writing&) = delete;
    // Published, and the version renewed, however the change ended.
    ~Writing()
    {
        if (draft != nullptr)
            return;
        InstanceOps& changing = const_cast<InstanceOps&>(owner);
        // Let go of once the lock is released.
        std::shared_ptr<const InstanceValues> dropped;
        if (fresh)
            dropped = changing.replaceValues(std::move(fresh));
        else
            changing.sparse_now.store(target->sparse, std::memory_order_release);
        if (set == nullptr)
            changing.known.store(true, std::memory_order_relaxed);
        hold.unlock();
        changing.changed();
    }

    InstanceValues& values() { return *target; }
    // The property holds value from now on.
    void put(const api::PropertyDef& def, const std::string& name, const Value& value)
    {
        auto at = target->properties.find(name);
        if (at == target->properties.end())
            at = target->properties.emplace(name, api::Property(def, Value(value.getType().getType()))).first;
        at->second = value;
        touch(name);
    }
    bool erase(const std::string& name)
    {
        touch(name);
        return target->properties.erase(name) != 0;
    }
    void sparse(bool now)
    {
        target->sparse = now;
        if (draft != nullptr)
            draft->sparseTouched = true;
    }

private:
    void touch(const std::string& name)
    {
        if (draft != nullptr)
            draft->touched.insert(name);
    }

    const InstanceOps& owner;
    ValueDrafts::Set* set;
    std::unique_lock<std::recursive_mutex> inSet;
    Draft* draft = nullptr;
    std::unique_lock<std::mutex> hold;
    std::shared_ptr<InstanceValues> fresh;
    InstanceValues* target = nullptr;
};

// ---- ValueDrafts

ValueDrafts::ValueDrafts() : set(std::make_shared<Set>()), outermost(true) {}

ValueDrafts::ValueDrafts(ValueDrafts& outer) : set(outer.set), outermost(false)
{
    const std::lock_guard<std::recursive_mutex> hold(set->lock);
    mark = set->log.size();
    set->parts.push_back(mark);
}

ValueDrafts::~ValueDrafts()
{
    if (outermost) {
        drop();
        return;
    }
    // Its part stays the outermost's.
    const std::lock_guard<std::recursive_mutex> hold(set->lock);
    if (!ended && !set->parts.empty())
        set->parts.pop_back();
}

void ValueDrafts::publish()
{
    end(true);
}

void ValueDrafts::drop()
{
    end(false);
}

void ValueDrafts::adopt(ValueDrafts& other)
{
    if (&other == this)
        return;
    {
        const std::lock_guard<std::recursive_mutex> hold(set->lock);
        if (!outermost || set->ended)
            throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_FAILED, 0, 0,
                                 "Values are taken over by a part of a change, or after its end.");
    }
    std::unordered_map<const InstanceOps*, api::InstanceRef> made;
    {
        const std::lock_guard<std::recursive_mutex> hold(other.set->lock);
        if (!other.set->drafts.empty())
            throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_FAILED, 0, 0,
                                 "Drafts of values readers know are not taken over by another change.");
        made.swap(other.set->inPlace);
    }
    const std::lock_guard<std::recursive_mutex> hold(set->lock);
    set->inPlace.merge(made);
}

void ValueDrafts::end(bool publish)
{
    std::unordered_map<const InstanceOps*, Draft> drafts;
    std::unordered_map<const InstanceOps*, api::InstanceRef> inPlace;
    {
        const std::lock_guard<std::recursive_mutex> hold(set->lock);
        if (set->ended)
            return;
        if (!outermost) {
            if (publish || ended)
                return;
            set->takeBack(mark);
            if (!set->parts.empty())
                set->parts.pop_back();
            ended = true;
            return;
        }
        // Its writes are over: its drafts are published, or dropped, with
        // no lock of it held.
        set->ended = true;
        drafts.swap(set->drafts);
        inPlace.swap(set->inPlace);
        set->log.clear();
        set->lastTouch.clear();
    }
    // What it made in place is there for readers from now on.
    for (const auto& made : inPlace)
        made.first->known.store(true, std::memory_order_relaxed);
    for (auto& entry : drafts) {
        InstanceOps& owner = const_cast<InstanceOps&>(*entry.first);
        Draft& draft = entry.second;
        std::shared_ptr<const InstanceValues> dropped;
        {
            const std::lock_guard<std::mutex> values(owner.values_lock);
            if (!publish)
                continue;
            std::shared_ptr<InstanceValues> next = draft.work;
            // Another thread published meanwhile (a fill, say): what this
            // change changed goes onto those values, the rest stays theirs.
            if (owner.values != draft.base) {
                next = copyOf(*owner.values);
                for (const Type::String& name : draft.touched) {
                    const auto mine = draft.work->properties.find(name);
                    if (mine == draft.work->properties.end())
                        next->properties.erase(name);
                    else
                        next->properties.insert_or_assign(name, mine->second);
                }
                if (draft.sparseTouched)
                    next->sparse = draft.work->sparse;
            }
            dropped = owner.replaceValues(std::move(next));
            owner.known.store(true, std::memory_order_relaxed);
        }
        if (publish)
            owner.changed();
    }
}

ReadToken::ReadToken(const ReadToken& below, const ValueDrafts* drafts)
{
    std::shared_ptr<ValueDrafts::Set> set = drafts != nullptr ? drafts->set : nullptr;
    const bool drafted = !!set || (below.node && below.node->drafted);
    node = std::make_shared<const Node>(Node{std::move(set), below.node, drafted});
}

bool ReadToken::within(const void* reader) const
{
    if (reader == nullptr)
        return false;
    for (const Node* at = node.get(); at != nullptr; at = at->below.get())
        if (at == reader)
            return true;
    return false;
}

ReadToken ReadToken::current()
{
    return entered != nullptr ? entered->held : ReadToken();
}

ReadToken::Entered::Entered(ReadToken token) : held(std::move(token)), below(entered)
{
    entered = this;
}

ReadToken::Entered::~Entered()
{
    // Out of the thread's list wherever it is in it: a lock's token may be
    // left before a change's entered above it.
    if (entered == this) {
        entered = below;
        return;
    }
    for (const Entered* above = entered; above != nullptr; above = above->below)
        if (above->below == this) {
            above->below = below;
            return;
        }
}

// ---- ConstPropertyMapIterator

ConstPropertyMapIterator::ConstPropertyMapIterator(std::shared_ptr<const InstanceValues> values)
    : held(std::move(values)), cur(held->properties.begin()), ended(false)
{
}

bool ConstPropertyMapIterator::hasNext() const
{
    if (ended)
        return false;
    if (cur == held->properties.end()) {
        ended = true;
        return false;
    }
    return true;
}

const api::Property& ConstPropertyMapIterator::next() const
{
    if (ended || cur == held->properties.end()) {
        ended = true;
        meta::iter::throwAtEnd(CLASS_NAME);
    }
    return (cur++)->second;
}

// ---- InstanceOps

InstanceOps::InstanceOps(api::SessionRef ses)
    : session(ses), values(std::make_shared<InstanceValues>()), content_version(nextContentVersion())
{
    if (!session)
        throwNullSessionRefException();
}

std::shared_ptr<const InstanceValues> InstanceOps::replaceValues(std::shared_ptr<InstanceValues> next)
{
    std::shared_ptr<const InstanceValues> was = std::exchange(values, std::move(next));
    sparse_now.store(values->sparse, std::memory_order_release);
    return was;
}

bool InstanceOps::unheld() const
{
    return values.use_count() == 1;
}

namespace {

// The other's values as this thread sees them, to be shared; a draft of
// this thread's too, for a write of a draft held elsewhere copies it first.
std::shared_ptr<InstanceValues> sharedFrom(std::shared_ptr<const InstanceValues> seen)
{
    return std::const_pointer_cast<InstanceValues>(seen);
}

}  // namespace

InstanceOps::InstanceOps(const InstanceOps& other)
    : bexl::mem::RefCntObject(other), api::Instance(other), session(other.session),
      inst_name(other.keptName()), values(sharedFrom(other.visible())),
      sparse_now(values->sparse), content_version(nextContentVersion())
{
}

InstanceOps& InstanceOps::operator=(const InstanceOps& other)
{
    if (this == &other)
        return *this;
    bexl::mem::RefCntObject::operator=(other);
    session = other.session;
    std::string name = other.keptName();
    {
        bexl::mt::MutexHolder hold(locker.acquire());
        inst_name.swap(name);
    }
    const std::shared_ptr<const InstanceValues> theirs = other.visible();
    Writing writing(*this, nullptr);
    InstanceValues& mine = writing.values();
    std::vector<std::string> gone;
    for (const auto& property : mine.properties)
        if (theirs->properties.count(property.first) == 0)
            gone.push_back(property.first);
    for (const std::string& name : gone)
        writing.erase(name);
    for (const auto& property : theirs->properties)
        writing.put(property.second.getDefinition(), property.first, property.second.getValue());
    // A fill that copies another instance in publishes the map when it ends.
    if (!populating.load(std::memory_order_relaxed))
        writing.sparse(theirs->sparse);
    return *this;
}

std::shared_ptr<const InstanceValues> InstanceOps::visible() const
{
    if (std::shared_ptr<const InstanceValues> draft = readDraft())
        return draft;
    const std::lock_guard<std::mutex> hold(values_lock);
    known.store(true, std::memory_order_relaxed);
    return values;
}

bool InstanceOps::sparseNow() const
{
    if (const std::shared_ptr<const InstanceValues> draft = readDraft())
        return draft->sparse;
    return sparse_now.load(std::memory_order_acquire);
}

bool InstanceOps::drafted() const
{
    return readDraft() != nullptr;
}

void InstanceOps::setSparse(bool sparse)
{
    Writing writing(*this, nullptr);
    writing.sparse(sparse);
}

InstanceOps::~InstanceOps()
{
    delete extras.load(std::memory_order_acquire);
}

InstanceOps::Extras& InstanceOps::extrasMade() const
{
    if (Extras* made = extras.load(std::memory_order_acquire))
        return *made;
    std::unique_ptr<Extras> fresh(new Extras);
    Extras* expected = nullptr;
    if (extras.compare_exchange_strong(expected, fresh.get(), std::memory_order_acq_rel))
        return *fresh.release();
    return *expected;
}

std::string InstanceOps::getNamespace() const
{
    return getClass().getNamespace();
}

api::SessionRef InstanceOps::getSession() const
{
    return session;
}

void InstanceOps::populate() const
{
    const std::lock_guard<std::recursive_mutex> hold(populate_lock);
    populateHeld();
}

void InstanceOps::populateHeld() const
{
    // Another reader may have filled it meanwhile; a read from within the
    // fill finds what is there so far.
    if (!sparseNow() || populating.load(std::memory_order_relaxed))
        return;
    populating.store(true, std::memory_order_relaxed);
    struct Reset {
        std::atomic<bool>& flag;
        ~Reset() { flag.store(false, std::memory_order_relaxed); }
    } reset{populating};
    const_cast<InstanceOps*>(this)->privilegedPopulate();
    Writing writing(*this, nullptr);
    writing.sparse(false);
}

void InstanceOps::assurePopulated()
{
    if (sparseNow())
        populate();
}

bool InstanceOps::invalidate()
{
    if (sparseNow())
        return false;
    Writing writing(*this, nullptr);
    InstanceValues& now = writing.values();
    std::vector<std::string> dropped;
    for (const auto& property : now.properties)
        if (!property.second.isKey())
            dropped.push_back(property.first);
    bool erased = false;
    for (const std::string& name : dropped)
        erased = writing.erase(name) || erased;
    writing.sparse(true);
    return erased;
}

CI_AutoPtr_U<api::ConstPropertyIterator> InstanceOps::getProperties(bool populate_first) const
{
    StackTrack mark("getProperties()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (populate_first && sparseNow())
        populate();
    interceptGetProperty(std::string());
    return CI_AutoPtr_U<api::ConstPropertyIterator>(new ConstPropertyMapIterator(visible()));
}

namespace {

// The property of that name in the values, held with them.
api::FoundProperty named(const std::shared_ptr<const InstanceValues>& values, const std::string& name)
{
    const auto found = values->properties.find(name);
    if (found == values->properties.end())
        return api::FoundProperty();
    return api::FoundProperty(&found->second, values);
}

}  // namespace

api::FoundProperty InstanceOps::findProperty(const std::string& name) const
{
    StackTrack mark("findProperty()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::PropertyDef& def = getClass().getProperty(name, false);
    if (def.isDynamicRead())
        interceptGetProperty(name);
    std::shared_ptr<const InstanceValues> now = visible();
    if (!now->sparse)
        return named(now, name);
    const std::lock_guard<std::recursive_mutex> hold(populate_lock);
    if (api::FoundProperty found = named(visible(), name))
        return found;
    if (def.isKey())
        return api::FoundProperty();
    populateHeld();
    return named(visible(), name);
}

void InstanceOps::checkPropertyWriteable(const api::PropertyDef** slot,
                                         const std::string& name) const
{
    const api::PropertyDef* def = slot != nullptr ? *slot : nullptr;
    if (def == nullptr) {
        def = &getClass().getProperty(name, false);
        if (slot != nullptr)
            *slot = def;
    }
    if (def->isKey())
        throwUnchangeable(name, " is a key and cannot be changed.");
    const api::Qualifier* write = def->findQualifier(getWriteQualifierDef().getName());
    if (write == nullptr || !write->getValue().isAssigned() || !write->getValue().getBoolean())
        throwUnchangeable(name, " is immutable and cannot be changed.");
}

bool InstanceOps::checkPropertyValue(const api::PropertyDef** slot, const std::string& name,
                                     const api::Value& value) const
{
    const api::PropertyDef* def = slot != nullptr ? *slot : nullptr;
    if (def == nullptr) {
        def = &getClass().getProperty(name, false);
        if (slot != nullptr)
            *slot = def;
    }
    const Type::TypeE property_type = def->getType().getType();
    const Type::TypeE value_type = value.getType().getType();
    if (property_type != value_type && value_type != Type::TYPE_UNKNOWN)
        throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_TYPE_MISMATCH, 0, 0,
                             "Property " + name + " is type " + typeText(def->getType())
                                 + " and cannot be set to a value of type "
                                 + typeText(value.getType()));
    if (!isNullValue(value, property_type))
        return true;
    if (def->isRequired())
        throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0, 0,
                             "Property " + name + " is required and cannot be null.");
    return false;
}

void InstanceOps::localSetProperty(ValueDrafts* drafts, const api::PropertyDef** slot,
                                   const std::string& name, const api::Value& value, bool update_sparse)
{
    const api::PropertyDef* local = nullptr;
    if (slot == nullptr)
        slot = &local;
    if (*slot == nullptr)
        *slot = &getClass().getProperty(name, false);
    const api::PropertyDef& def = **slot;
    const bool assigned = checkPropertyValue(slot, name, value);
    Writing writing(*this, drafts != nullptr ? drafts->set.get() : nullptr);
    if (assigned)
        writing.put(def, name, value);
    else
        writing.erase(name);
    if (update_sparse && !def.isKey() && !populating.load(std::memory_order_relaxed)
        && writing.values().sparse)
        writing.sparse(false);
}

void InstanceOps::privilegedSetProperty(const std::string& name, const api::Value& value)
{
    StackTrack mark("privilegedSetProperty()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    localSetProperty(nullptr, nullptr, name, value, true);
}

void InstanceOps::changeProperty(ValueDrafts* drafts, const std::string& name, const api::Value& value)
{
    StackTrack mark("changeProperty()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    localSetProperty(drafts, nullptr, name, value, true);
}

void InstanceOps::setProperty(const std::string& name, const api::Value& value)
{
    StackTrack mark("setProperty()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::PropertyDef* def = nullptr;
    checkPropertyWriteable(&def, name);
    api::Value copy(value);
    interceptSetProperty(name, copy);
    localSetProperty(nullptr, &def, name, copy, false);
}

void InstanceOps::removeProperty(const std::string& name)
{
    StackTrack mark("removeProperty()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::PropertyDef* def = &getProperty(name).getDefinition();
    checkPropertyWriteable(&def, name);
    api::Value none(def->getType().getType());
    interceptSetProperty(name, none);
    localSetProperty(nullptr, &def, name, none, false);
}

void InstanceOps::setProperties(const api::PropertySet& set)
{
    setProperties(nullptr, set, [this](std::vector<api::Property>& work) { interceptSetProperties(work); });
}

void InstanceOps::setProperties(ValueDrafts* drafts, const api::PropertySet& set,
                                const std::function<void(std::vector<api::Property>&)>& intercept)
{
    StackTrack mark("setProperties()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (set.size() == 0)
        return;
    std::vector<api::Property> work;
    work.reserve(set.size());
    CI_AutoPtr_U<api::ConstPropertyIterator> all = set.getAll();
    while (all->hasNext()) {
        const api::Property& property = all->next();
        const api::PropertyDef* def = &property.getDefinition();
        checkPropertyWriteable(&def, def->getName());
        work.push_back(property);
    }
    intercept(work);
    if (work.empty())
        return;
    bool some_null = false;
    for (const api::Property& property : work) {
        const api::PropertyDef* def = &property.getDefinition();
        if (!checkPropertyValue(&def, def->getName(), property.getValue()))
            some_null = true;
    }
    if (some_null && sparseNow())
        populate();
    // All of them in one step: a reader sees none or all, and the version
    // is renewed once the values hold them.
    Writing writing(*this, drafts != nullptr ? drafts->set.get() : nullptr);
    for (const api::Property& property : work) {
        const api::PropertyDef& def = property.getDefinition();
        const Value& value = property.getValue();
        if (isNullValue(value, def.getType().getType()))
            writing.erase(def.getName());
        else
            writing.put(def, def.getName(), value);
    }
}

std::string InstanceOps::instanceName() const
{
    std::string kept = keptName();
    if (!kept.empty())
        return kept;
    // Made without the lock: reading the keys may wait for a fill, and a
    // fill may ask for the name.
    std::string made = calculateInstanceName();
    bexl::mt::MutexHolder hold(locker.acquire());
    if (inst_name.empty())
        inst_name.swap(made);
    return inst_name;
}

std::string InstanceOps::keptName() const
{
    bexl::mt::MutexHolder hold(locker.acquire());
    return inst_name;
}

std::string InstanceOps::calculateInstanceName() const
{
    StackTrack mark("calculateInstanceName()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::ClassDef& cls = getClass();
    CI_AutoPtr_U<api::ConstPropertyDefIterator> keys = cls.getKeyProperties();
    if (!keys->hasNext()) {
        Value::StringVector names;
        interceptInstanceName(names);
        if (!names.empty()) {
            meta::PropertyDefVectorIterator* chosen = new meta::PropertyDefVectorIterator;
            keys = CI_AutoPtr_U<api::ConstPropertyDefIterator>(chosen);
            for (const std::string& name : names)
                chosen->getVector().push_back(&cls.getProperty(name, false));
            chosen->setBegin();
        }
    }
    return api::InstanceName::encode(api::ConstInstanceRef(this), keys);
}

void InstanceOps::setKeyProperties(const api::PropertySet& keys)
{
    StackTrack mark("setKeyProperties()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    CI_AutoPtr_U<api::ConstPropertyDefIterator> defs = getClass().getKeyProperties();
    while (defs->hasNext()) {
        const api::PropertyDef* def = &defs->next();
        const api::Value& value = keys.get(def->getName()).getValue();
        localSetProperty(nullptr, &def, def->getName(), value, false);
    }
}

void InstanceOps::interceptInstanceName(Value::StringVector&) const {}

void InstanceOps::interceptGetProperty(const std::string&) const {}

void InstanceOps::interceptSetProperty(const std::string&, api::Value&) {}

void InstanceOps::interceptSetProperties(std::vector<api::Property>& props)
{
    for (api::Property& property : props)
        interceptSetProperty(property.getName(), property.getValue());
}

void InstanceOps::setConstraints(const api::PropertySet& constraints)
{
    // None stored is what an instance without a place for them answers.
    if (constraints.empty() && extras.load(std::memory_order_acquire) == nullptr)
        return;
    Extras& mine = extrasMade();
    const std::lock_guard<std::mutex> hold(mine.constraints_lock);
    mine.cached_constraints = constraints;
}

api::PropertySet InstanceOps::getConstraints() const
{
    Extras* mine = extras.load(std::memory_order_acquire);
    if (mine == nullptr)
        return api::PropertySet();
    const std::lock_guard<std::mutex> hold(mine->constraints_lock);
    return mine->cached_constraints;
}

void InstanceOps::changed()
{
    content_version.store(nextContentVersion(), std::memory_order_release);
}

uint64_t InstanceOps::contentVersion() const
{
    // A draft is this thread's alone, and changes still.
    if (drafted())
        return 0;
    return content_version.load(std::memory_order_acquire);
}

api::Instance::Derived InstanceOps::derived(uint64_t version, const void* kind) const
{
    if (version == 0 || version != contentVersion())
        return Derived();
    Extras* mine = extras.load(std::memory_order_acquire);
    if (mine == nullptr)
        return Derived();
    const std::lock_guard<std::mutex> hold(mine->derived_lock);
    for (const Kept& k : mine->kept)
        if (k.kind == kind && k.version == version)
            return k.made;
    return Derived();
}

void InstanceOps::keepDerived(uint64_t version, const void* kind, Derived made) const
{
    if (version == 0 || version != contentVersion())
        return;
    Derived previous;
    Extras& mine = extrasMade();
    {
        const std::lock_guard<std::mutex> hold(mine.derived_lock);
        Kept* kept = mine.kept;
        if (kept[0].kind != kind) {
            previous.swap(kept[1].made);
            std::swap(kept[0], kept[1]);
        }
        Kept& slot = kept[0];
        if (!previous)
            previous.swap(slot.made);
        slot.kind = kind;
        slot.version = version;
        slot.made = std::move(made);
    }
}

void InstanceOps::releaseRef() const
{
    api::SessionRef hold;
    if (session.get() != nullptr && session.get()->refCount(true) == 2)
        hold = session;
    bexl::mem::RefCntObject::releaseRef();
}

bool InstanceOps::releaseRef(const std::nothrow_t& nt) const
{
    api::SessionRef hold;
    if (session.get() != nullptr && session.get()->refCount(true) == 2)
        hold = session;
    return bexl::mem::RefCntObject::releaseRef(nt);
}

}  // namespace com::vantor::pelk::tirsa::api::base
