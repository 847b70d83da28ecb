// qumo::LocalEnumerateClassesOperation: the in-process EnumerateClasses: the
// class definitions of a namespace (or below a class) stream into its
// collection. Server code builds it with the caller's security token and
// hands it straight to the operation handler's handleEnumerateClasses (it
// has no handler context, so process never calls the handler), then reads
// the classes from the object. LocalOnly and IncludeQualifiers are false;
// the collection has no bound.
//
// Ownership: created with new and held through WXNSmrPtr, shared with the
// handler. Thread-safety: that of its base.
#ifndef QUMO_LOCAL_ENUMERATE_CLASSES_OPERATION_H
#define QUMO_LOCAL_ENUMERATE_CLASSES_OPERATION_H

#include "ISecurityToken.h"
#include "WexaEnumerateClassesOperationBase.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class WXNGenericHTTPOStream;

namespace qumo {

class LocalEnumerateClassesOperation : public WexaEnumerateClassesOperationBase {
public:
    // An empty class name starts at the namespace's root classes.
    LocalEnumerateClassesOperation(const WXNString& ns,
                                   const WXNSmrPtr<qumo::security::ISecurityToken>& pToken,
                                   const WXNString& classname, bool deepInheritance, bool classOrigin);
    ~LocalEnumerateClassesOperation() override;

    bool isValid() const override;
    // Writes nothing: the caller reads the results.
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    LocalEnumerateClassesOperation(const LocalEnumerateClassesOperation&) = delete;
    LocalEnumerateClassesOperation& operator=(const LocalEnumerateClassesOperation&) = delete;
};

}  // namespace qumo

#endif
