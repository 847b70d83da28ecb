// Class metadata for the CIM-XML reader tests, built as the provider
// manager builds it from a registration.
#ifndef REGISTERED_CLASS_TEST_UTIL_H
#define REGISTERED_CLASS_TEST_UTIL_H

#include <initializer_list>

#include "CWexaType.h"
#include "ProvListPropertyDef.h"
#include "ProvListQualifierDef.h"
#include "WexaProviderList.h"

// A registered class node in nameSpace with string properties; those
// listed in qualified carry the qualifier "Reference". Its class view lives
// as long as the node, which the caller keeps.
inline WXNSmrPtr<WexaProviderList> registeredClass(const WXNString& nameSpace,
                                                   const WXNString& className,
                                                   std::initializer_list<const char*> properties,
                                                   std::initializer_list<const char*> qualified)
{
    qumo::ProvListQualifierDef::insertDef("Reference", "boolean", false, 0x8, 0,
                                          WXNSmrPtr<IWexaValue>());
    WexaProviderList::PropertyDefList defs(new WXNValSlist<WXNSmrPtr<qumo::IPropertyDef> >());
    for (const char* name : properties) {
        WexaProviderPluginManagerSaxQualifierList qualifiers;
        for (const char* q : qualified)
            if (WXNString(q) == name)
                qualifiers.append(new WexaProviderPluginManagerSaxProviderQualifier("Reference"));
        defs->append(new qumo::ProvListPropertyDef(name, CWexaType::string, qualifiers));
    }
    WXNSmrPtr<WexaProviderList> node(new WexaProviderList(
        className, nameSpace, defs, WexaProviderList::MethodDefList(),
        WexaProviderPluginManagerSaxQualifierList()));
    node->setBaseClass(WXNSmrPtr<WexaProviderList>());
    return node;
}

#endif
