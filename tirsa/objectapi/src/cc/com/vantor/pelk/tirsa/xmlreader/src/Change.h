// com::vantor::pelk::tirsa::xmlreader::Change: what a write of the simulated
// array belongs to, passed by hand to each write of its kept containers
// (Kept.h) and of its instances' values, so that a write with none does
// not build and no write is noted, locked or drafted by what its thread
// happens to hold. Of three kinds, and made only as one of them:
// - a change stored whole or not at all (CallStores), which its opener
//   makes and hands on: each write notes what takes it back, under the
//   session's change lock that the change holds, and a value readers may
//   know goes to the change's draft of it;
// - a load (Load): no change, only what the shipped data or the store
//   gives, or what a query derives from them: written as it comes, noted
//   by nothing, kept whatever becomes of any change;
// - what a job's end makes before its change opens (its volumes and their
//   views): written in place through drafts of its own, linked nowhere and
//   known to no reader, noted by nothing, until the change that ends the
//   job takes them over (ValueDrafts::adopt) and puts them in place.
// A change may be handed to another thread for work of its own (its writes
// are noted and drafted in it, under its own lock), as long as that work is
// over before the change ends. What that work reads follows the token it
// holds (api::base::ReadToken), not its thread: entered there, the change's
// token (CallStores::reads) makes its reads the change's, its drafts and its
// lookups and listings of the session, which wait for none of its locks;
// without it, it reads as other work does, what was stored before the
// change, once the change has ended (ReadLock, CallStores.h). A load is the
// thread's that made it.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_CHANGE_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_CHANGE_H

#include <functional>
#include <string>

#include "com/vantor/pelk/tirsa/api/InstanceRef.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
class PropertySet;
class Value;
namespace base {
class ValueDrafts;
}
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::xmlreader {

class CallStores;
class Session;

class Change {
public:
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;

    // The change stored whole that this is (a part of one is one too);
    // null for a load.
    virtual CallStores* stored() = 0;
    // Before a write of owner's: a change of another session, one that has
    // ended, or one written past a part of it that is open is refused
    // (LogicException), before anything is written.
    virtual void enter(const Session& owner) = 0;
    // Whether a write notes what takes it back: a change, unless it is
    // being taken back now; never a load.
    virtual bool noting() const = 0;
    // What takes back a write just made (run the latest first); dropped
    // where nothing is noted.
    virtual void note(std::function<void()> undo) = 0;

    // The array's own write of a property of one of its instances: any
    // non-key property, whatever the class lets a client change (a key is
    // refused as the object layer refuses it; an unassigned value takes the
    // property out). A change's write of an instance readers may know goes
    // to its draft of the values (api::base::ValueDrafts), which readers of
    // other threads see once the change is stored; a load's takes the
    // values' place at once. An instance of no simulated array is refused.
    void set(api::Instance& instance, const std::string& name, const api::Value& value);
    // The same; an empty reference fails as its dereference does.
    void set(const api::InstanceRef& instance, const std::string& name, const api::Value& value);
    // An instance of the class (its factory's) that this write makes, with
    // the class's keys of the set given, the rest left out. No reader can
    // know it before the change publishes it: a change writes its values in
    // place, not in a draft beside them (within a part, as any other
    // instance), and a failed change leaves it to whatever still holds it;
    // a load's are written at once.
    api::InstanceRef make(const api::ClassDef& type, const api::SessionRef& session,
                          const api::PropertySet& keys);
    // The drafts its writes of values go to; null for a load.
    virtual api::base::ValueDrafts* drafts() = 0;

protected:
    Change() = default;
    virtual ~Change() = default;
};

// A load: see above. Made by the code that reads the data or the store in,
// or that derives from them, where no change is open nor wanted.
class Load final : public Change {
public:
    Load() = default;

    CallStores* stored() override { return nullptr; }
    void enter(const Session&) override {}
    bool noting() const override { return false; }
    void note(std::function<void()>) override {}
    api::base::ValueDrafts* drafts() override { return nullptr; }
};

}  // namespace com::vantor::pelk::tirsa::xmlreader

#endif
