#include "ProvListQualifierDef.h"

#include "CIMOMException.h"
#include "CWexaType.h"
#include "WXNCIMStatus.h"

namespace qumo {

std::map<WXNString, ProvListQualifierDef> ProvListQualifierDef::defs;

ProvListQualifierDef::ProvListQualifierDef(const WXNString& name,
                                           const WXNSmrPtr<IWexaType>& type, uint32_t scope,
                                           uint32_t flavor,
                                           const WXNSmrPtr<IWexaValue>& defaultVal)
    : name(name), type(type), scope(scope), flavor(flavor), defaultVal(defaultVal)
{
}

void ProvListQualifierDef::insertDef(const WXNString& name, const WXNString& typeName,
                                     bool isArray, uint32_t scope, uint32_t flavor,
                                     const WXNSmrPtr<IWexaValue>& defaultValue)
{
    WXNString key = WXNString::toLowerCase(name);
    if (defs.find(key) != defs.end())
        return;
    WXNSmrPtr<IWexaType> type(new CWexaType(typeName, true, false, isArray, false, false));
    defs.emplace(key, ProvListQualifierDef(name, type, scope, flavor, defaultValue));
}

const ProvListQualifierDef* ProvListQualifierDef::findQualifierDef(const WXNString& name)
{
    std::map<WXNString, ProvListQualifierDef>::const_iterator it =
        defs.find(WXNString::toLowerCase(name));
    return it == defs.end() ? nullptr : &it->second;
}

const ProvListQualifierDef& ProvListQualifierDef::getQualifierDef(const WXNString& name)
{
    const ProvListQualifierDef* def = findQualifierDef(name);
    if (def == nullptr)
        throw CIMOMException("ProvListQualifierDef::findQualifierDef()",
                             "Qualifier Def " + name + " is not recognized. ", CIM_ERR_FAILED);
    return *def;
}

ProvListQualifierDef::DefList ProvListQualifierDef::getQualifierDefList()
{
    DefList list(new WXNValSlist<const ProvListQualifierDef*>());
    for (const auto& entry : defs)
        list->append(&entry.second);
    return list;
}

}  // namespace qumo
