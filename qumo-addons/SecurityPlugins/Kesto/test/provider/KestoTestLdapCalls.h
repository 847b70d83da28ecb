// The test provider's instances, and its LDAP administration class.
#ifndef KESTO_TEST_LDAP_CALLS_H
#define KESTO_TEST_LDAP_CALLS_H

#include <vector>

#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaValue.h"
#include "Instance.h"
#include "InstanceManager.h"
#include "InstanceName.h"

namespace kestotestprovider {

extern const char NameSpace[];  // "root/kestotest"

class KtuInstance : public qumo::pf::Instance {
public:
    KtuInstance(qumo::pf::InstanceManager& owner, const char* className, const char* id)
        : Instance(owner), _className(className)
    {
        _properties.push_back(WXNProperty(new CWexaProperty("Id", WXNValue(new CWexaValue(WXNString(id))), true)));
        WXNSmrPtr<WXNValSlist<WXNProperty> > keys(new WXNValSlist<WXNProperty>());
        keys->append(_properties.front());
        setInstanceName(WXNInstanceName(new qumo::pf::InstanceName(
            className, keys, WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", NameSpace)))));
    }
    const WXNString& getClassName() const override { return _className; }
    size_t getNumberOfProperties(bool) const override { return _properties.size(); }
    WXNProperty getPropertyAt(size_t i, bool) override { return _properties.at(i); }
    WXNProperty getPropertyByName(const WXNString& name, bool) override
    {
        return name.equalsIgnoreCase("Id") ? _properties.front() : WXNProperty();
    }

private:
    WXNString _className;
    std::vector<WXNProperty> _properties;
};

// The server's security exceptions leave each method as the call's error.
class LdapCalls : public KtuInstance {
public:
    explicit LdapCalls(qumo::pf::InstanceManager& owner);
    WXNValue executeMethod(const WXNString& method, WXNParameterList in, WXNParameterList&,
                           const WXNTransaction&) override;
};

}  // namespace kestotestprovider

#endif
