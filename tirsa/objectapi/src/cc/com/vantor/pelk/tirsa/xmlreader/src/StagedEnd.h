// com::vantor::pelk::tirsa::xmlreader::StagedEnd: the end of a creation job
// that makes more volumes than one piece holds, stored in pieces, so that
// no other client's change or read waits for the whole of it. Its volumes
// and views are made beforehand (Session::makeBeforehand). Then a piece of
// PIECE volumes at a time, each under a short hold of the session's change
// lock, puts them in the session's containers, kept from every reader and
// every other change (Session::unpublished), and stores the piece's records
// and announcements in the cache as a piece of one change
// (AnyClassDefSession::storePiece); other changes go on between the pieces
// as usual and meet none of it. The job's end is then one change of its
// own that makes all of it seen at once: the job's state, the pool's
// figures and its modifications announced as the end leaves it, the
// volumes' and views' places in the lists, and the commit of the pieces in
// the same entry of the journal as the rest of the change. Whole or not at
// all: a piece that cannot be stored, a commit that fails, and a start
// that meets the pieces without their commit leave none of it.
//
// Made and used by one thread, under the session's staging lock (one such
// end at a time); its destructor takes back what is still staged.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_STAGEDEND_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_STAGEDEND_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CallStores.h"
#include "Session.h"
#include "com/vantor/pelk/tirsa/api/base/AnyClassDefSession.h"

namespace com::vantor::pelk::tirsa::xmlreader {

class StagedEnd {
public:
    // Volumes put in place under one hold of the change lock.
    static constexpr std::size_t PIECE = 200;

    // Whether the job's end may be stored so: a creation of more volumes
    // than one piece, all of them and their views made beforehand for the
    // pool its volumes are charged to, which has the space for them now,
    // and no entry of the job's taken yet.
    static bool suits(Session& session, const api::InstanceRef& job, const Session::MadeBeforehand& made);

    StagedEnd(Session& session, const api::InstanceRef& job, Session::MadeBeforehand& made);
    StagedEnd(const StagedEnd&) = delete;
    StagedEnd& operator=(const StagedEnd&) = delete;
    ~StagedEnd();

    // Every piece put in place and stored; false, none of it kept, with
    // the reason where one could not be.
    bool stage(std::string& reason);
    // The next piece of them put in place and stored, its hold of the
    // change lock let go; the same failure. Whether every one is.
    bool stagePiece(std::string& reason);
    bool staged() const { return next > count; }
    // Whether what was staged is still what the job's end makes: the job
    // unwritten since, the pool the same, with the space for the volumes.
    bool stillFits();
    // The commit, a part of the change that ends the job (its common step
    // written): the job's last element name, the pool's ledger and
    // figures, the lists' places, the association records of the pool,
    // everything staged seen from the change's end on, and what it
    // announces, with the commit of the cache's pieces (CallStores).
    void commit(CallStores& change, const api::InstanceRef& job);
    // The change that committed it is stored: nothing is left to take back.
    void settled();
    // What is still staged goes, a piece at a time; the cache's pieces are
    // left out by every start.
    void takeBack();

private:
    class Placing;
    struct Piece;
    // What the volumes made beforehand hold of their pool.
    static uint64_t neededBy(const Session::MadeBeforehand& made);

    Session& session;
    api::InstanceRef job;
    Session::MadeBeforehand& made;
    std::string jobName;
    std::string firstName;
    std::string lastName;
    std::string group;
    int count = 0;
    // The next volume to put in place.
    int next = 1;
    // The instances that name the group the volumes join.
    api::InstanceRef groupInstance;
    Session::InstanceVector groupNamed;
    std::vector<std::string> names;
    Session::VolumeOrder order;
    bool persist = false;
    bool keep = false;
    bool poolShown = false;
    uint64_t batch = 0;
    // What the volumes hold of the pool, and the pool's figures as their
    // charge finds them (what is left and subscribed with all of it held).
    uint64_t held = 0;
    uint64_t needed = 0;
    std::map<std::string, uint64_t> figures;
    // The pool's state its modifications announce: written at the commit.
    api::InstanceRef poolState;
    // What the pieces put in place, each piece's apart so that it goes in
    // the same steps.
    std::vector<std::unique_ptr<Piece>> pieces;
    // The lists' new members, by list, in the order put (the oldest first),
    // and their names, each made in the piece that put it.
    std::map<std::string, Session::InstanceVector> runs;
    std::map<std::string, std::vector<std::string>> runNames;
    // The lists whose mirror the pieces stored, and the records of it.
    std::map<std::string, std::vector<api::InstanceRef>> mirrored;
    // The pool's association records, to follow its others.
    std::vector<const XMLInstance*> poolRecords;
    // Everything the end announces, in order, and the places of those of
    // the pool's state.
    std::vector<CallStores::Indication> announced;
    std::vector<std::size_t> poolPlaces;
    // The texts of the properties each of those has of its own (OWN),
    // read as each is made.
    std::vector<std::string> poolTexts;
};

}  // namespace com::vantor::pelk::tirsa::xmlreader

#endif
