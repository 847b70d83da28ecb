// com::vantor::pelk::tirsa::api::Session: the interface through which every
// object-layer client talks to a provider: its classes, instances,
// associations, instance cache and shutdown notifications. Sessions are
// counted, made only by the provider's session manager, reached through
// Session::getSession and held through SessionRef. Whether a session may be
// called from several threads at once is the implementation's to say.
#ifndef COM_VANTOR_PELK_TIRSA_API_SESSION_H
#define COM_VANTOR_PELK_TIRSA_API_SESSION_H

#include <string>
#include <vector>

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/Transaction.h"

namespace com::vantor::pelk::bexl::mt {
class Task;
}

namespace com::vantor::pelk::tirsa::api {

class ClassDef;
class PropertySet;

class Session : public virtual bexl::mem::RefCntObject {
public:
    static const char* const CLASS_NAME;  // "Session"

    typedef std::vector<const ClassDef*> ClassDefVector;
    typedef CI_AutoPtr_U<InstanceIterator> InstanceIteratorRef;
    typedef std::vector<std::string> StringVector;

    virtual const std::string& instanceName() const = 0;
    virtual const std::string getConfigSessionId() const = 0;
    virtual const std::string getConfigInstanceId() const = 0;
    virtual const bexl::io::Properties getConfigProperties() const = 0;
    virtual void getNamespaces(StringVector& namespaces) const = 0;
    // findClass, or "Class \"<fq_name>\" not found.".
    virtual const ClassDef& getClass(const std::string& fq_name) const;
    virtual const ClassDef& getClass(const std::string& name, const std::string& ns_name) const;
    virtual const ClassDef* findClass(const std::string& fq_name) const = 0;
    virtual const ClassDef* findClass(const std::string& name,
                                      const std::string& ns_name) const = 0;
    virtual const ClassDef* findClass(const std::string& name, bool search_all_ns) const = 0;
    virtual const ClassDefVector getClassChildren(const ClassDef& classDef) const = 0;
    virtual void getClassChildren(ClassDefVector& children, const ClassDef& classDef) const = 0;
    virtual InstanceIteratorRef getAssociators(const ConstInstanceRef& instance,
                                               const ClassDef& assocClass,
                                               const ClassDef& resultClass,
                                               const std::string& roleName,
                                               const std::string& resultRoleName,
                                               const PropertySet& constraints) const = 0;
    virtual InstanceRef findInstance(const std::string& name,
                                     const PropertySet& constraints) const = 0;
    virtual InstanceRef getInstance(const std::string& name,
                                    const PropertySet& constraints) const = 0;
    virtual InstanceRef createInstance(const std::string& name,
                                       const PropertySet& constraints) = 0;
    virtual InstanceRef createInstance(const ClassDef& classDef, const PropertySet& properties,
                                       const PropertySet& constraints) = 0;
    virtual void deleteInstance(const std::string& name) = 0;
    virtual InstanceIteratorRef getInstances(const ClassDef& type,
                                             const PropertySet& constraints) const = 0;
    virtual InstanceIteratorRef getReferences(const ConstInstanceRef& instance,
                                              const ClassDef& remoteClass,
                                              const ClassDef& resultClass,
                                              const std::string& roleName,
                                              const PropertySet& constraints) const = 0;
    // Rebuilds a marshalled instance in this session.
    virtual InstanceRef unmarshal(const std::string& rep, bool full_rep) const;
    virtual void cacheInstance(const InstanceRef& instance, bool persist, uint32_t ses_refs) = 0;
    virtual bool uncacheInstance(const InstanceRef& instance) = 0;
    virtual InstanceIteratorRef getCachedInstances(const ClassDef& type,
                                                   const PropertySet& constraints) const = 0;
    virtual void flushCachedInstances() = 0;
    virtual bool registerShutdownNotification(bexl::mt::Task* tgt_task, bool destroy_tgt) = 0;
    virtual bool unregisterShutdownNotification(bexl::mt::Task* tgt_task, bool destroy_tgt) = 0;
    // The session's transaction for the argument; a null reference when it
    // has none to give.
    virtual Transaction::ContextManager::TransactionRef getTransaction(
        const Transaction::Argument& argument) const = 0;
    // Called once by the registry right after registering a new session.
    virtual void start() = 0;
    // A stop is under way: the requests have ended and indications are
    // still taken. Ends the session's own background work that raises
    // indications (timers, jobs): the step running finishes, what it
    // raises included, and no other begins. Returns once it has ended and
    // what it raised is handed on; requests may still come after it. Called
    // once, on any thread; the default does nothing.
    virtual void stopBackgroundWork();
    // Indications are taken again (the server's start, an enable): what
    // the session raised earlier and was not handed on, a stop's or a
    // crash's, is raised again, each with the identifier it was first
    // raised with. Returns at once, on any thread; the default does
    // nothing.
    virtual void resumeIndications();

    // Through the process-wide registry; its failures pass unchanged.
    static SessionRef getSession(const std::string& sessionId,
                                 const bexl::io::Properties& configData);
    // True when the registry holds no session afterwards.
    static bool releaseSessions(bool shutdown);

protected:
    Session() = default;
    ~Session() override;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
