// com::vantor::pelk::tirsa::xmlreader::Placement: where what puts a new
// volume and its view in place goes (Session::linkVolume, placeView): the
// registrations, list places, job entries, pool charges, association
// records, cache records and announcements that follow from them. One
// sequence decides what they are; a placement decides how each is kept.
// ChangePlacement keeps each as the session's writers do, a write of the
// change it is given; a change stored in pieces (StagedEnd.h) keeps them
// apart from every reader and every other change until it commits. The
// new instances' own values are written through change(). Used by one
// thread at a time, within what its change allows.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_PLACEMENT_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_PLACEMENT_H

#include <cstdint>
#include <string>

#include "Change.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"

namespace com::vantor::pelk::tirsa::api {
class Instance;
}

namespace com::vantor::pelk::tirsa::xmlreader {

class Session;
class XMLInstance;

class Placement {
public:
    Placement(const Placement&) = delete;
    Placement& operator=(const Placement&) = delete;

    // What the new instances' values are written through.
    virtual Change& change() = 0;
    // The identifier map's entry (AddInstanceRefToInstIDMap).
    virtual void registerInstance(const std::string& id, const api::InstanceRef& instance) = 0;
    // The job map's entry, mirrored (AddInstanceRefToJobVolRefMap).
    virtual void jobEntry(const std::string& key, const std::string& value) = 0;
    // A new member first in a related-instance list (InsertTostrVecRefMap).
    virtual void putFirst(const std::string& list, const api::InstanceRef& member) = 0;
    // The holder holds bytes of the pool, as much as from holds moved to
    // it (Session::takeSpace, not announced); false when the pool cannot
    // give them, nothing changed.
    virtual bool charge(const api::InstanceRef& pool, const std::string& holder, uint64_t bytes,
                        const std::string& from) = 0;
    // The pool's PoolID shows its ElementName.
    virtual void poolShown(const api::InstanceRef& pool) = 0;
    // A figure of the pool (uint64) as a charge of the placement finds it.
    virtual uint64_t poolFigure(const api::InstanceRef& pool, const char* name) = 0;
    // An association record of the instance (pushToAssociationMap).
    virtual void associate(const api::Instance* endpoint, const XMLInstance& record) = 0;
    // The instance's persistent record in the cache, with persistence on.
    virtual void cache(const api::InstanceRef& instance) = 0;
    // The creation of source (as given: a snapshot, or the instance).
    virtual void announceCreation(const api::InstanceRef& source) = 0;
    // A modification of the pool, as the placement leaves it.
    virtual void announcePool(const api::InstanceRef& pool) = 0;

protected:
    Placement() = default;
    ~Placement() = default;
};

// Each a write of the change: noted, drafted and announced with it.
class ChangePlacement final : public Placement {
public:
    ChangePlacement(Session& session, Change& change) : session(session), written(change) {}

    Change& change() override { return written; }
    void registerInstance(const std::string& id, const api::InstanceRef& instance) override;
    void jobEntry(const std::string& key, const std::string& value) override;
    void putFirst(const std::string& list, const api::InstanceRef& member) override;
    bool charge(const api::InstanceRef& pool, const std::string& holder, uint64_t bytes,
                const std::string& from) override;
    void poolShown(const api::InstanceRef& pool) override;
    uint64_t poolFigure(const api::InstanceRef& pool, const char* name) override;
    void associate(const api::Instance* endpoint, const XMLInstance& record) override;
    void cache(const api::InstanceRef& instance) override;
    void announceCreation(const api::InstanceRef& source) override;
    void announcePool(const api::InstanceRef& pool) override;

private:
    Session& session;
    Change& written;
};

}  // namespace com::vantor::pelk::tirsa::xmlreader

#endif
