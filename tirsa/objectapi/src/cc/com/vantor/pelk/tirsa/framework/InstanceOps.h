// The instance implementation of a provider's cached classes: the object
// layer's property-map instance, with every reading operation under the
// session's read lock and every changing one under its write lock while the
// instance is a registered managed instance (unregistered instances take no
// lock), and with the framework's boolean qualifiers: each is accepted
// under two names, "VANTOR_TIRSA_<name>" first and "VANTOR_<name>" second,
// and a first one present but false does not hide a true second one.
// Setting a property that carries the ModifyIndication qualifier sends a
// modification indication. AssociationOps is the same for associations.
#ifndef COM_VANTOR_PELK_TIRSA_FRAMEWORK_INSTANCEOPS_H
#define COM_VANTOR_PELK_TIRSA_FRAMEWORK_INSTANCEOPS_H

#include <new>
#include <string>

#include "com/vantor/pelk/tirsa/api/base/AssociationOps.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"

namespace com::vantor::pelk::tirsa::api {
class PropertyDef;
}

namespace com::vantor::pelk::tirsa::framework {

class InstanceOps : public virtual api::base::InstanceOps {
public:
    static const char* const CLASS_NAME;  // "InstanceOps"

    std::string getNamespace() const override;
    api::SessionRef getSession() const override;
    void assurePopulated() override;
    bool invalidate() override;
    CI_AutoPtr_U<api::ConstPropertyIterator> getProperties(bool populate) const override;
    api::FoundProperty findProperty(const std::string& name) const override;
    void removeProperty(const std::string& name) override;
    void setProperty(const std::string& name, const api::Value& value) override;
    void setProperties(const api::PropertySet& properties) override;
    std::string instanceName() const override;
    void releaseRef() const override;
    bool releaseRef(const std::nothrow_t&) const override;

    api::PropertySet getConstraints() const;
    void setConstraints(const api::PropertySet& constraints);

    static bool hasManagedInstanceQualifier(const api::ClassDef& classDef);
    static bool hasCreateIndicationQualifier(const api::ClassDef& classDef);
    static bool hasDeleteIndicationQualifier(const api::ClassDef& classDef);
    static bool hasModifyIndicationQualifier(const api::PropertyDef& propertyDef);
    static bool hasDynamicReadQualifier(const api::PropertyDef& propertyDef);
    static bool hasDynamicReadQualifierInAnyProperties(const api::ClassDef& classDef);
    static bool hasModifyIndicationQualifierInAnyProperties(const api::ClassDef& classDef);

protected:
    explicit InstanceOps(const api::SessionRef& session);
    InstanceOps(const InstanceOps& other);
    explicit InstanceOps(const api::base::InstanceOps& other);
    InstanceOps& operator=(const InstanceOps& other);
    ~InstanceOps() override;

    bool isSparse() const override;
    void privilegedSetProperty(const std::string& name, const api::Value& value) override;
    void setKeyProperties(const api::PropertySet& keys);

private:
    static bool hasBooleanQualifier(const api::ClassDef& classDef, const char* name);
    static bool hasBooleanQualifier(const api::PropertyDef& propertyDef, const char* name);
    // Whether this object is a registered managed instance.
    bool isLockRequired() const;
};

class AssociationOps : public InstanceOps, public api::base::AssociationOps {
public:
    static const char* const CLASS_NAME;  // "AssociationOps"

protected:
    explicit AssociationOps(const api::SessionRef& session);
    ~AssociationOps() override;
};

}  // namespace com::vantor::pelk::tirsa::framework

#endif
