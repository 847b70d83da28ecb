// What the classes of the Kesto test provider share besides its instance
// class (KestoTestLdapCalls.h): the reading of string arguments, and the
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
#include "KestoTestLdapCalls.h"

namespace ktu {

using qumo::pf::Instance;
using qumo::pf::InstanceManager;

using kestotestprovider::KtuInstance;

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
