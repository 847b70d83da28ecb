#include "QumoProviderRecords.h"

QumoProductInfo::QumoProductInfo() {}

QumoProductInfo::QumoProductInfo(const WXNString& caption, const WXNString& description,
                                 const WXNString& elementName, const WXNString& name,
                                 const WXNString& identifyingNumber, const WXNString& vendor,
                                 const WXNString& version)
    : _caption(caption), _description(description), _elementName(elementName), _name(name),
      _identifyingNumber(identifyingNumber), _vendor(vendor), _version(version)
{
}

QumoProductInfo::~QumoProductInfo() {}

QumoProfileInfo::QumoProfileInfo()
    : _registeredOrganization(0), _advertiseTypes(0), _instanceName(nullptr)
{
}

QumoProfileInfo::QumoProfileInfo(const WXNString& caption, const WXNString& description,
                                 const WXNString& elementName, const WXNString& instanceID,
                                 const WXNString& otherRegisteredOrganization,
                                 const WXNString& registeredName,
                                 WXNuint32 registeredOrganization,
                                 const WXNString& registeredVersion, WXNuint32 advertiseTypes,
                                 const WXNString& advertiseTypesDescriptions)
    : _caption(caption), _description(description), _elementName(elementName),
      _instanceID(instanceID), _registeredOrganization(registeredOrganization),
      _otherRegisteredOrganization(otherRegisteredOrganization), _registeredName(registeredName),
      _registeredVersion(registeredVersion), _advertiseTypes(advertiseTypes),
      _advertiseTypesDescriptions(advertiseTypesDescriptions), _instanceName(nullptr)
{
}

QumoProfileInfo::~QumoProfileInfo() {}

void QumoProfileInfo::setInstanceName(const WXNSmrPtr<IWexaInstanceName>& instanceName)
{
    _instanceName = instanceName;
}

WXNSmrPtr<IWexaInstanceName> QumoProfileInfo::getInstanceName() const
{
    return _instanceName;
}
