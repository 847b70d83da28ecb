// InstanceNameBase: holds an instance path parameter, null until set. Not
// copyable; no locking: set on the request thread before the operation runs,
// only read afterwards.
#ifndef INSTANCE_NAME_BASE_H
#define INSTANCE_NAME_BASE_H

#include "IInstanceName.h"
#include "IWexaInstanceName.h"
#include "WXNSmrPtr.h"

class InstanceNameBase : public virtual IInstanceName {
public:
    InstanceNameBase();
    ~InstanceNameBase() override;

    WXNSmrPtr<IWexaInstanceName> getInstanceName() const override;
    void setInstanceName(WXNSmrPtr<IWexaInstanceName> value) override;

protected:
    WXNSmrPtr<IWexaInstanceName> instanceName;

private:
    InstanceNameBase(const InstanceNameBase&) = delete;
    InstanceNameBase& operator=(const InstanceNameBase&) = delete;
};

#endif
