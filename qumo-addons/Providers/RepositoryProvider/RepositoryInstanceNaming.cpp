#include "RepositoryInstanceNaming.h"

#include <vector>

#include "CIMOMException.h"
#include "CWexaBaseObject.h"
#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "IPropertyDef.h"
#include "IQualifier.h"
#include "IWexaClass.h"
#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "WXNCIMStatus.h"
#include "WXNValSlist.h"

namespace qumo {
namespace repository {

namespace {

const char* const WHO = "QUMO_Repository";

[[noreturn]] void refuse(const WXNString& text)
{
    throw CIMOMException(WXNString(WHO), text, CIM_ERR_INVALID_PARAMETER);
}

// A Key qualifier without a value counts as true, as in MOF.
bool isKey(const IPropertyDef& definition)
{
    const IQualifier* key = definition.findQualifier(WXNString("Key"), true);
    return key != nullptr && (!key->hasValue() || key->getValue().getAsBool());
}

std::vector<WXNString> keyNamesOf(const IWexaClass& cls)
{
    std::vector<WXNString> names;
    IPropertyDefIteratorRef definitions = cls.getPropertyDefs(true);
    if (definitions.get() == nullptr)
        return names;
    while (definitions->hasNext()) {
        const IPropertyDef& definition = definitions->next();
        if (isKey(definition))
            names.push_back(definition.getName());
    }
    return names;
}

// The class's spelling of the name when it is one of the keys, else null.
const WXNString* keyNamed(const WXNString& name, const std::vector<WXNString>& keys)
{
    for (const WXNString& key : keys) {
        if (key.equalsIgnoreCase(name))
            return &key;
    }
    return nullptr;
}

}  // namespace

bool hasUsableName(const WXNSmrPtr<IWexaObject>& instance)
{
    return IWexaObject::getLocalNameSpace(instance).length() > 0;
}

WXNSmrPtr<IWexaObject> withInstanceName(const WXNSmrPtr<IWexaObject>& instance,
                                        IWexaRepository& classes, const WXNString& nameSpace,
                                        const WXNString& host)
{
    if (instance.IsNull() || hasUsableName(instance))
        return instance;
    const WXNString className = instance->getClassName();
    WXNSmrPtr<IWexaClass> cls = classes.getClass(nameSpace, className);
    if (cls.IsNull())
        refuse(WXNString("The instance's class ") + className +
               " is not defined in the namespace " + nameSpace + ".");
    const std::vector<WXNString> keys = keyNamesOf(*cls);
    if (keys.empty())
        refuse(WXNString("The class ") + className +
               " has no key property to name the instance by.");
    for (const WXNString& key : keys) {
        WXNSmrPtr<IWexaProperty> property = instance->getPropertyByName(key, true);
        if (property.IsNull() || property->getValue().IsNull())
            refuse(WXNString("The instance of ") + className +
                   " has no value for its key property " + key + ".");
    }

    // Properties without a value are left out, as the stored form has no
    // place for them.
    WXNSmrPtr<CWexaBaseObject::PropertyList> properties(new CWexaBaseObject::PropertyList());
    const size_t count = instance->getNumberOfProperties(true);
    for (size_t i = 0; i < count; ++i) {
        WXNSmrPtr<IWexaProperty> property = instance->getPropertyAt(i, true);
        if (property.IsNull() || property->getValue().IsNull())
            continue;
        // Keys take the class's spelling, so the name matches the
        // references that name the instance.
        const WXNString* key = keyNamed(property->getName(), keys);
        properties->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(
            key != nullptr ? *key : property->getName(), property->getValue(), key != nullptr)));
    }
    WXNSmrPtr<IWexaNameSpacePath> path(new CWexaNameSpacePath(host, nameSpace));
    return WXNSmrPtr<IWexaObject>(new CWexaBaseObject(path, className, WXNString(), properties));
}

WXNSmrPtr<IWexaInstanceName> storedNameOf(const WXNSmrPtr<IWexaInstanceName>& name,
                                          const WXNString& nameSpace, const WXNString& host)
{
    if (name.IsNull())
        return name;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > keys(
        new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
    const size_t count = name->getNumberOfKeyProperties();
    for (size_t i = 0; i < count; ++i)
        keys->append(name->getKeyPropertyAt(i));
    WXNSmrPtr<IWexaNameSpacePath> path = name->getNameSpacePath();
    if (path.IsNull() || path->getLocalNameSpacePath().length() == 0)
        path = new CWexaNameSpacePath(host, nameSpace);
    return WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(name->getClassname(), keys, path));
}

}  // namespace repository
}  // namespace qumo
