// A small object-layer session standing for a provider behind the bridge,
// for the tests of what start-up and post-start-up take from it: the
// registered profiles with their associations and software identities,
// and the indication filters, filter collections and memberships. Its
// classes live in "root/pltest"; the session also reports "root/plother",
// which holds none, ahead of it. Instances are kept in insertion order;
// associators are found through the reference properties of the stored
// association instances. Classes can be hidden from findClass. One thread.
//
//   CIM_RegisteredProfile     key InstanceID; the profile's properties,
//                             Odd (uint32, unset)
//   CIM_RegisteredSubProfile  below it
//   CIM_ReferencedProfile     Antecedent, Dependent
//   CIM_ElementConformsToProfile  ConformantStandard, ManagedElement
//   CIM_SoftwareIdentity      key InstanceID; VersionString
//   CIM_ElementSoftwareIdentity   Antecedent, Dependent
//   PL_Element                key Id
//   CIM_IndicationFilter      keys CreationClassName, SystemCreationClassName,
//                             SystemName, Name; Query, QueryLanguage, Extra
//   TIRSA_IndicationFilter    below it
//   CIM_FilterCollection      key InstanceID; CollectionName
//   TIRSA_FilterCollection    below it
//   CIM_MemberOfCollection    keys Collection, Member
//   TIRSA_MemberOfCollection_FC_IF  below it
#ifndef TIRSA_TEST_PLUGINSESSION_H
#define TIRSA_TEST_PLUGINSESSION_H

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace pltest {

namespace api = com::vantor::pelk::tirsa::api;

extern const char* const NS;     // "root/pltest"
extern const char* const OTHER;  // "root/plother"

const api::ClassDef& cls(const std::string& name);

class Session : public api::Session {
public:
    static Session& get();
    static api::SessionRef ref() { return api::SessionRef(&get()); }

    const std::string& instanceName() const override { return id; }
    const std::string getConfigSessionId() const override { return "pltest"; }
    const std::string getConfigInstanceId() const override { return "plugin"; }
    const com::vantor::pelk::bexl::io::Properties getConfigProperties() const override;
    void getNamespaces(StringVector& namespaces) const override;
    const api::ClassDef* findClass(const std::string& fq_name) const override;
    const api::ClassDef* findClass(const std::string& name, const std::string& ns_name) const override;
    const api::ClassDef* findClass(const std::string& name, bool search_all_ns) const override;
    const ClassDefVector getClassChildren(const api::ClassDef& classDef) const override;
    void getClassChildren(ClassDefVector& children, const api::ClassDef& classDef) const override;
    InstanceIteratorRef getAssociators(const api::ConstInstanceRef& source, const api::ClassDef& association,
                                       const api::ClassDef& result, const std::string& role,
                                       const std::string& resultRole, const api::PropertySet&) const override;
    api::InstanceRef findInstance(const std::string& name, const api::PropertySet& constraints) const override;
    api::InstanceRef getInstance(const std::string& name, const api::PropertySet& constraints) const override;
    api::InstanceRef createInstance(const std::string& name, const api::PropertySet& constraints) override;
    api::InstanceRef createInstance(const api::ClassDef& classDef, const api::PropertySet& properties,
                                    const api::PropertySet& constraints) override;
    void deleteInstance(const std::string& name) override;
    InstanceIteratorRef getInstances(const api::ClassDef& type, const api::PropertySet& constraints) const override;
    InstanceIteratorRef getReferences(const api::ConstInstanceRef&, const api::ClassDef&, const api::ClassDef&,
                                      const std::string&, const api::PropertySet&) const override;
    void cacheInstance(const api::InstanceRef&, bool, uint32_t) override {}
    bool uncacheInstance(const api::InstanceRef&) override { return false; }
    InstanceIteratorRef getCachedInstances(const api::ClassDef& type,
                                           const api::PropertySet& constraints) const override;
    void flushCachedInstances() override {}
    bool registerShutdownNotification(com::vantor::pelk::bexl::mt::Task*, bool) override { return false; }
    bool unregisterShutdownNotification(com::vantor::pelk::bexl::mt::Task*, bool) override { return false; }
    api::Transaction::ContextManager::TransactionRef getTransaction(const api::Transaction::Argument&) const override
    {
        return api::Transaction::ContextManager::TransactionRef();
    }
    void start() override {}

    // A new instance of the class, stored at the end; values by property
    // name (strings, numbers, arrays, or references to other instances).
    api::InstanceRef add(const std::string& className,
                         const std::vector<std::pair<std::string, api::Value> >& values);
    // Forgets every instance and shows every class again.
    void clear();
    void hide(const std::string& className) { hidden.insert(className); }

private:
    Session();
    ~Session() override;
    bool visible(const api::ClassDef& c) const;

    const std::string id;
    std::vector<api::InstanceRef> stored;
    std::set<std::string> hidden;
};

// Shorthands for values.
api::Value text(const std::string& s);
api::Value u16(unsigned v);
api::Value ref(const api::InstanceRef& target);
api::Value texts(const std::vector<std::string>& items);
api::Value u16s(const std::vector<unsigned>& items);

}  // namespace pltest

#endif
