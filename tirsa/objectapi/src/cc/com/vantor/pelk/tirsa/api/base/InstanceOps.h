// com::vantor::pelk::tirsa::api::base::InstanceOps: the base of provider
// instances. It keeps the properties in a map (names ignoring case) bound to
// one session, checks every client write against the class definition (keys
// and properties without a true Write qualifier are refused, values must
// carry the property's own type, required properties cannot become null),
// fills a sparse instance once through privilegedPopulate, and lets the
// provider watch and rewrite reads and writes through its hooks. The
// provider's own writes go through privilegedSetProperty. Every change of
// the map renews the content version. One thread changes an instance at a
// time; reads may come from many (a cached instance is the source of
// concurrent traversals), so instanceName, the stored constraints, what is
// kept for a version and the filling of a sparse instance on a read are
// serialised.
//
// The values are copied on write: values a reader was handed never change,
// and a change makes new ones that take their place in one step. A walk of
// the properties holds the values it began with, so that it sees the
// instance whole, as one state, for as long as the iterator lives; a
// property found (findProperty, getProperty) holds the values it was found
// in for as long as the FoundProperty lives, whatever other finds or
// changes come meanwhile. Values no reader holds are changed in place.
// A change's writes (changeProperty, setProperties with drafts) of values
// readers may know (handed to one, written outside a change, or published
// by one) go to the change's drafts (ValueDrafts), published together.
#ifndef COM_VANTOR_PELK_TIRSA_API_BASE_INSTANCEOPS_H
#define COM_VANTOR_PELK_TIRSA_API_BASE_INSTANCEOPS_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "com/vantor/pelk/bexl/mt/CriticalSection.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/base/PropertyTable.h"

namespace com::vantor::pelk::tirsa::serial {
class Element;
}
namespace com::vantor::pelk::tirsa::api::func {
class Instance;
}

namespace com::vantor::pelk::tirsa::api::base {

typedef PropertyTable PropertyMap;

// The values of one instance at one time, and whether they are all there.
struct InstanceValues {
    PropertyMap properties;
    bool sparse = true;
};

// Walks an instance's properties in name order, as they were when it was
// made: it holds those values.
class ConstPropertyMapIterator : public api::ConstPropertyIterator {
public:
    static const char* const CLASS_NAME;  // "ConstPropertyMapIterator"

    explicit ConstPropertyMapIterator(std::shared_ptr<const InstanceValues> values);
    ConstPropertyMapIterator(const ConstPropertyMapIterator& other) = default;
    ConstPropertyMapIterator& operator=(const ConstPropertyMapIterator& other) = default;

    bool hasNext() const override;
    // "Attempt to iterate beyond end of collection." past the end.
    const api::Property& next() const override;

private:
    std::shared_ptr<const InstanceValues> held;
    mutable PropertyMap::const_iterator cur;
    mutable bool ended;
};

// The drafts of one change of instance values, made by the change's owner
// and handed by pointer to each write of it (changeProperty,
// setProperties): the write of values another thread may read (handed to
// one, written outside a change, or published by one) goes to a draft the
// readers of other threads never see, so that no reader meets an instance
// half changed; publish makes each draft its instance's values in one
// step, and the drafts of one ended without publish are dropped. Values no
// reader can know yet (an instance the change is making) are changed in
// place. A part (made from the change's drafts) is a part of theirs: while
// it is open every write of values is drafted, and each draft keeps what
// it was when the part first touched it (copy on write keeps that whole),
// so that its drop puts back what the part changed and nothing else; the
// part is written through while it is open, the drafts it was made from
// are not. Which writes are drafted follows the drafts passed, never the
// thread that writes; what a read sees follows the ReadToken of the work
// it belongs to (below), never the thread that reads. Safe across
// threads: a change handed to another thread drafts that thread's writes
// too, under the drafts' own lock, and that thread reads the change's
// drafts where it enters the change's token; publish and drop come after
// every write has ended.
class ReadToken;

class ValueDrafts {
private:
    struct Set;

public:
    // A change's drafts.
    ValueDrafts();
    // A part of outer's.
    explicit ValueDrafts(ValueDrafts& outer);
    ValueDrafts(const ValueDrafts&) = delete;
    ValueDrafts& operator=(const ValueDrafts&) = delete;
    // Those of a change not published are dropped.
    ~ValueDrafts();

