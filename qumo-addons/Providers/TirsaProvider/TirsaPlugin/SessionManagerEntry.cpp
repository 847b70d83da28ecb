// The native session manager's entry, which the object layer's session
// registry looks up in this plug-in when a bridge provider in native mode
// opens its session. The registry owns the manager through its count.
#include "native/Session.h"

extern "C" __attribute__((visibility("default")))
com::vantor::pelk::tirsa::api::base::SessionManager* com_vantor_pelk_tirsa_native_SessionManager()
{
    return new com::vantor::pelk::tirsa::native::SessionManager;
}
