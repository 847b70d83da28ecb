// qumo::LocalExecQueryOperation: the in-process ExecQuery: the instances a query selects go into its collection; it has no class name. Server code builds it with the
// caller's security token and hands it straight to the operation handler
// (it has no handler context, so process never calls the handler), then
// reads the results from the object.
// bounds is the slot bound of its collection (0: unbounded); a caller that
// reads only after the handler call returns passes 0.
//
// Ownership: created with new and held through WXNSmrPtr, shared with the
// handler's provider threads. Thread-safety: that of its base.
#ifndef QUMO_LOCAL_EXEC_QUERY_OPERATION_H
#define QUMO_LOCAL_EXEC_QUERY_OPERATION_H

#include "ISecurityToken.h"
#include "IWexaInstanceName.h"
#include "ExecQueryOperationBase.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNGenericHTTPOStream;

namespace qumo {

class LocalExecQueryOperation : public ExecQueryOperationBase {
public:
    LocalExecQueryOperation(const WXNString& nameSpace, const WXNString& filterQueryLanguage,
                            const WXNString& filterQuery,
                            const WXNSmrPtr<qumo::security::ISecurityToken>& pToken, unsigned int bounds);
    ~LocalExecQueryOperation() override;

    bool isValid() const override;
    // Writes nothing: the caller reads the results.
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

private:
    LocalExecQueryOperation(const LocalExecQueryOperation&) = delete;
    LocalExecQueryOperation& operator=(const LocalExecQueryOperation&) = delete;
};

}  // namespace qumo

#endif
