// What must not build: each misuse of the array's changes, chosen by
// MISUSE. Built with none it builds (xmlsim_ChangeUse), so that each
// misuse's failure to build is its own and not the file's.
#include "CallStores.h"
#include "Change.h"
#include "Session.h"

namespace xr = com::vantor::pelk::tirsa::xmlreader;

void changeUse(xr::Session& session, const com::vantor::pelk::tirsa::api::InstanceRef& instance)
{
    xr::CallStores change(session);
#if MISUSE == 1
    // A write of a kept map with no change to note it in.
    session.AddInstanceRefToInstIDMap("id", instance);
#elif MISUSE == 2
    // A change made by other code than its opener's.
    xr::Change* made = new xr::Change();
    session.AddInstanceRefToInstIDMap(*made, "id", instance);
#else
    session.AddInstanceRefToInstIDMap(change, "id", instance);
#endif
    change.commit();
}
