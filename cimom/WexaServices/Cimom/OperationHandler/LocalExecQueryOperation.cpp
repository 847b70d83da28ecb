#include "LocalExecQueryOperation.h"

namespace qumo {

LocalExecQueryOperation::LocalExecQueryOperation(const WXNString& nameSpace, const WXNString& filterQueryLanguage,
                            const WXNString& filterQuery,
                            const WXNSmrPtr<qumo::security::ISecurityToken>& pToken, unsigned int bounds)
    : ExecQueryOperationBase(nullptr, bounds)
{
    setNameSpace(nameSpace);
    setAuthorization(pToken);
    setFilterQueryLanguage(filterQueryLanguage);
    setFilterQuery(filterQuery);
}

LocalExecQueryOperation::~LocalExecQueryOperation() {}

bool LocalExecQueryOperation::isValid() const
{
    return true;
}

void LocalExecQueryOperation::writeResponse(WXNGenericHTTPOStream&) {}

}  // namespace qumo
