// com::vantor::pelk::tirsa::framework::OperationFactory: describes an
// instance operation the framework is about to perform, as an object-layer
// transaction operation holding string properties ("MethodName",
// "ObjectClass" and, for association walks, roles, classes and the source
// instance), so that a session's getTransaction can tell what is requested.
// Stateless; any thread. The name tables are exported for consumers.
#ifndef COM_VANTOR_PELK_TIRSA_FRAMEWORK_OPERATIONFACTORY_H
#define COM_VANTOR_PELK_TIRSA_FRAMEWORK_OPERATIONFACTORY_H

#include <string>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"
#include "com/vantor/pelk/tirsa/api/Transaction.h"

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
}

namespace com::vantor::pelk::tirsa::framework {

class OperationFactory {
public:
    typedef bexl::mem::ConstRcoRef<api::Transaction::Operation> OperationRef;

    struct MethodNames {
        static const char* const enumerateInstances;      // "EnumerateInstances"
        static const char* const enumerateInstanceNames;  // "EnumerateInstanceNames"
        static const char* const getInstance;             // "GetInstance"
        static const char* const createInstance;          // "CreateInstance"
        static const char* const deleteInstance;          // "DeleteInstance"
        static const char* const associators;             // "Associators"
        static const char* const associatorNames;         // "AssociatorNames"
        static const char* const references;              // "References"
        static const char* const referenceNames;          // "ReferenceNames"
        static const char* const getProperty;             // "GetProperty"
        static const char* const setProperty;             // "SetProperty"
        static const char* const getKeyProperty;          // "GetKeyProperty"
    };
    struct PropertyNames {
        static const char* const methodName;        // "MethodName"
        static const char* const objectClass;       // "ObjectClass"
        static const char* const resultClass;       // "ResultClass"
        static const char* const role;              // "Role"
        static const char* const sourceInstance;    // "SourceInstance"
        static const char* const resultRole;        // "ResultRole"
        static const char* const associationClass;  // "AssociationClass"
    };

    static OperationRef createEnumerateInstancesOperation(const api::ClassDef& classDef);
    static OperationRef createGetInstanceOperation(const std::string& instanceName);
    static OperationRef createCreateInstanceOperation(const std::string& instanceName);
    static OperationRef createCreateInstanceOperation(const api::ClassDef& classDef);
    static OperationRef createDeleteInstanceOperation(const std::string& instanceName);
    static OperationRef createGetPropertyOperation(const api::ClassDef& classDef);
    static OperationRef createSetPropertyOperation(const api::ClassDef& classDef);
    static OperationRef createGetKeyPropertyOperation(const api::ClassDef& classDef);
    static OperationRef createAssociatorsOperation(const api::ConstInstanceRef& sourceInstance,
                                                   const api::ClassDef& assocClass,
                                                   const api::ClassDef& resultClass,
                                                   const std::string& role,
                                                   const std::string& resultRole);
    static OperationRef createReferencesOperation(const api::ConstInstanceRef& sourceInstance,
                                                  const api::ClassDef& resultClass,
                                                  const std::string& role);
    static OperationRef createRequestOperation(const std::string& className,
                                               const std::string& operationName);
    static OperationRef createRequestOperation(const api::ClassDef& classDef,
                                               const std::string& operationName);
};

}  // namespace com::vantor::pelk::tirsa::framework

#endif
