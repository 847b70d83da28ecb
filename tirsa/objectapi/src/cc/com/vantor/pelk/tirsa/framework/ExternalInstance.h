// Local stand-ins for instances served by other object-layer sessions. An
// ExternalInstance is a managed instance that keeps the foreign instance's
// name and its own association set and forwards every instance operation
// to the foreign instance; ExternalTirsaInstance finds that instance again
// by name in its session (found by name through the registry) whenever it
// does not hold it. UnResolveExternalInstance drops the hold when a scope
// ends. No lock of their own: callers hold the local session's lock.
#ifndef COM_VANTOR_PELK_TIRSA_FRAMEWORK_EXTERNALINSTANCE_H
#define COM_VANTOR_PELK_TIRSA_FRAMEWORK_EXTERNALINSTANCE_H

#include <string>

#include "com/vantor/pelk/tirsa/framework/CachedAssociation.h"
#include "com/vantor/pelk/tirsa/framework/ManagedInstance.h"
#include "com/vantor/pelk/tirsa/framework/Session.h"

namespace com::vantor::pelk::tirsa::framework {

class ExternalInstance;
typedef bexl::mem::RcoRef<ExternalInstance> ExternalInstanceRef;

class ExternalInstance : public ManagedInstance {
public:
    static const char* const CLASS_NAME;  // "ExternalInstance"

    const api::ClassDef& getClass() const override;
    std::string getNamespace() const override;
    void assurePopulated() override;
    bool invalidate() override;
    bool equals(const api::Instance& target, CompareDepth depth) const override;
    CI_AutoPtr_U<api::ConstPropertyIterator> getProperties(bool populate) const override;
    bool hasProperty(const std::string& name) const override;
    api::FoundProperty getProperty(const std::string& name) const override;
    api::FoundProperty findProperty(const std::string& name) const override;
    void removeProperty(const std::string& name) override;
    void setProperty(const std::string& name, const api::Value& value) override;
    void setProperties(const api::PropertySet& properties) override;
    api::Value invokeMethod(const std::string& name, api::ParameterSet& parameters) override;
    std::string instanceName() const override;
    std::string marshal(bool full_rep) const override;
    std::ostream& displayFormatted(std::ostream& os, const std::string& indent) const override;
    // The properties are the foreign instance's: their changes are not seen here.
    uint64_t contentVersion() const override { return 0; }

    virtual InstanceRef getActualInstanceRef() const = 0;
    virtual void resolveExternalInstance() = 0;
    virtual void unResolveExternalInstance() = 0;
    virtual bool isResolved() const = 0;

    const std::string& getExternalInstancePath() const { return _myInstancePath; }
    // The one class all external instances are filed under.
    static const api::ClassDef& classDef();
    static ExternalInstanceRef getExternalInstanceRef(const InstanceRef& instance);

protected:
    explicit ExternalInstance(const std::string& instancePath);
    ~ExternalInstance() override;

    bool isSparse() const override { return false; }
    CachedAssociationSet* _getAssociationSet() override { return &_associationSet; }
    const CachedAssociationSet* _getAssociationSet() const override { return &_associationSet; }

    const std::string _myInstancePath;

private:
    CachedAssociationSet _associationSet;
};

class ExternalTirsaInstance : public ExternalInstance {
public:
    static const char* const CLASS_NAME;  // "ExternalTirsaInstance"

    // With cacheInstance the new external instance holds ext at once.
    ExternalTirsaInstance(const InstanceRef& ext, const api::SessionRef& mine, bool cacheInstance);

    api::SessionRef getSession() const override;
    std::string instanceName() const override { return _myInstancePath; }
    void unRegisterInstance() override;
    void registerInstance() override;
    InstanceRef getActualInstanceRef() const override;
    void resolveExternalInstance() override;
    void unResolveExternalInstance() override { _myExtInstanceRef = InstanceRef(); }
    bool isResolved() const override { return static_cast<bool>(_myExtInstanceRef); }

    api::SessionRef getExternalInstanceSession() const;
    void setExternalInstanceSession(const api::SessionRef& session);

protected:
    ~ExternalTirsaInstance() override;

private:
    std::string _myExtSessionName;
    InstanceRef _myExtInstanceRef;
    Session::SessionRef _mySession;
};

class UnResolveExternalInstance {
public:
    explicit UnResolveExternalInstance(const ExternalInstanceRef& instance)
        : _myExternalInstanceRef(instance)
    {
    }
    UnResolveExternalInstance(const UnResolveExternalInstance&) = delete;
    UnResolveExternalInstance& operator=(const UnResolveExternalInstance&) = delete;
    ~UnResolveExternalInstance();

private:
    ExternalInstanceRef _myExternalInstanceRef;
};

}  // namespace com::vantor::pelk::tirsa::framework

#endif
