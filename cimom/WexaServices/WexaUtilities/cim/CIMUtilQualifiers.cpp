// Class metadata questions of the CIM-XML layer: is a property an embedded
// instance or an instance path in disguise.
#include "CIMUtil.h"

#include "CIMOMException.h"
#include "IPropertyDef.h"
#include "IQualifier.h"
#include "IWexaClass.h"
#include "IWexaRepository.h"
#include "WXNLog.h"
#include "WexaProviderPluginManager.h"

namespace {

// The definition lives inside its class: holder keeps that class alive while
// the caller reads the definition.
const qumo::IPropertyDef* findPropertyDef(const WXNString& classNamespace,
                                          const WXNString& className,
                                          const WXNString& propertyName,
                                          WXNSmrPtr<IWexaClass>& holder)
{
    if (classNamespace.isNull() || className.isNull()) {
        return NULL;
    }
    try {
        WexaProviderPluginManager* manager = WexaProviderPluginManager::getWexaProviderPluginManager();
        if (manager == NULL) {
            return NULL;
        }
        WXNSmrPtr<IWexaRepository> repository = manager->getRepository();
        if (repository.IsNull()) {
            return NULL;
        }
        holder = repository->getClass(classNamespace, className);
        if (holder.IsNull()) {
            return NULL;
        }
        return holder->findPropertyDef(propertyName, true);
    } catch (const CIMOMException& e) {
        CIMUtil::Log("CIMXMLUtil::_getPropertyDef", e.getMessage(), WexaTraceLog::WEXA_ERROR,
            WXNLog::CIMOMLOG);
    } catch (...) {
        CIMUtil::Log("CIMXMLUtil::_getPropertyDef", "Unknown exception", WexaTraceLog::WEXA_ERROR,
                     WXNLog::CIMOMLOG);
    }
    return NULL;
}

// True when the property's definition carries one of the qualifiers (up to
// two; `second` may be null). A failing lookup answers false.
bool hasQualifier(const WXNString& classNamespace, const WXNString& className,
                  const WXNString& propertyName, const char* first, const char* second)
{
    WXNSmrPtr<IWexaClass> holder;
    const qumo::IPropertyDef* def = findPropertyDef(classNamespace, className, propertyName, holder);
    if (def == NULL) {
        return false;
    }
    try {
        return def->findQualifier(first, false) != NULL ||
               (second != NULL && def->findQualifier(second, false) != NULL);
    } catch (...) {
        return false;
    }
}

}  // namespace

const qumo::IPropertyDef* CIMUtil::_getPropertyDef(const WXNString& classNamespace,
                                                   const WXNString& className,
                                                   const WXNString& propertyName)
{
    WXNSmrPtr<IWexaClass> holder;
    return findPropertyDef(classNamespace, className, propertyName, holder);
}

bool CIMUtil::isEmbeddedQualified(const WXNString& classNamespace, const WXNString& className,
                                  const WXNString& propertyName)
{
    return hasQualifier(classNamespace, className, propertyName, "EmbeddedInstance", "EmbeddedObject");
}

bool CIMUtil::isReferenceQualified(const WXNString& classNamespace, const WXNString& className,
                                   const WXNString& propertyName)
{
    return hasQualifier(classNamespace, className, propertyName, "Reference", NULL);
}
