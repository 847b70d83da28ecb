// IIndicationManager: the legacy indication manager, which hands legacy
// indications to their subscribers. One per server (absent unless enabled),
// shared through WXNSmrPtr; notify may be called from any provider thread.
#ifndef IINDICATION_MANAGER_H
#define IINDICATION_MANAGER_H

#include "IWexaIndication.h"
#include "WXNSmrPtr.h"

class IIndicationManager {
public:
    virtual ~IIndicationManager() {}
    virtual void notify(WXNSmrPtr<IWexaIndication> indication) = 0;
    // Switch the processing of indications; a manager that does not
    // switch them keeps them on.
    virtual void enableIndications() {}
    virtual void disableIndications() {}
    virtual bool getIndicationsEnabled() const { return true; }

protected:
    IIndicationManager() {}

private:
    IIndicationManager(const IIndicationManager&);
    IIndicationManager& operator=(const IIndicationManager&);
};

#endif
