// What filters and listener destinations share: their key properties, and
// the walk from one end of a subscription to the subscriptions that name
// it and to their other ends. Private to the library.
#ifndef COM_VANTOR_PELK_TIRSA_API_IND_INTERNAL_SUBSCRIPTIONENDS_H
#define COM_VANTOR_PELK_TIRSA_API_IND_INTERNAL_SUBSCRIPTIONENDS_H

#include <string>
#include <utility>
#include <vector>

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::api {
class CIM_System;
class ClassDef;
class Instance;
class PropertySet;
class SessionRef;
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::api::ind::internal {

typedef std::vector<std::pair<std::string, Value> > KeyValues;
// SystemCreationClassName, SystemName, CreationClassName and Name, in that
// order; without a system the session's instance name and the host name.
KeyValues endKeys(const SessionRef& session, const bexl::mem::ConstRcoRef<CIM_System>& system,
                  const std::string& creationClassName, const std::string& name);

struct EndRoles {
    const char* own;    // "Filter" or "Handler"
    const char* other;  // the other end
};

// The subscriptions (associators false) or their other ends (true) that
// name self by its own role and whose other end is of otherClass. Empty
// unless the classes and roles suit.
CI_AutoPtr_U<InstanceIterator> walkSubscriptions(const Instance& self, const EndRoles& roles,
                                                 const ClassDef& otherEndClass,
                                                 const ClassDef& subscriptionClass,
                                                 const ClassDef& otherClass,
                                                 const std::string& roleName,
                                                 const std::string& resultRoleName,
                                                 const PropertySet& constraints, bool associators);

// The cached instances of type and the ends of the subscriptions naming
// one by role, each once by instance name ignoring case.
void collectEnds(InstanceCollector& out, const SessionRef& session, const ClassDef& type,
                 const char* role, const PropertySet& constraints);

}  // namespace com::vantor::pelk::tirsa::api::ind::internal

#endif
