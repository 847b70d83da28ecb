#include "com/vantor/pelk/tirsa/api/ind/internal/SubscriptionEnds.h"

#include <set>

#include "com/vantor/pelk/bexl/sys/System.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/CIM_System.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"
#include "com/vantor/pelk/tirsa/api/meta/Iterators.h"

namespace com::vantor::pelk::tirsa::api::ind::internal {

using bexl::type::StringOps;

KeyValues endKeys(const SessionRef& session, const bexl::mem::ConstRcoRef<CIM_System>& system,
                  const std::string& creationClassName, const std::string& name)
{
    std::string sysClass;
    std::string sysName;
    if (system) {
        sysClass = system->getCreationClassName();
        sysName = system->getName();
    } else {
        sysClass = session->instanceName();
        sysName = bexl::sys::System::hostname();
    }
    return KeyValues{{"SystemCreationClassName", Value(sysClass, Type::TYPE_STRING)},
                     {"SystemName", Value(sysName, Type::TYPE_STRING)},
                     {"CreationClassName", Value(creationClassName, Type::TYPE_STRING)},
                     {"Name", Value(name, Type::TYPE_STRING)}};
}

namespace {

bool roleFits(const std::string& given, const char* role)
{
    return given.empty() || StringOps::compareIgnoreCase(given.c_str(), role) == 0;
}

}  // namespace

CI_AutoPtr_U<InstanceIterator> walkSubscriptions(const Instance& self, const EndRoles& roles,
                                                 const ClassDef& otherEndClass,
                                                 const ClassDef& subscriptionClass,
                                                 const ClassDef& otherClass,
                                                 const std::string& roleName,
                                                 const std::string& resultRoleName,
                                                 const PropertySet& constraints, bool associators)
{
    auto* result = new meta::InstanceVectorCollectorIterator();
    CI_AutoPtr_U<InstanceIterator> answer(result);
    if (!subscriptionClass.isA(CIM_IndicationSubscription::classDef())
        || !otherClass.isA(otherEndClass) || !roleFits(roleName, roles.own)
        || (associators && !roleFits(resultRoleName, roles.other)))
        return answer;
    const std::string myName = self.instanceName();
    Session::InstanceIteratorRef subs = self.getSession()->getInstances(subscriptionClass, constraints);
    while (subs->hasNext()) {
        const InstanceRef sub = subs->next();
        const InstanceRef mine = sub->getProperty(roles.own).getValue().getReference();
        if (!mine || mine->instanceName() != myName)
            continue;
        const InstanceRef other = sub->getProperty(roles.other).getValue().getReference();
        if (other && other->getClass().isA(otherClass))
            result->getCollector().add(associators ? other : sub);
    }
    result->setBegin();
    return answer;
}

void collectEnds(InstanceCollector& out, const SessionRef& session, const ClassDef& type,
                 const char* role, const PropertySet& constraints)
{
    std::set<std::string, bexl::type::StringLessIgnoreCase> seen;
    Session::InstanceIteratorRef cached = session->getCachedInstances(type, constraints);
    while (cached->hasNext()) {
        const InstanceRef inst = cached->next();
        if (inst->getClass() == type && seen.insert(inst->instanceName()).second)
            out.add(inst);
    }
    Session::InstanceIteratorRef subs =
        session->getInstances(CIM_IndicationSubscription::classDef(), constraints);
    while (subs->hasNext()) {
        const InstanceRef end = subs->next()->getProperty(role).getValue().getReference();
        if (end && end->getClass() == type && seen.insert(end->instanceName()).second)
            out.add(end);
    }
}

}  // namespace com::vantor::pelk::tirsa::api::ind::internal
