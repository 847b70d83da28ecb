// A small object-layer session for the translator's tests and fuzz target:
// the classes of namespace "root/trtest" (references, embedded instances
// and objects, arrays, char16, date-times, reference keys, qualifier
// variants and namespace-less classes with concrete children) and an
// in-memory store of the instances created or put into it. One thread.
//
//   TR_Part      key Name; Size uint32; TR_BigPart below it adds Extra
//   TR_Other     key Id
//   TR_Thing     key Id and one property of each kind (see the .cpp), the
//                method Act with typed, reference, embedded, qualified and
//                required parameters
//   TR_Link      keys Left (reference to TR_Thing) and Tag
//   TR_Node      key Id; Self (EmbeddedObject) and Kids (EmbeddedObject[])
//   TR_Shape     no namespace, one required property; children TR_Draft (no
//                namespace), TR_Blob (two more required), TR_Circle
//   TR_Solid     no namespace, Abstract true; child TR_Cube
//   TR_Heavy     no namespace; child TR_Lump with one more required property
#ifndef TIRSA_TEST_TRANSLATORSESSION_H
#define TIRSA_TEST_TRANSLATORSESSION_H

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace trtest {

namespace api = com::vantor::pelk::tirsa::api;

extern const char* const NS;  // "root/trtest"

const api::ClassDef& cls(const std::string& name);

class Session : public api::Session {
public:
    // The process-wide test session.
    static Session& get();
    static api::SessionRef ref() { return api::SessionRef(&get()); }

    const std::string& instanceName() const override { return id; }
    const std::string getConfigSessionId() const override { return id; }
    const std::string getConfigInstanceId() const override { return "trtest"; }
    const com::vantor::pelk::bexl::io::Properties getConfigProperties() const override;
    void getNamespaces(StringVector& namespaces) const override;
    const api::ClassDef* findClass(const std::string& fq_name) const override;
    const api::ClassDef* findClass(const std::string& name,
                                   const std::string& ns_name) const override;
    const api::ClassDef* findClass(const std::string& name, bool search_all_ns) const override;
    const ClassDefVector getClassChildren(const api::ClassDef& classDef) const override;
    void getClassChildren(ClassDefVector& children, const api::ClassDef& classDef) const override;
    InstanceIteratorRef getAssociators(const api::ConstInstanceRef&, const api::ClassDef&,
                                       const api::ClassDef&, const std::string&,
                                       const std::string&, const api::PropertySet&) const override;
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
    InstanceIteratorRef getReferences(const api::ConstInstanceRef&, const api::ClassDef&,
                                      const api::ClassDef&, const std::string&,
                                      const api::PropertySet&) const override;
    void cacheInstance(const api::InstanceRef&, bool, uint32_t) override {}
    bool uncacheInstance(const api::InstanceRef&) override { return false; }
    InstanceIteratorRef getCachedInstances(const api::ClassDef& type,
                                           const api::PropertySet& constraints) const override;
    void flushCachedInstances() override {}
    bool registerShutdownNotification(com::vantor::pelk::bexl::mt::Task*, bool) override
    {
        return false;
    }
    bool unregisterShutdownNotification(com::vantor::pelk::bexl::mt::Task*, bool) override
    {
        return false;
    }
    api::Transaction::ContextManager::TransactionRef getTransaction(
        const api::Transaction::Argument&) const override
    {
        return api::Transaction::ContextManager::TransactionRef();
    }
    void start() override {}

    // Puts an instance into the store under its name.
    void put(const api::InstanceRef& instance);
    // Empties the store (instances may hold each other).
    void clear();
    // Stores an instance the session made on request, and counts it.
    void created(const api::InstanceRef& instance);
    unsigned created() const { return creations; }

private:
    Session();
    ~Session() override;

    const std::string id;
    std::map<std::string, api::InstanceRef, com::vantor::pelk::bexl::type::StringLessIgnoreCase>
        stored;
    unsigned creations = 0;
};

// A plain instance of the test classes: its class, a property set and its
// session.
class Instance : public api::Instance {
public:
    Instance(api::Session* session, const api::ClassDef& type, const api::PropertySet& properties);

    static api::InstanceRef make(const api::SessionRef& session, const api::ClassDef& type,
                                 const api::PropertySet& keys, const api::PropertySet& constraints);

    const api::ClassDef& getClass() const override { return type; }
    std::string getNamespace() const override;
    api::SessionRef getSession() const override { return api::SessionRef(session); }
    CI_AutoPtr_U<api::ConstPropertyIterator> getProperties(bool) const override;
    api::FoundProperty findProperty(const std::string& name) const override;
    void setProperty(const std::string& name, const api::Value& value) override;
    void removeProperty(const std::string& name) override;
    std::string instanceName() const override;

protected:
    bool isSparse() const override { return false; }
    void privilegedSetProperty(const std::string& name, const api::Value& value) override;

private:
    api::Session* const session;
    const api::ClassDef& type;
    api::PropertySet props;
};

// A new instance of the class (not stored) holding the named values.
api::InstanceRef make(const std::string& className,
                      const std::vector<std::pair<std::string, api::Value> >& values);

// The same on the object layer's own instance base, which tells every
// change of its properties (and keeps what is made from them meanwhile).
api::InstanceRef makeTracked(const std::string& className,
                             const std::vector<std::pair<std::string, api::Value> >& values);
// The provider's own write into an instance made by makeTracked.
void writeTracked(const api::InstanceRef& instance, const std::string& name, const api::Value& value);

}  // namespace trtest

#endif