    // The change's: every draft becomes its instance's values; a part's:
    // nothing, the change does it.
    void publish();
    // The change's: every draft is dropped; the instances keep the values
    // they had. A part's: every instance the part changed is back as it was
    // when the part began.
    void drop();
    // The change's: what other (drafts of no change, that wrote only what
    // they made) wrote in place becomes this change's, known to readers
    // once this change ends, and other holds nothing more; a draft in it
    // is refused (LogicException), before anything moves.
    void adopt(ValueDrafts& other);

private:
    friend class InstanceOps;
    friend class ReadToken;
    void end(bool publish);

    // Shared by the change and its parts, and read through the tokens.
    std::shared_ptr<Set> set;
    bool outermost;
    // A part's: where its part of the drafts' log begins; whether it ended.
    std::size_t mark = 0;
    bool ended = false;
};

// What a reader reads by: the values published, or over them the drafts of
// the change whose work it is (and of those it is within), the latest
// first; and who reads, for the session's locks (a read, a change's work):
// the same reader whichever thread holds the token. A value, copied with
// the work it belongs to: a change's token handed to another thread and
// entered there makes that thread's reads the change's own (its drafts, no
// wait for its lock). Reads through interfaces that carry no token (an
// instance's properties, a session's lookups) follow the token entered for
// the scope of the work (Entered); with none, the values published.
class ReadToken {
public:
    // What is published; no reader.
    ReadToken() = default;
    // A reader of its own within below's work: a read, or, given drafts, a
    // change's work, which reads those drafts over what below reads.
    ReadToken(const ReadToken& below, const ValueDrafts* drafts);

    // Whether it is none: no reader, nothing but what is published.
    bool none() const { return !node; }
    // Who reads: the same for every copy.
    const void* reader() const { return node.get(); }
    // Whether it is reader's or within reader's work (a change opened
    // within a read is within that read).
    bool within(const void* reader) const;

    // The token of the work under way on the calling thread: the one last
    // entered and not yet left; none outside any.
    static ReadToken current();

    class Entered;

private:
    friend class InstanceOps;
    struct Node {
        std::shared_ptr<ValueDrafts::Set> drafts;
        std::shared_ptr<const Node> below;
        // Whether it or any below it reads drafts.
        bool drafted;
    };
    std::shared_ptr<const Node> node;
};

// For its scope, what the calling thread reads through interfaces that
// carry no token follows token; made and ended on one thread.
class ReadToken::Entered {
public:
    explicit Entered(ReadToken token);
    Entered(const Entered&) = delete;
    Entered& operator=(const Entered&) = delete;
    ~Entered();

private:
    friend class ReadToken;
    friend class InstanceOps;
    const ReadToken held;
    mutable const Entered* below;
};

class InstanceOps : public virtual api::Instance {
public:
    static const char* const CLASS_NAME;  // "InstanceOps"

    std::string getNamespace() const override;
    api::SessionRef getSession() const override;
    void assurePopulated() override;
    // Drops every non-key property of a populated instance and makes it
    // sparse again; true when something was dropped.
    bool invalidate() override;
    CI_AutoPtr_U<api::ConstPropertyIterator> getProperties(bool populate) const override;
    using api::Instance::hasProperty;
    using api::Instance::getProperty;
    // Empty for a property without a value; populates a sparse instance on
    // a miss of a non-key property.
    api::FoundProperty findProperty(const std::string& name) const override;
    void removeProperty(const std::string& name) override;
    void setProperty(const std::string& name, const api::Value& value) override;
    // All checks before any change; a null value on a sparse instance
    // populates it first.
    void setProperties(const api::PropertySet& properties) override;
    // The provider's own write of one property (as privilegedSetProperty),
    // a write of the change whose drafts are given (ValueDrafts); with
    // none, the values change at once.
    void changeProperty(ValueDrafts* drafts, const std::string& name, const api::Value& value);
    // Computed once from the keys and kept.
    std::string instanceName() const override;

    // Keep the last count on the session alive until this instance's own
    // release has finished.
    void releaseRef() const override;
    bool releaseRef(const std::nothrow_t&) const override;

    void setConstraints(const api::PropertySet& constraints);
    api::PropertySet getConstraints() const;

