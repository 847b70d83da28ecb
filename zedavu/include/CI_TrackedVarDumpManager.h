// Dumpable tracked variables grouped by class name.
//
// A CI_DumpableTrackBase_ registers itself under its class while it lives;
// CI_TrackedVarDumpManager::dumpAllInClass writes every member of a class
// through its prettyDump. The registry has its own lock; prettyDump runs
// while it is held and must not create or destroy dumpable variables.
#ifndef CI_TRACKEDVARDUMPMANAGER_H
#define CI_TRACKEDVARDUMPMANAGER_H

#include <cstdint>
#include <ostream>

#include "CI_String.h"

class CI_TrackedVarDumpManager;

class CI_DumpableTrackBase_ {
public:
    CI_DumpableTrackBase_(CI_String const& name, CI_String const& className);
    CI_DumpableTrackBase_(CI_DumpableTrackBase_ const&) = delete;
    CI_DumpableTrackBase_& operator=(CI_DumpableTrackBase_ const&) = delete;

    unsigned int hash() const
    {
        return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(this) >> 5);
    }
    bool operator==(CI_DumpableTrackBase_ const& o) const { return this == &o; }

protected:
    virtual ~CI_DumpableTrackBase_();
    virtual void prettyDump(std::ostream& os) const = 0;

    const CI_String _dumpName;
    const CI_String _dumpClass;

private:
    friend class CI_TrackedVarDumpManager;
};

class CI_TrackedVarDumpManager {
public:
    // "Tracked variables for <class>" and one prettyDump line per member;
    // nothing for a class without members.
    static void dumpAllInClass(CI_String const& className, std::ostream& os);

private:
    friend class CI_DumpableTrackBase_;
    static void addToClass(CI_DumpableTrackBase_* v);
    static void removeFromClass(CI_DumpableTrackBase_* v);
};

#endif
