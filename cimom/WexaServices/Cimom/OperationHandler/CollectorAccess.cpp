#include "CollectorAccess.h"

#include <cstring>
#include <typeinfo>

#include "AccessDenials.h"
#include "CQumoOperationHandler.h"
#include "CWexaBaseObject.h"
#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaObject.h"
#include "IQumoServer.h"
#include "IWexaNameSpacePath.h"
#include "OperationHandlerSupport.h"

namespace qumo {

namespace {

void appendText(std::string& key, const WXNString& text)
{
    key.append(text.buffer() != nullptr ? text.buffer() : "", text.length());
}

// The local path of a namespace path of the object model's own class, as
// getLocalNameSpacePath() gives it: the components joined by '/'. False
// when a component holds a NUL (whose join the string class cuts short).
bool plainNameSpaceText(const IWexaNameSpacePath& path, size_t count, std::string& text)
{
    text.clear();
    for (size_t i = 0; i < count; ++i) {
        const WXNString component = path.getNameSpaceAt(i);
        if (component.length() != 0 &&
            std::memchr(component.buffer(), '\0', component.length()) != nullptr)
            return false;
        appendText(text, component);
        if (i + 1 < count)
            text.push_back('/');
    }
    return true;
}

}  // namespace

const WXNSmrPtr<IWexaInstanceName>& PathDecisions::nameOf(
    const IWexaObject& instance, std::optional<WXNSmrPtr<IWexaInstanceName> >& held)
{
    // The general-purpose object keeps its name: no counted copy to make.
    const std::type_info& type = typeid(instance);
    if (type == typeid(CWexaObject) || type == typeid(CWexaBaseObject))
        return static_cast<const CWexaBaseObject&>(instance).storedInstanceName();
    held.emplace(instance.getInstanceName());
    return *held;
}

bool PathDecisions::allowed(IQumoServer& server, WXNSmrPtr<IWexaOperation>& operation,
                            const WXNSmrPtr<IWexaInstanceName>& path, const WXNString& className)
{
    const AccessDenials::Listing listing;
    if (path.IsNull()) {
        if (server.checkRequestorAccess(path, operation->getAuthorization(), operation, true))
            return true;
        CollectorAccess::logDenied(className);
        return false;
    }
    _key.clear();
    const IWexaInstanceName& name = *path;
    // The object model's own name is read in place: a provider's thousands
    // of instances would otherwise each cost counted copies and a built
    // namespace string, only to find the answer already known.
    const CWexaInstanceName* plain = typeid(name) == typeid(CWexaInstanceName)
                                         ? static_cast<const CWexaInstanceName*>(&name)
                                         : nullptr;
    const WXNSmrPtr<IWexaNameSpacePath>* pathHeld =
        plain != nullptr ? &plain->storedNameSpacePath() : nullptr;
    if (pathHeld == nullptr || (!pathHeld->IsNull() && !appendPlainNameSpace(*pathHeld))) {
        WXNSmrPtr<IWexaNameSpacePath> nameSpacePath = name.getNameSpacePath();
        if (!nameSpacePath.IsNull())
            appendText(_key, nameSpacePath->getLocalNameSpacePath());
    }
    _key.push_back('\0');
    if (plain != nullptr)
        appendText(_key, plain->storedClassName());
    else
        appendText(_key, name.getClassname());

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

bool PathDecisions::appendPlainNameSpace(const WXNSmrPtr<IWexaNameSpacePath>& path)
{
    const IWexaNameSpacePath& plain = *path;
    if (typeid(plain) != typeid(CWexaNameSpacePath))
        return false;
    // Such a path only ever gains components: the same path with as many
    // components as before has the same text. Providers mostly share one
    // path among all their instances; reading its components for each
    // would count their shared strings up and down from every thread.
    const size_t count = plain.getNumberOfNameSpaces();
    if (path.Get() != _lastPath.Get() || count != _lastPathCount) {
        if (!plainNameSpaceText(plain, count, _scratch))
            return false;
        _lastPath = path;
        _lastPathCount = count;
        _lastPathText.swap(_scratch);
    }
    _key.append(_lastPathText);
    return true;
}

bool CollectorAccess::classAllowed(IQumoServer& server, const WXNSmrPtr<IWexaOperation>& operation,
                                   const WXNString& className)
{
    return classAllowed(server, operation, operation->getNameSpace(), className);
}

bool CollectorAccess::classAllowed(IQumoServer& server, const WXNSmrPtr<IWexaOperation>& operation,
                                   const WXNString& nameSpace, const WXNString& className)
{
    const AccessDenials::Listing listing;
    return server.checkRequestorAccess(CQumoOperationHandler::authTypeClass, nameSpace, className,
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
