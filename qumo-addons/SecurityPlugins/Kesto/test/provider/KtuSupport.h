// What the classes of the Kesto test provider share: an instance of one
// key "Id" in "root/kestotest", the reading of string arguments, and the
// list of further classes, each source file adding its own (ktu::Register
// at namespace scope) before the provider is made.
#ifndef KESTO_TEST_KTU_SUPPORT_H
#define KESTO_TEST_KTU_SUPPORT_H

#include <vector>

#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "Helper.h"
#include "Instance.h"
#include "InstanceManager.h"
#include "InstanceName.h"

namespace ktu {

using qumo::pf::Instance;
using qumo::pf::InstanceManager;

const char NameSpace[] = "root/kestotest";

class KtuInstance : public Instance {
public:
    KtuInstance(InstanceManager& owner, const char* className, const char* id)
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

inline WXNString argument(const char* name, const WXNParameterList& in)
{
    WXNParameter p = qumo::pf::Helper::getParameterByName(name, in);
    return p.IsNull() || p->getValue().IsNull() ? WXNString("") : p->getValue()->getAsString();
}

typedef void (*Registrar)(InstanceManager& manager);

inline std::vector<Registrar>& registrars()
{
    static std::vector<Registrar> all;
    return all;
}

struct Register {
    explicit Register(Registrar registrar) { registrars().push_back(registrar); }
};

}  // namespace ktu

#endif
