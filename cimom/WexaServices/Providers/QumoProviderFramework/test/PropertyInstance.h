// A framework instance of any class over a given property list, its path
// made of the key properties; with helpers for key and reference
// properties. The provider and context doubles are FrameworkTestSupport.h's.
#ifndef PF_PROPERTY_INSTANCE_H
#define PF_PROPERTY_INSTANCE_H

#include <vector>

#include "FrameworkTestSupport.h"

namespace pftest {

class PropertyInstance : public qumo::pf::Instance {
public:
    PropertyInstance(qumo::pf::InstanceManager& owner, const WXNString& className,
                     const std::vector<WXNProperty>& properties,
                     const WXNString& nameSpace = "root/test")
        : Instance(owner), _className(className), _properties(properties)
    {
        WXNSmrPtr<WXNValSlist<WXNProperty> > keys(new WXNValSlist<WXNProperty>());
        for (const WXNProperty& p : properties)
            if (p->isKey())
                keys->append(p);
        setInstanceName(WXNInstanceName(new qumo::pf::InstanceName(
            className, keys, WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", nameSpace)))));
    }
    const WXNString& getClassName() const override { return _className; }
    size_t getNumberOfProperties(bool) const override { return _properties.size(); }
    WXNProperty getPropertyAt(size_t i, bool) override { return _properties.at(i); }

private:
    WXNString _className;
    std::vector<WXNProperty> _properties;
};

inline WXNProperty key(const char* name, const char* value)
{
    return WXNProperty(new CWexaProperty(name, WXNValue(new CWexaValue(WXNString(value))), true));
}

inline WXNProperty reference(const char* name, const WXNInstanceName& path, bool isKey = true)
{
    return WXNProperty(new CWexaProperty(name, WXNValue(new CWexaValue(path)), isKey));
}

}  // namespace pftest

#endif
