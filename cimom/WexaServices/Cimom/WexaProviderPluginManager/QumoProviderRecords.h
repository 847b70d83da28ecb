// QumoProductInfo and QumoProfileInfo: plain records of the products and
// registered profiles a provider record can carry. Value types; copy freely,
// no locking.
#ifndef QUMO_PROVIDER_RECORDS_H
#define QUMO_PROVIDER_RECORDS_H

#include "IWexaInstanceName.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class QumoProductInfo {
public:
    QumoProductInfo();
    QumoProductInfo(const WXNString& caption, const WXNString& description,
                    const WXNString& elementName, const WXNString& name,
                    const WXNString& identifyingNumber, const WXNString& vendor,
                    const WXNString& version);
    virtual ~QumoProductInfo();

    WXNString _caption;
    WXNString _description;
    WXNString _elementName;
    WXNString _name;
    WXNString _identifyingNumber;
    WXNString _vendor;
    WXNString _version;
};

class QumoProfileInfo {
public:
    QumoProfileInfo();
    QumoProfileInfo(const WXNString& caption, const WXNString& description,
                    const WXNString& elementName, const WXNString& instanceID,
                    const WXNString& otherRegisteredOrganization, const WXNString& registeredName,
                    WXNuint32 registeredOrganization, const WXNString& registeredVersion,
                    WXNuint32 advertiseTypes, const WXNString& advertiseTypesDescriptions);
    virtual ~QumoProfileInfo();

    void setInstanceName(const WXNSmrPtr<IWexaInstanceName>& instanceName);
    WXNSmrPtr<IWexaInstanceName> getInstanceName() const;

    WXNString _caption;
    WXNString _description;
    WXNString _elementName;
    WXNString _instanceID;
    WXNuint32 _registeredOrganization;
    WXNString _otherRegisteredOrganization;
    WXNString _registeredName;
    WXNString _registeredVersion;
    WXNuint32 _advertiseTypes;
    WXNString _advertiseTypesDescriptions;
    WXNSmrPtr<IWexaInstanceName> _instanceName;
};

#endif