    // The version changes with every change of the property map. A subclass
    // whose properties are not the map's (one that forwards them) returns 0.
    uint64_t contentVersion() const override;
    // Two kinds at a time; a third takes the place of the one kept first.
    Derived derived(uint64_t version, const void* kind) const override;
    void keepDerived(uint64_t version, const void* kind, Derived made) const override;

protected:
    // A null session: "Unable to operate on nil Session reference.".
    explicit InstanceOps(api::SessionRef session);
    // The copy has the source's session, name, properties and sparseness
    // (the values as the work under way sees them, its draft too, shared until
    // either is written), its own lock and no constraints.
    InstanceOps(const InstanceOps& other);
    InstanceOps& operator=(const InstanceOps& other);
    ~InstanceOps() override;

    bool isSparse() const override { return sparseNow(); }
    void privilegedSetProperty(const std::string& name, const api::Value& value) override;
    // Fills every property of a sparse instance.
    virtual void privilegedPopulate() = 0;
    // For a class without keys: the names that make up the instance name.
    virtual void interceptInstanceName(Value::StringVector& names) const;
    // Before a read; an empty name stands for all properties.
    virtual void interceptGetProperty(const std::string& name) const;
    // Before a client write; may change the value or throw to refuse.
    virtual void interceptSetProperty(const std::string& name, api::Value& value);
    // Before a set of client writes; the default calls interceptSetProperty
    // for each element.
    virtual void interceptSetProperties(std::vector<api::Property>& properties);

    // setProperties as a write of the change whose drafts are given (none:
    // at once), with intercept in place of interceptSetProperties.
    void setProperties(ValueDrafts* drafts, const api::PropertySet& properties,
                       const std::function<void(std::vector<api::Property>&)>& intercept);
    // Writes the class's keys from the set: value checks, no write checks;
    // the instance stays sparse.
    void setKeyProperties(const api::PropertySet& keys);

private:
    friend class serial::Element;
    friend class api::func::Instance;
    friend class ValueDrafts;
    class Writing;

    void checkPropertyWriteable(const api::PropertyDef** slot, const std::string& name) const;
    bool checkPropertyValue(const api::PropertyDef** slot, const std::string& name,
                            const api::Value& value) const;
    void localSetProperty(ValueDrafts* drafts, const api::PropertyDef** slot, const std::string& name,
                          const api::Value& value, bool update_sparse);
    std::string calculateInstanceName() const;
    std::string keptName() const;  // the name made so far, empty if none
    void setSparse(bool sparse);
    // The values as the work under way reads them: the draft of the change
    // its token reads (ReadToken::Entered), else those published (handed
    // out: changed in place no more).
    std::shared_ptr<const InstanceValues> visible() const;
    // The draft of the change the work under way reads; null for none.
    std::shared_ptr<const InstanceValues> readDraft() const;
    // Whether the values the work under way reads are sparse, holding nothing.
    bool sparseNow() const;
    // Whether the work under way reads a draft of the values.
    bool drafted() const;
    // Fills a sparse instance once; readers that meet it sparse wait here.
    void populate() const;
    void populateHeld() const;  // under populate_lock
    // After every change of the map: what was kept for it no longer serves.
    void changed();

    // Whether the values are held by nothing but this instance, to be
    // changed in place (under values_lock).
    bool unheld() const;
    // next becomes the values in one step; the values before are returned,
    // to be let go of once the lock is released (under values_lock).
    std::shared_ptr<const InstanceValues> replaceValues(std::shared_ptr<InstanceValues> next);

    api::SessionRef session;
    mutable std::string inst_name;
    mutable std::mutex values_lock;
    std::shared_ptr<InstanceValues> values;
    // values->sparse, for reads that take no lock.
    std::atomic<bool> sparse_now{true};
    // Whether readers may know the values: handed to one, written outside
    // a change, or published by one.
    mutable std::atomic<bool> known{false};
    // Recursive: a provider's fill may read the instance it fills.
    mutable std::recursive_mutex populate_lock;
    mutable std::atomic<bool> populating{false};  // under populate_lock
    mutable bexl::mt::CriticalSection locker;
    std::atomic<uint64_t> content_version;
    // The stored constraints and what is kept for a version, which most
    // instances never have: made at the first of either, kept to the end.
    struct Kept {
        const void* kind = nullptr;
        uint64_t version = 0;
        Derived made;
    };
    struct Extras {
        std::mutex constraints_lock;
        api::PropertySet cached_constraints;
        std::mutex derived_lock;
        Kept kept[2];  // under derived_lock; kept[0] the newer
    };
    Extras& extrasMade() const;
    mutable std::atomic<Extras*> extras{nullptr};
};

}  // namespace com::vantor::pelk::tirsa::api::base

#endif
