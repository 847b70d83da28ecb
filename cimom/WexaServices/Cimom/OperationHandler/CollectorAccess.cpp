#include "CollectorAccess.h"

#include "CQumoOperationHandler.h"
#include "IQumoServer.h"
#include "IWexaNameSpacePath.h"
#include "OperationHandlerSupport.h"

namespace qumo {

bool PathDecisions::allowed(IQumoServer& server, WXNSmrPtr<IWexaOperation>& operation,
                            const WXNSmrPtr<IWexaInstanceName>& path, const WXNString& className)
{
    if (path.IsNull()) {
        if (server.checkRequestorAccess(path, operation->getAuthorization(), operation, true))
            return true;
        CollectorAccess::logDenied(className);
        return false;
    }
    _key.clear();
    WXNSmrPtr<IWexaNameSpacePath> nameSpacePath = path->getNameSpacePath();
    if (!nameSpacePath.IsNull()) {
        const WXNString nameSpace = nameSpacePath->getLocalNameSpacePath();
        _key.append(nameSpace.buffer() != nullptr ? nameSpace.buffer() : "", nameSpace.length());
    }
    _key.push_back('\0');
    const WXNString& pathClass = path->getClassname();
    _key.append(pathClass.buffer() != nullptr ? pathClass.buffer() : "", pathClass.length());

    bool answer;
    if (!_lastKey.empty() && _key == _lastKey) {
        answer = _lastAnswer;
    } else {
        auto known = _answers.find(_key);
        if (known != _answers.end()) {
            answer = known->second;
        } else {
            answer = server.checkRequestorAccess(path, operation->getAuthorization(), operation,
                                                 true);
            _answers.emplace(_key, answer);
        }
        _lastKey = _key;
        _lastAnswer = answer;
    }
    if (!answer)
        CollectorAccess::logDenied(className);
    return answer;
}

bool CollectorAccess::classAllowed(IQumoServer& server, const WXNSmrPtr<IWexaOperation>& operation,
                                   const WXNString& className)
{
    return server.checkRequestorAccess(CQumoOperationHandler::authTypeClass,
                                       operation->getNameSpace(), className,
                                       operation->getOperationName(),
                                       operation->getAuthorization(), true);
}

bool CollectorAccess::checksAccess()
{
    return serverrules::authenticationEnabled(true);
}

void CollectorAccess::logDenied(const WXNString& className)
{
    OperationHandlerSupport::log("add", "Denied user access to class: " + className,
                                 WexaTraceLog::WEXA_INFORMATION);
}

}  // namespace qumo
