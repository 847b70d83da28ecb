// A session for tests that serves a fixed list of class definitions (by
// fully qualified name, ignoring case) and keeps the instances it is given
// in memory. It records the arguments of its last association or reference
// call, so tests can see what an instance handed over. One thread.
#ifndef TIRSA_TEST_SUPPORT_FIXTURESESSION_H
#define TIRSA_TEST_SUPPORT_FIXTURESESSION_H

#include <string>
#include <vector>

#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"

namespace tirsatest {

namespace api = com::vantor::pelk::tirsa::api;

class FixtureSession : public api::Session {
public:
    // The last getAssociators or getReferences call.
    struct Call {
        std::string op;
        api::ConstInstanceRef instance;
        const api::ClassDef* first = nullptr;   // assocClass / remoteClass
        const api::ClassDef* second = nullptr;  // resultClass
        std::string role;
        std::string resultRole;
        const api::PropertySet* constraints = nullptr;
    };

    explicit FixtureSession(std::vector<const api::ClassDef*> classes,
                            const std::string& id = "fixture:test");

    // A counted session serving every fixture class.
    static api::SessionRef standard();
    // A counted session serving none.
    static api::SessionRef empty();

    const std::string& instanceName() const override { return id; }
    const std::string getConfigSessionId() const override { return id; }
    const std::string getConfigInstanceId() const override;
    const com::vantor::pelk::bexl::io::Properties getConfigProperties() const override;
    void getNamespaces(StringVector& namespaces) const override;
    const api::ClassDef* findClass(const std::string& fq_name) const override;
    const api::ClassDef* findClass(const std::string& name,
                                   const std::string& ns_name) const override;
    const api::ClassDef* findClass(const std::string& name, bool search_all_ns) const override;
    const ClassDefVector getClassChildren(const api::ClassDef& classDef) const override;
    void getClassChildren(ClassDefVector& children, const api::ClassDef& classDef) const override;
    InstanceIteratorRef getAssociators(const api::ConstInstanceRef& instance,
                                       const api::ClassDef& assocClass,
                                       const api::ClassDef& resultClass,
                                       const std::string& roleName,
                                       const std::string& resultRoleName,
                                       const api::PropertySet& constraints) const override;
    api::InstanceRef findInstance(const std::string& name,
                                  const api::PropertySet& constraints) const override;
    api::InstanceRef getInstance(const std::string& name,
                                 const api::PropertySet& constraints) const override;
    api::InstanceRef createInstance(const std::string& name,
                                    const api::PropertySet& constraints) override;
    api::InstanceRef createInstance(const api::ClassDef& classDef,
                                    const api::PropertySet& properties,
                                    const api::PropertySet& constraints) override;
    void deleteInstance(const std::string& name) override;
    InstanceIteratorRef getInstances(const api::ClassDef& type,
                                     const api::PropertySet& constraints) const override;
    InstanceIteratorRef getReferences(const api::ConstInstanceRef& instance,
                                      const api::ClassDef& remoteClass,
                                      const api::ClassDef& resultClass,
                                      const std::string& roleName,
                                      const api::PropertySet& constraints) const override;
    void cacheInstance(const api::InstanceRef& instance, bool persist, uint32_t ses_refs) override;
    bool uncacheInstance(const api::InstanceRef& instance) override;
    InstanceIteratorRef getCachedInstances(const api::ClassDef& type,
                                           const api::PropertySet& constraints) const override;
    void flushCachedInstances() override { stored.clear(); }
    bool registerShutdownNotification(com::vantor::pelk::bexl::mt::Task*, bool) override;
    bool unregisterShutdownNotification(com::vantor::pelk::bexl::mt::Task*, bool) override;
    // A fixture session hands out no transaction.
    api::Transaction::ContextManager::TransactionRef getTransaction(
        const api::Transaction::Argument&) const override
    {
        return api::Transaction::ContextManager::TransactionRef();
    }
    void start() override {}

    const Call& lastCall() const { return call; }

protected:
    ~FixtureSession() override;

private:
    InstanceIteratorRef matching(const api::ClassDef& type) const;

    const std::string id;
    const std::vector<const api::ClassDef*> classes;
    std::vector<api::InstanceRef> stored;
    mutable Call call;
};

}  // namespace tirsatest

#endif
