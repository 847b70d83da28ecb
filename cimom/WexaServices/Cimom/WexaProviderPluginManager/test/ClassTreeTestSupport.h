// Helpers of the class-tree tests: reader records as the registration
// reader makes them, provider records, and a namespace's trees built the
// way registrations build them.
#ifndef CLASS_TREE_TEST_SUPPORT_H
#define CLASS_TREE_TEST_SUPPORT_H

#include <initializer_list>
#include <string>
#include <vector>

#include "CWexaType.h"
#include "ProvListQualifierDef.h"
#include "WexaProviderInfo.h"
#include "WexaProviderNameSpaceList.h"
#include "WexaProviderPluginManagerSaxRecords.h"

namespace classtree {

inline std::string str(const WXNString& s)
{
    return s.data() == nullptr ? std::string() : std::string(s.data(), s.length());
}

// A qualifier record with its value texts.
inline WXNSmrPtr<WexaProviderPluginManagerSaxProviderQualifier> qualifier(
    const char* name, std::initializer_list<const char*> values = {})
{
    WXNSmrPtr<WexaProviderPluginManagerSaxProviderQualifier> record(
        new WexaProviderPluginManagerSaxProviderQualifier(name));
    for (const char* value : values)
        record->_values.append(new WexaProviderPluginManagerSaxProviderQualifierValue(value));
    return record;
}

inline WexaProviderPluginManagerSaxQualifierList qualifiers(
    std::initializer_list<WXNSmrPtr<WexaProviderPluginManagerSaxProviderQualifier> > records)
{
    WexaProviderPluginManagerSaxQualifierList list;
    for (const auto& record : records)
        list.append(record);
    return list;
}

inline WXNSmrPtr<WexaProviderInfo> provider(const char* name, const char* nameSpace)
{
    WXNSmrPtr<WexaProviderInfo> info(new WexaProviderInfo());
    info->setName(name);
    info->setNameSpace(nameSpace);
    return info;
}

// Registration type texts are taken as plain atomic type names here.
inline WXNSmrPtr<IWexaType> plainType(const WXNString& name)
{
    return WXNSmrPtr<IWexaType>(new CWexaType(name, true, false, false, false, false));
}

// A class record with string properties.
inline WXNSmrPtr<WexaProviderPluginManagerSaxProviderClass> classRecord(
    const char* name, const char* base = "", std::initializer_list<const char*> properties = {})
{
    WXNSmrPtr<WexaProviderPluginManagerSaxProviderClass> record(
        new WexaProviderPluginManagerSaxProviderClass(name, base));
    for (const char* property : properties)
        record->_properties.append(new WexaProviderPluginManagerSaxProviderProperty(property, "string"));
    return record;
}

// Enters the class into its namespace's list as the registration reader
// does, creating the list on first use.
inline void registerClass(WexaProviderNameSpaceList& trees,
                          const WexaProviderPluginManagerSaxProviderClass& record,
                          const WXNSmrPtr<WexaProviderInfo>& info)
{
    WXNSmrPtr<WexaProviderClassList> list = trees.findClassList(info->getNameSpace());
    bool created = list.IsNull();
    if (created)
        list = new WexaProviderClassList(info->getNameSpace());
    WexaProviderNameSpaceList::registerClass(*list, record, info, plainType);
    if (created)
        trees.addClassList(list);
}

inline std::vector<std::string> drain(qumo::Iterator<WXNString>& names)
{
    std::vector<std::string> all;
    while (names.hasNext())
        all.push_back(str(names.next()));
    return all;
}

}  // namespace classtree

#endif
