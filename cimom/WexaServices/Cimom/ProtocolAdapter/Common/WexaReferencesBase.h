// WexaReferencesBase: the source object and the filters of References and
// ReferenceNames, stored as the adapter gives them; an empty filter is one
// the request did not give. Not copyable; no locking: set on the request
// thread before the operation runs, only read afterwards.
#ifndef WEXA_REFERENCES_BASE_H
#define WEXA_REFERENCES_BASE_H

#include "IWexaInstanceName.h"
#include "IWexaReferences.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class WexaReferencesBase : public virtual IWexaReferences {
public:
    WexaReferencesBase();

    WXNSmrPtr<IWexaInstanceName> getSourceInstance() const override;
    WXNString getResultClass() const override;
    WXNString getRole() const override;
    ~WexaReferencesBase() override;

    virtual void setSourceInstance(WXNSmrPtr<IWexaInstanceName> source);
    virtual void setResultClass(const WXNString& value);
    virtual void setRole(const WXNString& value);

protected:
    WXNSmrPtr<IWexaInstanceName> sourceInstance;
    WXNString resultClass;
    WXNString role;

private:
    WexaReferencesBase(const WexaReferencesBase&) = delete;
    WexaReferencesBase& operator=(const WexaReferencesBase&) = delete;
};

#endif
