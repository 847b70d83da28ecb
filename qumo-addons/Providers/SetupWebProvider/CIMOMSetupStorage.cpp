#include "CIMOMSetupStorage.h"

#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "WexaBaseException.h"

namespace qumo {
namespace setupstorage {

const char* const NameSpace = "root/vantor/qumo";
const char* const LocalSystemInfoClass = "WexaDir_LocalSystemInfo";
const char* const DomainInfoClass = "WexaDir_DomainInfo";
const char* const WriteServiceClass = "WexaDir_WriteService";
const char* const DirectoryEntryClass = "WexaDir_DirectoryEntry";
const char* const TrustedClientClass = "WexaSec_TrustedClient";
const char* const IPFilterClass = "WexaSec_IPFilter";
const char* const ModifyLocalDirectoryMethod = "modifyLocalDirectory";
const char* const EntriesToAddParam = "entriesToAdd";
const char* const AddOnlyIfSystemExistsParam = "addOnlyIfSystemExists";
const char* const DomainIDParam = "domainID";
const char* const StorageProviderSettingsCategory = "FarlightProviderV2";

CIMApi::ObjectList enumerateStorageInstances(CIMApi& client, const WXNString& className)
{
    return client.enumerateInstances(NameSpace, className, CIMApi::StringList(),
                                     CIMApi::DefaultTimeout, nullptr, nullptr, nullptr,
                                     WXNSmrPtr<WexaTransactionInfo>());
}

WXNSmrPtr<IWexaObject> firstInstance(const CIMApi::ObjectList& list)
{
    if (list.IsNull() || list->isEmpty())
        return WXNSmrPtr<IWexaObject>();
    return list->at(0);
}

namespace {

WXNSmrPtr<IWexaValue> valueOf(const WXNSmrPtr<IWexaObject>& instance, const WXNString& name)
{
    if (instance.IsNull())
        throw WexaBaseException("CIMOMSetup", "qumo::setupstorage::valueOf", "", "No instance", 0);
    WXNSmrPtr<IWexaProperty> property = instance->getPropertyByName(name, true);
    if (property.IsNull())
        throw WexaBaseException("CIMOMSetup", "qumo::setupstorage::valueOf", "",
                                instance->getClassName() + " has no property " + name, 0);
    WXNSmrPtr<IWexaValue> value = property->getValue();
    if (value.IsNull() || !value->isAssigned())
        throw WexaBaseException("CIMOMSetup", "qumo::setupstorage::valueOf", "",
                                instance->getClassName() + "." + name + " has no value", 0);
    return value;
}

}  // namespace

WXNString propertyText(const WXNSmrPtr<IWexaObject>& instance, const WXNString& name)
{
    return valueOf(instance, name)->getAsString();
}

bool propertyBool(const WXNSmrPtr<IWexaObject>& instance, const WXNString& name)
{
    return valueOf(instance, name)->getAsBool();
}

StorageProcessorAccess::~StorageProcessorAccess() = default;

}  // namespace setupstorage
}  // namespace qumo
