#include "CWexaRepository.h"

#include "CIMOMException.h"
#include "CWexaBaseObject.h"
#include "CWexaProperty.h"
#include "CWexaValue.h"
#include "WXNCIMStatus.h"
#include "WexaProviderPluginManager.h"

namespace {

const WXNString qumoNamespace("root/vantor/qumo");
const char* const PROVIDER_CLASS = "Wexa_Provider";
const char* const CIMOM_REPOSITORY = "CIMOM Repository";
const char* const WEXA_REPOSITORY = "WexaRepository";

typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > PropertyList;

void addProperty(PropertyList& properties, const char* name, const WXNString& value, bool isKey)
{
    properties.append(WXNSmrPtr<IWexaProperty>(
        new CWexaProperty(name, WXNSmrPtr<IWexaValue>(new CWexaValue(value)), isKey)));
}

WXNSmrPtr<IWexaObject> providerInstance(const WexaProviderInfo& provider)
{
    WXNSmrPtr<PropertyList> properties(new PropertyList());
    addProperty(*properties, "Name", provider.getName(), true);
    addProperty(*properties, "Version", provider.getVersion(), false);
    addProperty(*properties, "Vendor", provider.getVendor(), false);
    addProperty(*properties, "ProtocolInterface", provider.getProtocolInterface(), false);
    addProperty(*properties, "ApiMapping", provider.getApiMapping(), false);
    addProperty(*properties, "Location", provider.getLocation(), false);
    addProperty(*properties, "PackagePath", provider.getPackagePath(), false);
    return WXNSmrPtr<IWexaObject>(
        new CWexaBaseObject(qumoNamespace, PROVIDER_CLASS, provider.getName(), properties));
}

}  // namespace

CWexaRepository::CWexaRepository(WexaProviderPluginManager* wexaProviderPluginManager)
    : _wexaProviderPluginManager(wexaProviderPluginManager)
{
}

CWexaRepository::~CWexaRepository() {}

WXNSmrPtr<IWexaTransaction> CWexaRepository::startTransaction()
{
    return WXNSmrPtr<IWexaTransaction>();
}

void CWexaRepository::endTransaction(WXNSmrPtr<IWexaTransaction>) {}

WXNSmrPtr<IWexaClass> CWexaRepository::getClass(WXNString nameSpace, WXNString className)
{
    WXNSmrPtr<WexaProviderClassList> classList = _wexaProviderPluginManager->findClassList(nameSpace);
    if (classList.IsNull())
        throw CIMOMException(CIMOM_REPOSITORY, nameSpace + " is not a recognized namespace ",
                             CIM_ERR_INVALID_NAMESPACE);
    WXNSmrPtr<WexaProviderList> node = classList->findProviderList(className);
    if (node.IsNull())
        throw CIMOMException(CIMOM_REPOSITORY,
                             "The Class " + className + " is not recognized in the namespace " + nameSpace,
                             CIM_ERR_NOT_FOUND);
    return node->getClassDef();
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > CWexaRepository::enumerateInstances(
    WXNString nameSpace, WXNString className)
{
    if (!nameSpace.equalsIgnoreCase(qumoNamespace))
        throw CIMOMException(WEXA_REPOSITORY, "The NameSpace " + nameSpace + " is not recognized",
                             CIM_ERR_INVALID_NAMESPACE);
    if (!className.equalsIgnoreCase(PROVIDER_CLASS))
        throw CIMOMException(WEXA_REPOSITORY,
                             "The Class " + className + " is not recognized in the namespace " + nameSpace,
                             CIM_ERR_INVALID_CLASS);
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > instances(
        new WXNValSlist<WXNSmrPtr<IWexaObject> >());
    WexaProviderPluginManager::ProviderList providers = _wexaProviderPluginManager->getAllProviders();
    WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > it(*providers);
    while (it())
        instances->append(providerInstance(*it.key()));
    return instances;
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > CWexaRepository::enumerateClasses(
    WXNString nameSpace)
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > classes(
        new WXNValSlist<WXNSmrPtr<IWexaClass> >());
    WXNSmrPtr<WexaProviderClassList> classList = _wexaProviderPluginManager->findClassList(nameSpace);
    if (classList.IsNull())
        throw CIMOMException(CIMOM_REPOSITORY, nameSpace + " is not a recognized namespace ",
                             CIM_ERR_INVALID_NAMESPACE);
    WXNValMapIterator<WXNString, WXNSmrPtr<WexaProviderList> > it(classList->getClassList());
    while (it())
        classes->append(it.value()->getClassDef());
    return classes;
}

bool CWexaRepository::isChildOf(const WXNString& nameSpace, const WXNString& childClass,
                                const WXNString& parentClass)
{
    return _wexaProviderPluginManager->isChildOf(nameSpace, childClass, parentClass);
}

WXNSmrPtr<IWexaObject> CWexaRepository::getInstance(WXNString, WXNSmrPtr<IWexaInstanceName>)
{
    return WXNSmrPtr<IWexaObject>();
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > CWexaRepository::references(
    WXNString, WXNSmrPtr<IWexaInstanceName>, WXNString, WXNString)
{
    return WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > >();
}

// The far ends would come from this repository's own references and
// getInstance, which answer nothing: always an empty list.
WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > CWexaRepository::associators(
    WXNString, WXNSmrPtr<IWexaInstanceName>, WXNString, WXNString, WXNString, WXNString)
{
    return WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > >(new WXNValSlist<WXNSmrPtr<IWexaObject> >());
}

WXNSmrPtr<IWexaInstanceName> CWexaRepository::createInstance(WXNString, WXNSmrPtr<IWexaObject>)
{
    return WXNSmrPtr<IWexaInstanceName>();
}

WXNSmrPtr<IWexaValue> CWexaRepository::executeMethod(WXNString, WXNSmrPtr<IWexaInstanceName>,
                                                     WXNString, WXNParameterList, WXNParameterList)
{
    return WXNSmrPtr<IWexaValue>();
}
