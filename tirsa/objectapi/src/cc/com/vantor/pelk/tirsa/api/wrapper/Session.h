// com::vantor::pelk::tirsa::api::wrapper::Session: a decorator over another
// session. Every instance it hands out is wrapped by its instance wrapper,
// a name-only class definition given to it is resolved in the wrapped
// session, and a wrapper instance given as the source of references or
// associators is replaced by the instance it wraps; all else is the wrapped
// session's. No state or lock of its own.
#ifndef COM_VANTOR_PELK_TIRSA_API_WRAPPER_SESSION_H
#define COM_VANTOR_PELK_TIRSA_API_WRAPPER_SESSION_H

#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/wrapper/Instance.h"

namespace com::vantor::pelk::tirsa::api::wrapper {

class Session : public api::Session {
public:
    static const char* const CLASS_NAME;  // "Session"

    // A new decorator; neither argument is tested.
    static SessionRef wrap(const SessionRef& sessionToWrap,
                           const InstanceWrapperRef& instanceWrapper);

    const std::string& instanceName() const override;
    const std::string getConfigSessionId() const override;
    const std::string getConfigInstanceId() const override;
    const bexl::io::Properties getConfigProperties() const override;
    void getNamespaces(StringVector& namespaces) const override;
    const api::ClassDef& getClass(const std::string& fq_name) const override;
    const api::ClassDef& getClass(const std::string& name,
                                  const std::string& ns_name) const override;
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
                                       const PropertySet& constraints) const override;
    api::InstanceRef findInstance(const std::string& name,
                                  const PropertySet& constraints) const override;
    api::InstanceRef getInstance(const std::string& name,
                                 const PropertySet& constraints) const override;
    api::InstanceRef createInstance(const std::string& name,
                                    const PropertySet& constraints) override;
    api::InstanceRef createInstance(const api::ClassDef& classDef, const PropertySet& properties,
                                    const PropertySet& constraints) override;
    void deleteInstance(const std::string& name) override;
    InstanceIteratorRef getInstances(const api::ClassDef& type,
                                     const PropertySet& constraints) const override;
    InstanceIteratorRef getReferences(const api::ConstInstanceRef& instance,
                                      const api::ClassDef& remoteClass,
                                      const api::ClassDef& resultClass,
                                      const std::string& roleName,
                                      const PropertySet& constraints) const override;
    // The rebuilt instance is the wrapped session's, not wrapped.
    api::InstanceRef unmarshal(const std::string& rep, bool full_representation) const override;
    void cacheInstance(const api::InstanceRef& instance, bool persist, uint32_t ses_refs) override;
    bool uncacheInstance(const api::InstanceRef& instance) override;
    InstanceIteratorRef getCachedInstances(const api::ClassDef& type,
                                           const PropertySet& constraints) const override;
    void flushCachedInstances() override;
    bool registerShutdownNotification(bexl::mt::Task* interruptible_task,
                                      bool destroy_target) override;
    bool unregisterShutdownNotification(bexl::mt::Task* interruptible_task,
                                        bool destroy_target) override;
    Transaction::ContextManager::TransactionRef getTransaction(
        const Transaction::Argument& argument) const override;
    void start() override;
    void stopBackgroundWork() override;
    void resumeIndications() override;

protected:
    Session(const SessionRef& inner, const InstanceWrapperRef& instWrapper);
    Session(const Session& other);
    ~Session() override;

private:
    api::InstanceRef wrapped(const api::InstanceRef& result) const;
    InstanceIteratorRef wrapped(InstanceIteratorRef result) const;
    api::ConstInstanceRef source(const api::ConstInstanceRef& instance) const;

    SessionRef inner;
    InstanceWrapperRef instWrapper;
};

}  // namespace com::vantor::pelk::tirsa::api::wrapper

#endif
