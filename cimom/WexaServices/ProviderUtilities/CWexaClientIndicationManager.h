// CWexaClientIndicationManager: the name under which the provider
// utilities know the client indication manager; the manager itself is
// CClientIndicationManager (the provider manager's client indications).
#ifndef CWEXA_CLIENT_INDICATION_MANAGER_H
#define CWEXA_CLIENT_INDICATION_MANAGER_H

#include "CClientIndicationManager.h"

typedef CClientIndicationManager CWexaClientIndicationManager;

#endif
