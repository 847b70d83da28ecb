#include "com/vantor/pelk/tirsa/framework/OperationFactory.h"

#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"

namespace com::vantor::pelk::tirsa::framework {

const char* const OperationFactory::MethodNames::enumerateInstances = "EnumerateInstances";
const char* const OperationFactory::MethodNames::enumerateInstanceNames = "EnumerateInstanceNames";
const char* const OperationFactory::MethodNames::getInstance = "GetInstance";
const char* const OperationFactory::MethodNames::createInstance = "CreateInstance";
const char* const OperationFactory::MethodNames::deleteInstance = "DeleteInstance";
const char* const OperationFactory::MethodNames::associators = "Associators";
const char* const OperationFactory::MethodNames::associatorNames = "AssociatorNames";
const char* const OperationFactory::MethodNames::references = "References";
const char* const OperationFactory::MethodNames::referenceNames = "ReferenceNames";
const char* const OperationFactory::MethodNames::getProperty = "GetProperty";
const char* const OperationFactory::MethodNames::setProperty = "SetProperty";
const char* const OperationFactory::MethodNames::getKeyProperty = "GetKeyProperty";

const char* const OperationFactory::PropertyNames::methodName = "MethodName";
const char* const OperationFactory::PropertyNames::objectClass = "ObjectClass";
const char* const OperationFactory::PropertyNames::resultClass = "ResultClass";
const char* const OperationFactory::PropertyNames::role = "Role";
const char* const OperationFactory::PropertyNames::sourceInstance = "SourceInstance";
const char* const OperationFactory::PropertyNames::resultRole = "ResultRole";
const char* const OperationFactory::PropertyNames::associationClass = "AssociationClass";

namespace {

using api::Type;
typedef OperationFactory::PropertyNames Names;
typedef OperationFactory::MethodNames Methods;

// The definitions of every property an operation carries, made at load.
struct Definitions {
    explicit Definitions(const char* name) : def(name, Type::TYPE_STRING, nullptr, nullptr, nullptr, api::Value()) {}
    api::meta::PropertyDef def;
};

const Definitions methodNameDef(Names::methodName);
const Definitions objectClassDef(Names::objectClass);
const Definitions resultClassDef(Names::resultClass);
const Definitions associationClassDef(Names::associationClass);
const Definitions sourceInstanceDef(Names::sourceInstance);
const Definitions roleDef(Names::role);
const Definitions resultRoleDef(Names::resultRole);

// Builds one operation, property by property.
class Builder {
public:
    Builder() : op(new api::Transaction::Operation()) {}
    Builder& add(const Definitions& d, const std::string& text)
    {
        op->add(api::Property(d.def, api::Value(text, Type::TYPE_STRING)));
        return *this;
    }
    OperationFactory::OperationRef done() const { return OperationFactory::OperationRef(op.get()); }

private:
    bexl::mem::RcoRef<api::Transaction::Operation> op;
};

OperationFactory::OperationRef byClass(const char* method, const api::ClassDef& classDef)
{
    return Builder().add(methodNameDef, method).add(objectClassDef, classDef.getFqName()).done();
}

OperationFactory::OperationRef byName(const char* method, const std::string& instanceName)
{
    const std::string className = api::InstanceName::getClassName(instanceName);
    return Builder().add(methodNameDef, method).add(objectClassDef, className).done();
}

}  // namespace

OperationFactory::OperationRef OperationFactory::createEnumerateInstancesOperation(
    const api::ClassDef& classDef)
{
    return byClass(Methods::enumerateInstances, classDef);
}

OperationFactory::OperationRef OperationFactory::createGetInstanceOperation(
    const std::string& instanceName)
{
    return byName(Methods::getInstance, instanceName);
}

OperationFactory::OperationRef OperationFactory::createCreateInstanceOperation(
    const std::string& instanceName)
{
    return byName(Methods::createInstance, instanceName);
}

OperationFactory::OperationRef OperationFactory::createCreateInstanceOperation(
    const api::ClassDef& classDef)
{
    return byClass(Methods::createInstance, classDef);
}

OperationFactory::OperationRef OperationFactory::createDeleteInstanceOperation(
    const std::string& instanceName)
{
    return byName(Methods::deleteInstance, instanceName);
}

OperationFactory::OperationRef OperationFactory::createGetPropertyOperation(
    const api::ClassDef& classDef)
{
    return byClass(Methods::getProperty, classDef);
}

OperationFactory::OperationRef OperationFactory::createSetPropertyOperation(
    const api::ClassDef& classDef)
{
    return byClass(Methods::setProperty, classDef);
}

OperationFactory::OperationRef OperationFactory::createGetKeyPropertyOperation(
    const api::ClassDef& classDef)
{
    return byClass(Methods::getKeyProperty, classDef);
}

OperationFactory::OperationRef OperationFactory::createAssociatorsOperation(
    const api::ConstInstanceRef& sourceInstance, const api::ClassDef& assocClass,
    const api::ClassDef& resultClass, const std::string& role, const std::string& resultRole)
{
    return Builder()
        .add(methodNameDef, Methods::associators)
        .add(objectClassDef, sourceInstance->getClass().getFqName())
        .add(roleDef, role)
        .add(resultRoleDef, resultRole)
        .add(resultClassDef, resultClass.getFqName())
        .add(associationClassDef, assocClass.getFqName())
        .add(sourceInstanceDef, sourceInstance->instanceName())
        .done();
}

OperationFactory::OperationRef OperationFactory::createReferencesOperation(
    const api::ConstInstanceRef& sourceInstance, const api::ClassDef& resultClass,
    const std::string& role)
{
    return Builder()
        .add(methodNameDef, Methods::references)
        .add(objectClassDef, sourceInstance->getClass().getFqName())
        .add(roleDef, role)
        .add(resultClassDef, resultClass.getFqName())
        .add(sourceInstanceDef, sourceInstance->instanceName())
        .done();
}

OperationFactory::OperationRef OperationFactory::createRequestOperation(
    const std::string& className, const std::string& operationName)
{
    return Builder().add(objectClassDef, className).add(methodNameDef, operationName).done();
}

OperationFactory::OperationRef OperationFactory::createRequestOperation(
    const api::ClassDef& classDef, const std::string& operationName)
{
    return Builder()
        .add(objectClassDef, classDef.getFqName())
        .add(methodNameDef, operationName)
        .done();
}

}  // namespace com::vantor::pelk::tirsa::framework
