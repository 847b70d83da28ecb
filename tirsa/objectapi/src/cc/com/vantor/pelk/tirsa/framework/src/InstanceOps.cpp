#include "com/vantor/pelk/tirsa/framework/InstanceOps.h"

#include "FrameworkLog.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/framework/IndicationManager.h"
#include "com/vantor/pelk/tirsa/framework/LockHolder.h"
#include "com/vantor/pelk/tirsa/framework/ManagedInstance.h"

namespace com::vantor::pelk::tirsa::framework {

const char* const InstanceOps::CLASS_NAME = "InstanceOps";
const char* const AssociationOps::CLASS_NAME = "AssociationOps";

namespace {

typedef api::base::InstanceOps Base;

// The two accepted names of each framework qualifier, the first tried first.
struct QualifierNames {
    const char* first;
    const char* second;
};
const QualifierNames MANAGED_INSTANCE = {"VANTOR_TIRSA_ManagedInstance", "VANTOR_ManagedInstance"};
const QualifierNames CREATE_INDICATION = {"VANTOR_TIRSA_CreateIndication",
                                          "VANTOR_CreateIndication"};
const QualifierNames DELETE_INDICATION = {"VANTOR_TIRSA_DeleteIndication",
                                          "VANTOR_DeleteIndication"};
const QualifierNames MODIFY_INDICATION = {"VANTOR_TIRSA_ModifyIndication",
                                          "VANTOR_ModifyIndication"};
const QualifierNames DYNAMIC_READ = {"VANTOR_TIRSA_DynamicRead", "VANTOR_DynamicRead"};

bool isTrue(const api::Qualifier* qualifier)
{
    return qualifier != nullptr && qualifier->getValue().getBoolean();
}

// Takes the session lock for one operation when the instance needs it.
class Scope {
public:
    Scope(const InstanceOps& instance, bool lockRequired, LockHolder::LockRequest request)
        : holder(lockRequired, instance.getSession())
    {
        holder.requestLock(request);
    }

private:
    LockHolder holder;
};

}  // namespace

bool InstanceOps::hasBooleanQualifier(const api::ClassDef& classDef, const char* name)
{
    return isTrue(classDef.findQualifier(name, false));
}

bool InstanceOps::hasBooleanQualifier(const api::PropertyDef& propertyDef, const char* name)
{
    return isTrue(propertyDef.findQualifier(name));
}

#define FW_QUALIFIER_TEST(function, Definition, names)                                    \
    bool InstanceOps::function(const Definition& definition)                              \
    {                                                                                     \
        return hasBooleanQualifier(definition, names.first) ||                            \
               hasBooleanQualifier(definition, names.second);                             \
    }

FW_QUALIFIER_TEST(hasManagedInstanceQualifier, api::ClassDef, MANAGED_INSTANCE)
FW_QUALIFIER_TEST(hasCreateIndicationQualifier, api::ClassDef, CREATE_INDICATION)
FW_QUALIFIER_TEST(hasDeleteIndicationQualifier, api::ClassDef, DELETE_INDICATION)
FW_QUALIFIER_TEST(hasModifyIndicationQualifier, api::PropertyDef, MODIFY_INDICATION)
FW_QUALIFIER_TEST(hasDynamicReadQualifier, api::PropertyDef, DYNAMIC_READ)

#undef FW_QUALIFIER_TEST

namespace {

template <class Test>
bool anyProperty(const api::ClassDef& classDef, Test test)
{
    const CI_AutoPtr_U<api::ConstPropertyDefIterator> it = classDef.getProperties(false);
    while (it->hasNext())
        if (test(it->next()))
            return true;
    return false;
}

}  // namespace

bool InstanceOps::hasDynamicReadQualifierInAnyProperties(const api::ClassDef& classDef)
{
    return anyProperty(classDef, &InstanceOps::hasDynamicReadQualifier);
}

bool InstanceOps::hasModifyIndicationQualifierInAnyProperties(const api::ClassDef& classDef)
{
    return anyProperty(classDef, &InstanceOps::hasModifyIndicationQualifier);
}

InstanceOps::InstanceOps(const api::SessionRef& session) : Base(session) {}

InstanceOps::InstanceOps(const InstanceOps& other)
    : bexl::mem::RefCntObject(other), api::Instance(other), Base(other)
{
}

InstanceOps::InstanceOps(const api::base::InstanceOps& other)
    : bexl::mem::RefCntObject(other), api::Instance(other), Base(other)
{
}

InstanceOps::~InstanceOps() {}

InstanceOps& InstanceOps::operator=(const InstanceOps& other)
{
    Scope lock(other, other.isLockRequired(), LockHolder::WriteLockRequest);
    Base::operator=(other);
    return *this;
}

bool InstanceOps::isLockRequired() const
{
    const ManagedInstance* managed = dynamic_cast<const ManagedInstance*>(this);
    return managed != nullptr && managed->isManagedInstanceRegistered();
}

std::string InstanceOps::getNamespace() const
{
    Scope lock(*this, isLockRequired(), LockHolder::ReadLockRequest);
    return Base::getNamespace();
}

api::SessionRef InstanceOps::getSession() const
{
    return Base::getSession();
}

void InstanceOps::assurePopulated()
{
    Scope lock(*this, isLockRequired(), LockHolder::WriteLockRequest);
    Base::assurePopulated();
}

bool InstanceOps::invalidate()
{
    Scope lock(*this, isLockRequired(), LockHolder::WriteLockRequest);
    return Base::invalidate();
}

CI_AutoPtr_U<api::ConstPropertyIterator> InstanceOps::getProperties(bool populate) const
{
    const bool required = isLockRequired();
    bool write = false;
    if (required)
        write = hasDynamicReadQualifierInAnyProperties(getClass()) || (populate && isSparse());
    Scope lock(*this, required,
               write ? LockHolder::WriteLockRequest : LockHolder::ReadLockRequest);
    return Base::getProperties(populate);
}

api::FoundProperty InstanceOps::findProperty(const std::string& name) const
{
    const bool required = isLockRequired();
    const api::PropertyDef& definition = getClass().getProperty(name, false);
    const bool write =
        required && (hasDynamicReadQualifier(definition) || (!definition.isKey() && isSparse()));
    Scope lock(*this, required,
               write ? LockHolder::WriteLockRequest : LockHolder::ReadLockRequest);
    return Base::findProperty(name);
}

void InstanceOps::removeProperty(const std::string& name)
{
    Scope lock(*this, isLockRequired(), LockHolder::WriteLockRequest);
    Base::removeProperty(name);
}

void InstanceOps::setProperty(const std::string& name, const api::Value& value)
{
    Scope lock(*this, isLockRequired(), LockHolder::WriteLockRequest);
    Base::setProperty(name, value);
    if (!hasModifyIndicationQualifier(getClass().getProperty(name, false)))
        return;
    IndicationManager& manager = IndicationManager::getInstance();
    FW_DEBUG("Sending InstModification for " << instanceName() << " due to setProperty(" << name
                                             << ")");
    manager.sendInstModification(api::InstanceRef(this), api::InstanceRef());
}

void InstanceOps::setProperties(const api::PropertySet& properties)
{
    Scope lock(*this, isLockRequired(), LockHolder::WriteLockRequest);
    Base::setProperties(properties);
    if (!hasModifyIndicationQualifierInAnyProperties(getClass()))
        return;
    IndicationManager& manager = IndicationManager::getInstance();
    FW_DEBUG("Sending InstModification for " << instanceName() << " due to setProperties()");
    manager.sendInstModification(api::InstanceRef(this), api::InstanceRef());
}

std::string InstanceOps::instanceName() const
{
    Scope lock(*this, isLockRequired(), LockHolder::ReadLockRequest);
    return Base::instanceName();
}

bool InstanceOps::isSparse() const
{
    Scope lock(*this, isLockRequired(), LockHolder::ReadLockRequest);
    return Base::isSparse();
}

void InstanceOps::privilegedSetProperty(const std::string& name, const api::Value& value)
{
    Scope lock(*this, isLockRequired(), LockHolder::WriteLockRequest);
    Base::privilegedSetProperty(name, value);
}

void InstanceOps::releaseRef() const
{
    Base::releaseRef();
}

bool InstanceOps::releaseRef(const std::nothrow_t& tag) const
{
    return Base::releaseRef(tag);
}

api::PropertySet InstanceOps::getConstraints() const
{
    Scope lock(*this, isLockRequired(), LockHolder::ReadLockRequest);
    return Base::getConstraints();
}

void InstanceOps::setConstraints(const api::PropertySet& constraints)
{
    Scope lock(*this, isLockRequired(), LockHolder::WriteLockRequest);
    Base::setConstraints(constraints);
}

void InstanceOps::setKeyProperties(const api::PropertySet& keys)
{
    Scope lock(*this, isLockRequired(), LockHolder::WriteLockRequest);
    Base::setKeyProperties(keys);
}

AssociationOps::AssociationOps(const api::SessionRef& session)
    : api::base::InstanceOps(session), InstanceOps(session), api::base::AssociationOps(session)
{
}

AssociationOps::~AssociationOps() {}

}  // namespace com::vantor::pelk::tirsa::framework
