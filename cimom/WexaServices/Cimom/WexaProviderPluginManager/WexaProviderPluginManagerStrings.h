// WexaProviderPluginManagerStrings: the element, attribute and settings
// names of the provider registration format and of the manager's settings.
// Built when the library is loaded, constant afterwards; read from any thread.
#ifndef WEXA_PROVIDER_PLUGIN_MANAGER_STRINGS_H
#define WEXA_PROVIDER_PLUGIN_MANAGER_STRINGS_H

#include "WXNString.h"

class WexaProviderPluginManagerStrings {
public:
    static const WXNString provider;
    static const WXNString providerName;
    static const WXNString providerClassList;
    static const WXNString providerURLList;
    static const WXNString providerQualifierDefList;
    static const WXNString providerQualifierDef;
    static const WXNString qualifierDefNameAttribute;
    static const WXNString qualifierDefTypeAttribute;
    static const WXNString qualifierDefIsArrayAttribute;
    static const WXNString qualifierDefScope;
    static const WXNString qualifierDefScopeValue;
    static const WXNString qualifierDefFlavor;
    static const WXNString qualifierDefFlavorValue;
    static const WXNString qualifierDefDefaultValue;
    static const WXNString qualifierDefDefaultValues;
    static const WXNString providerClass;
    static const WXNString providerProperty;
    static const WXNString propertyNameAttribute;
    static const WXNString propertyTypeAttribute;
    static const WXNString providerMethod;
    static const WXNString providerQualifier;
    static const WXNString qualifierNameAttribute;
    static const WXNString qualifierValue;
    static const WXNString methodNameAttribute;
    static const WXNString methodReturnTypeAttribute;
    static const WXNString providerParameter;
    static const WXNString parameterNameAttribute;
    static const WXNString parameterTypeAttribute;
    static const WXNString providerURL;
    static const WXNString providerVendor;
    static const WXNString providerVersion;
    static const WXNString providerProtocolInterface;
    static const WXNString providerApiMapping;
    static const WXNString providerNameSpace;
    static const WXNString providerNameAttribute;
    static const WXNString providerValueAttribute;
    static const WXNString providerBaseClassAttribute;
    static const WXNString providerNameSpaceName;
    static const WXNString providerType;
    static const WXNString providerLocation;
    static const WXNString providerDependencies;
    static const WXNString dependenciesProvider;
    static const WXNString providerWin32dll;
    static const WXNString providerUnixDSO;
    static const WXNString prgSettingsFile;
    static const WXNString prgFileSuffix;
    static const WXNString providerRegistration;
    static const WXNString prgValueAttribute;
    static const WXNString prgPath;
    static const WXNString prgDir;
    static const WXNString dllPath;
    static const WXNString dllDir;
    static const WXNString pluginDir;
    static const WXNString dllValueAttribute;

private:
    WexaProviderPluginManagerStrings();
};

#endif
