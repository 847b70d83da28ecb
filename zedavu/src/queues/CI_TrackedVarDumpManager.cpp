// The registry of dumpable tracked variables by class name.
#include "CI_TrackedVarDumpManager.h"

#include "CI_HashSet_U.h"
#include "CI_HashTable_U.h"
#include "CI_Mutex.h"

namespace {

typedef CI_HashSet_U<CI_DumpableTrackBase_*> members_t;

// Never destroyed: variables with static storage may unregister late.
CI_Mutex& mu()
{
    static CI_Mutex* m = new CI_Mutex();
    return *m;
}

CI_HashTable_U<CI_String, members_t*>& allClasses()
{
    static CI_HashTable_U<CI_String, members_t*>* t = new CI_HashTable_U<CI_String, members_t*>();
    return *t;
}

}  // namespace

CI_DumpableTrackBase_::CI_DumpableTrackBase_(CI_String const& name, CI_String const& className)
    : _dumpName(name), _dumpClass(className)
{
    CI_TrackedVarDumpManager::addToClass(this);
}

CI_DumpableTrackBase_::~CI_DumpableTrackBase_()
{
    CI_TrackedVarDumpManager::removeFromClass(this);
}

void CI_TrackedVarDumpManager::addToClass(CI_DumpableTrackBase_* v)
{
    CI_Locked_ g(mu());
    members_t* set = nullptr;
    if (!allClasses().get(v->_dumpClass, set)) {
        set = new members_t();
        try {
            allClasses().add(v->_dumpClass, set);
        } catch (...) {
            delete set;
            throw;
        }
    }
    set->add(v);
}

void CI_TrackedVarDumpManager::removeFromClass(CI_DumpableTrackBase_* v)
{
    CI_Locked_ g(mu());
    members_t* set = nullptr;
    if (!allClasses().get(v->_dumpClass, set))
        return;
    set->remove(v);
    if (set->isEmpty()) {
        allClasses().remove(v->_dumpClass);
        delete set;
    }
}

void CI_TrackedVarDumpManager::dumpAllInClass(CI_String const& className, std::ostream& os)
{
    CI_Locked_ g(mu());
    members_t* set = nullptr;
    if (!allClasses().get(className, set) || set->isEmpty())
        return;
    os << "Tracked variables for " << className << std::endl;
    CI_SetIterator_U<CI_DumpableTrackBase_*> it(*set);
    while (it.next()) {
        it.element()->prettyDump(os);
        os << std::endl;
    }
}
