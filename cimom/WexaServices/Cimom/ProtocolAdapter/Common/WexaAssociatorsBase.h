// WexaAssociatorsBase: the source object and the filters of Associators and
// AssociatorNames, stored as the adapter gives them (no trimming, no case
// change); an empty filter is one the request did not give. Not copyable;
// no locking: set on the request thread before the operation runs, only
// read afterwards.
#ifndef WEXA_ASSOCIATORS_BASE_H
#define WEXA_ASSOCIATORS_BASE_H

#include "IWexaAssociators.h"
#include "IWexaInstanceName.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class WexaAssociatorsBase : public virtual IWexaAssociators {
public:
    WexaAssociatorsBase();

    WXNSmrPtr<IWexaInstanceName> getSourceInstance() const override;
    WXNString getResultClass() const override;
    WXNString getAssociationClass() const override;
    WXNString getRole() const override;
    WXNString getResultRole() const override;
    ~WexaAssociatorsBase() override;

    virtual void setSourceInstance(WXNSmrPtr<IWexaInstanceName> source);
    virtual void setResultClass(const WXNString& value);
    virtual void setAssociationClass(const WXNString& value);
    virtual void setRole(const WXNString& value);
    virtual void setResultRole(const WXNString& value);

protected:
    WXNSmrPtr<IWexaInstanceName> sourceInstance;
    WXNString resultClass;
    WXNString associationClass;
    WXNString role;
    WXNString resultRole;

private:
    WexaAssociatorsBase(const WexaAssociatorsBase&) = delete;
    WexaAssociatorsBase& operator=(const WexaAssociatorsBase&) = delete;
};

#endif
