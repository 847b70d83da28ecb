// CIMOMSetupStorage: the storage-system classes the setup pages call, and
// the call forms they use. The classes are served by storage-system
// providers outside this server, always through a CIMApi client of the
// local server in the storage namespace, with the client's default
// time-out and no transaction. Free functions only; each call makes no
// state of its own, so any thread may use them.
#ifndef CIMOM_SETUP_STORAGE_H
#define CIMOM_SETUP_STORAGE_H

#include "CIMApi.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class IWexaObject;
class IWexaValue;

namespace qumo {
namespace setupstorage {

// "root/vantor/qumo"
extern const char* const NameSpace;

// Class names.
extern const char* const LocalSystemInfoClass;  // "WexaDir_LocalSystemInfo"
extern const char* const DomainInfoClass;       // "WexaDir_DomainInfo"
extern const char* const WriteServiceClass;     // "WexaDir_WriteService"
extern const char* const DirectoryEntryClass;   // "WexaDir_DirectoryEntry"
extern const char* const TrustedClientClass;    // "WexaSec_TrustedClient"
extern const char* const IPFilterClass;         // "WexaSec_IPFilter"

// WexaDir_WriteService's method and its in-parameters, in call order.
extern const char* const ModifyLocalDirectoryMethod;  // "modifyLocalDirectory"
extern const char* const EntriesToAddParam;           // "entriesToAdd"
extern const char* const AddOnlyIfSystemExistsParam;  // "addOnlyIfSystemExists"
extern const char* const DomainIDParam;               // "domainID"

// The settings category the storage provider reads at its start.
extern const char* const StorageProviderSettingsCategory;  // "FarlightProviderV2"

// Every instance of the class in the storage namespace: no property list,
// CIMApi::DefaultTimeout, the client's own address, port and digest, no
// transaction information. CIM and network errors reach the caller.
CIMApi::ObjectList enumerateStorageInstances(CIMApi& client, const WXNString& className);

// The first instance of a list, or null when the list is null or empty.
WXNSmrPtr<IWexaObject> firstInstance(const CIMApi::ObjectList& list);

// A property's text and boolean forms. A property the instance lacks, or
// one without a value, throws (the callers each decide what that means).
WXNString propertyText(const WXNSmrPtr<IWexaObject>& instance, const WXNString& name);
bool propertyBool(const WXNSmrPtr<IWexaObject>& instance, const WXNString& name);

// The network administration and storage subsystem objects of a storage
// processor. No class of this server names them, so the pages reach them
// through this interface; a server without them has no implementation.
class StorageProcessorAccess {
public:
    virtual ~StorageProcessorAccess();
    // "SetNetAdminAllParameters" with "IP", "NetworkName", "subnet",
    // "Gateway"; the embedded instance of the return value ("success",
    // "why"), null when there is none.
    virtual WXNSmrPtr<IWexaObject> setNetAdminAllParameters(const WXNString& ip,
                                                            const WXNString& networkName,
                                                            const WXNString& subnet,
                                                            const WXNString& gateway) = 0;
    // "NetAdminIP", "NetAdminSubnetMask", "NetAdminGateway",
    // "NetAdminNetworkName" of the network administration object.
    virtual WXNString netAdminProperty(const WXNString& name) = 0;
    // "IsNonHA" of the storage subsystem object: a single storage processor.
    virtual bool isNonHA() = 0;
};

}  // namespace setupstorage
}  // namespace qumo

#endif
