// Intrinsic: the bridge's front to the object layer. The static half runs
// a provider's life cycle on its container (configuration, session,
// indication manager, shutdown). An Intrinsic object lives on the stack of
// one provider operation for the request's namespace: it converts the
// server's arguments, calls the container's session and converts the
// results back. It borrows the container and its session.
#ifndef QUMO_PROVIDER_TIRSA_MANAGER_INTRINSIC_H
#define QUMO_PROVIDER_TIRSA_MANAGER_INTRINSIC_H

#include <string>

#include "ICollector.h"
#include "IWexaActualParameter.h"
#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaObject.h"
#include "IWexaTransaction.h"
#include "IWexaValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
class PropertySet;
}

namespace qumo::provider::tirsa::manager {

class Container;

// The class-name prefix of the object layer's own classes and the
// namespace they live in.
extern const char* const internalReservedPrefix;     // "TIRSA_"
extern const char* const internalReservedNamespace;  // "root/vantor"

class Intrinsic {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNString> > PropertyList;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaActualParameter> > > ParameterList;
    typedef qumo::ICollector<WXNSmrPtr<IWexaInstanceName> > NameCollector;
    typedef qumo::ICollector<WXNSmrPtr<IWexaObject> > ObjectCollector;
    typedef qumo::ICollector<WXNSmrPtr<IWexaValue> > ValueCollector;

    // Life cycle, on the provider manager's thread.
    static void startup(Container& container);
    static void postStartup(Container& container);
    static void postStartupIsComplete(Container& container);
    // A stop: the session ends its background work, and what it raised is
    // handed to the server before this returns.
    static void stopBackgroundWork(Container& container);
    // Indications are enabled: the session raises what it kept to raise.
    static void resumeIndications(Container& container);
    // Never throws.
    static void shutdown(Container& container) noexcept;

    // The object layer's log severity name for the server's Log/Severity
    // value; "WARNING" for any other.
    static std::string logSeverityOf(const WXNString& serverSeverity);
    // The settings of a native session served by this plug-in's own
    // session manager, one line each.
    static std::string nativeConfiguration(const std::string& sid, const std::string& pid,
                                           const std::string& logSeverity);
    // The configuration loader's notes and warnings to the server log.
    static void logLoadMessages(const std::string& notes, const std::string& warnings);

    Intrinsic(const Container& container, const WXNString& nameSpace);
    ~Intrinsic() noexcept;
    Intrinsic(const Intrinsic&) = delete;
    Intrinsic& operator=(const Intrinsic&) = delete;

    // The session that serves an object-layer instance name.
    com::vantor::pelk::tirsa::api::SessionRef getSession(const std::string& name) const;
    com::vantor::pelk::tirsa::api::InstanceRef getInstance(
        const std::string& name, const com::vantor::pelk::tirsa::api::PropertySet& constraints) const;
    // Resolves a server instance name; "TIRSA_" classes are looked up in
    // "root/vantor". Fails when the instance does not exist.
    com::vantor::pelk::tirsa::api::InstanceRef getInstance(const WXNSmrPtr<IWexaInstanceName>& name,
                                                         const PropertyList& propertyList) const;

    void EnumerateInstanceNames(NameCollector& results, const WXNString& className) const;
    void EnumerateInstances(ObjectCollector& results, const WXNString& className,
                            const PropertyList& propertyList,
                            const WXNSmrPtr<IWexaTransaction>& transaction) const;
    void GetInstance(WXNSmrPtr<IWexaObject>& result, const WXNSmrPtr<IWexaInstanceName>& name,
                     const PropertyList& propertyList) const;
    void CreateInstance(WXNSmrPtr<IWexaInstanceName>& result,
                        const WXNSmrPtr<IWexaObject>& instance) const;
    void ModifyInstance(const WXNSmrPtr<IWexaObject>& instance,
                        const PropertyList& propertyList) const;
    void DeleteInstance(const WXNSmrPtr<IWexaInstanceName>& name) const;
    void SetProperty(const WXNSmrPtr<IWexaInstanceName>& name, const WXNString& propertyName,
                     const WXNSmrPtr<IWexaValue>& value) const;
    void InvokeMethod(WXNSmrPtr<IWexaValue>& result, const WXNSmrPtr<IWexaInstanceName>& name,
                      const WXNString& methodName, const ParameterList& inParameters,
                      const ParameterList& outParameters) const;
    void AssociatorNames(NameCollector& results, const WXNSmrPtr<IWexaInstanceName>& name,
                         const WXNString& assocClass, const WXNString& resultClass,
                         const WXNString& role, const WXNString& resultRole) const;
    void Associators(ValueCollector& results, const WXNSmrPtr<IWexaInstanceName>& name,
                     const WXNString& assocClass, const WXNString& resultClass,
                     const WXNString& role, const WXNString& resultRole,
                     const PropertyList& propertyList) const;
    void ReferenceNames(NameCollector& results, const WXNSmrPtr<IWexaInstanceName>& name,
                        const WXNString& resultClass, const WXNString& role) const;
    void References(ObjectCollector& results, const WXNSmrPtr<IWexaInstanceName>& name,
                    const WXNString& resultClass, const WXNString& role,
                    const PropertyList& propertyList) const;

private:
    WXNString resolveNamespace(const WXNSmrPtr<IWexaInstanceName>& name) const;
    const com::vantor::pelk::tirsa::api::ClassDef& associationClass(const WXNString& className) const;
    const com::vantor::pelk::tirsa::api::ClassDef& instanceClass(const WXNString& className) const;

    const Container& container;
    const com::vantor::pelk::tirsa::api::SessionRef& f_session;
    WXNString n_namespace;
    WXNSmrPtr<IWexaNameSpacePath> n_namespacePath;
    std::string f_namespace;
};

}  // namespace qumo::provider::tirsa::manager

#endif
