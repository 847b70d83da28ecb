#include "KeyBindingCheck.h"

#include <vector>

#include "IPropertyDef.h"
#include "IQualifier.h"
#include "IWexaNameSpacePath.h"
#include "IWexaProperty.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "KeyBindingFault.h"

namespace {

// References inside references deeper than this are left to the provider;
// a request's own parser bounds them long before.
const int kMaxDepth = 64;

// A Key qualifier without a value counts as true, as in MOF.
bool isKey(const qumo::IPropertyDef& def)
{
    const qumo::IQualifier* key = def.findQualifier(WXNString("Key"), true);
    return key != nullptr && (!key->hasValue() || key->getValue().getAsBool());
}

// The property of the class named so, in any letter case; null for none.
const qumo::IPropertyDef* declared(const IWexaClass& cls, const WXNString& name)
{
    IPropertyDefIteratorRef defs = cls.getPropertyDefs(true);
    while (defs.get() != nullptr && defs->hasNext()) {
        const qumo::IPropertyDef& def = defs->next();
        if (def.getName().equalsIgnoreCase(name))
            return &def;
    }
    return nullptr;
}

// Whether the class names its keys; one that names none (described without
// its qualifiers) leaves the keys to its provider.
bool declaresKeys(const IWexaClass& cls)
{
    IPropertyDefIteratorRef defs = cls.getPropertyDefs(true);
    while (defs.get() != nullptr && defs->hasNext()) {
        if (isKey(defs->next()))
            return true;
    }
    return false;
}

WXNString nameSpaceOf(const IWexaInstanceName& name, const WXNString& fallback)
{
    const WXNSmrPtr<IWexaNameSpacePath> path = name.getNameSpacePath();
    if (path.IsNull())
        return fallback;
    const WXNString own = path->getLocalNameSpacePath();
    return own.isNull() || own.length() == 0 ? fallback : own;
}

WXNString faultAt(const IWexaInstanceName& name, const WXNString& nameSpace,
                  const KeyBindingCheck::ClassLookup& lookup, int depth, const char*& kind)
{
    const size_t count = name.getNumberOfKeyProperties();
    if (count == 0)
        return WXNString();
    std::vector<WXNSmrPtr<IWexaProperty> > keys;
    keys.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const WXNSmrPtr<IWexaProperty> key = name.getKeyPropertyAt(i);
        if (key.IsNull() || key->getName().isNull() || key->getName().length() == 0)
            continue;
        for (const WXNSmrPtr<IWexaProperty>& earlier : keys) {
            if (earlier->getName().equalsIgnoreCase(key->getName())) {
                kind = KeyBindingFault::DUPLICATE;
                return "The key '" + key->getName() + "' is given more than once";
            }
        }
        keys.push_back(key);
    }
    const WXNString where = nameSpaceOf(name, nameSpace);
    const WXNString className = name.getClassname();
    const WXNSmrPtr<IWexaClass> cls =
        className.isNull() || className.length() == 0 ? WXNSmrPtr<IWexaClass>() : lookup(where, className);
    const bool keysDeclared = !cls.IsNull() && declaresKeys(*cls);
    for (const WXNSmrPtr<IWexaProperty>& key : keys) {
        const qumo::IPropertyDef* def = cls.IsNull() ? nullptr : declared(*cls, key->getName());
        kind = KeyBindingFault::UNEXPECTED;
        if (!cls.IsNull() && def == nullptr)
            return "The key '" + key->getName() + "' names no property of the class " + className;
        // A property that is no key names no instance: it is not a filter.
        if (keysDeclared && !isKey(*def))
            return "The key '" + key->getName() + "' names no key of the class " + className;
        const WXNSmrPtr<IWexaValue> value = key->getValue();
        const WXNSmrPtr<IWexaType> type = value.IsNull() ? WXNSmrPtr<IWexaType>() : value->getType();
        if (type.IsNull() || !type->isReference() || type->isArray() || !value->isAssigned() ||
            depth >= kMaxDepth)
            continue;
        const WXNSmrPtr<IWexaInstanceName> referenced = value->getReference();
        if (referenced.IsNull())
            continue;
        const WXNString inner = faultAt(*referenced, where, lookup, depth + 1, kind);
        if (!inner.isNull() && inner.length() > 0)
            return inner;
    }
    return WXNString();
}

}  // namespace

WXNString KeyBindingCheck::fault(const IWexaInstanceName& name, const WXNString& nameSpace,
                                 const ClassLookup& lookup, const char** kind)
{
    const char* found = nullptr;
    const WXNString text = faultAt(name, nameSpace, lookup, 0, found);
    if (kind != nullptr)
        *kind = text.length() > 0 ? found : nullptr;
    return text;
}
