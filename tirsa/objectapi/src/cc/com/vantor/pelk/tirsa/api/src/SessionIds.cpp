// Session identifiers (instance [":" provider]) and class paths
// ([[http:]//host/]namespace:class).
#include "Exceptions.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/NamespaceNames.h"
#include "com/vantor/pelk/tirsa/api/SessionConfig.h"

namespace com::vantor::pelk::tirsa::api {

namespace {

const char* const HTTP_PREFIX = "http:";
const char* const HTTPS_PREFIX = "https:";
const char* const HOST_OPEN = "//";
const char* const HOST_CLOSE = "/";

bool beginsWith(const std::string& text, const char* lead)
{
    return text.compare(0, std::char_traits<char>::length(lead), lead) == 0;
}

bool badStart(const std::string& part)
{
    return !part.empty() && (part[0] == ':' || part[0] == '/');
}

}  // namespace

std::string MetaSession::getSessionIdDelimiter()
{
    return SessionConfig::VAL_DELIMITER_INSTANCEID_PROVIDERID;
}

std::string MetaSession::getProviderIdDefault()
{
    return SessionConfig::VAL_PROVIDER_DEFAULT;
}

bool MetaSession::decomposeSessionId(const std::string& sessionId, std::string& instanceId,
                                     std::string& providerId, bool throwIfFailed,
                                     bool useDefaultProviderId)
{
    bexl::sys::StackTrack mark("decomposeSessionId()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const std::size_t colon = sessionId.find(':');
    if (sessionId.empty()) {
        if (throwIfFailed)
            Exceptions::throwMissingParam("sessionId");
        return false;
    }
    if (sessionId == ":") {
        if (throwIfFailed)
            Exceptions::throwInvalidParam(sessionId);
        return false;
    }
    bool valid = true;
    if (colon == std::string::npos) {
        instanceId = sessionId;
    } else {
        instanceId = sessionId.substr(0, colon);
        providerId = sessionId.substr(colon + 1);
        if (providerId.find(':') != std::string::npos) {
            if (throwIfFailed)
                Exceptions::throwInvalidParam(providerId);
            valid = false;
        }
    }
    if (providerId.empty()) {
        if (useDefaultProviderId) {
            providerId = SessionConfig::VAL_PROVIDER_DEFAULT;
        } else {
            if (throwIfFailed)
                Exceptions::throwMissingParam("providerId");
            valid = false;
        }
    }
    return valid;
}

bool MetaSession::composeSessionId(std::string& sessionId, const std::string& instanceId,
                                   const std::string& providerId, bool throwIfFailed,
                                   bool useDefaultProviderId)
{
    bexl::sys::StackTrack mark("composeSessionId()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    bool valid = true;
    std::string p;
    if (instanceId.empty()) {
        if (throwIfFailed)
            Exceptions::throwMissingParam("instanceId");
        valid = false;
    } else if (instanceId.find(':') != std::string::npos) {
        if (throwIfFailed)
            Exceptions::throwInvalidParam(instanceId);
        valid = false;
    }
    if (providerId.empty()) {
        if (useDefaultProviderId) {
            p = SessionConfig::VAL_PROVIDER_DEFAULT;
        } else {
            if (throwIfFailed)
                Exceptions::throwMissingParam("providerId");
            valid = false;
        }
    } else if (valid) {
        if (providerId.find(':') == std::string::npos) {
            p = providerId;
        } else if (providerId[0] == ':' && providerId.size() > 1) {
            p = providerId.substr(1);
        } else {
            if (throwIfFailed)
                Exceptions::throwInvalidParam(providerId);
            valid = false;
        }
    }
    if (valid)
        sessionId = instanceId + ":" + p;
    return valid;
}

bool MetaSession::composeClassPath(std::string& classPath, const std::string& class1,
                                   const std::string& namespace1, const std::string& host,
                                   bool throwIfFailed, bool attachHttpPrefixToHost)
{
    classPath.clear();
    std::string bad;
    if ((!namespace1.empty() && class1.empty()) ||
        (!host.empty() && (class1.empty() || namespace1.empty()))) {
        bad = (host.empty() ? std::string() : host + HOST_CLOSE) + namespace1 +
              ClassDef::FQN_DELIM + class1;
    } else if (badStart(class1)) {
        bad = class1;
    } else if (badStart(namespace1)) {
        bad = namespace1;
    } else if (badStart(host)) {
        bad = host;
    }
    if (!bad.empty()) {
        if (throwIfFailed)
            Exceptions::throwInvalidParam(bad);
        return false;
    }
    if (!host.empty()) {
        if (attachHttpPrefixToHost)
            classPath += HTTP_PREFIX;
        classPath += HOST_OPEN;
        classPath += host;
        classPath += HOST_CLOSE;
    }
    classPath += namespace1;
    classPath += ClassDef::FQN_DELIM;
    classPath += class1;
    return true;
}

bool MetaSession::decomposeClassPath(const std::string& classPath, std::string& class1,
                                     std::string& namespace1, std::string& host,
                                     bool throwIfFailed)
{
    bool valid = !classPath.empty();
    std::string w = classPath;
    if (valid) {
        if (beginsWith(w, HTTP_PREFIX))
            w.erase(0, 5);
        else if (beginsWith(w, HTTPS_PREFIX))
            w.erase(0, 6);
        host.clear();
        if (beginsWith(w, HOST_OPEN)) {
            w.erase(0, 2);
            const std::size_t slash = w.find('/');
            if (slash == std::string::npos) {
                valid = false;
            } else {
                host = w.substr(0, slash);
                w = w.substr(slash + 1);
                if (w.find(':') == std::string::npos)
                    valid = false;
            }
        } else if (beginsWith(w, HOST_CLOSE)) {
            valid = false;
        }
        if (w.empty())
            valid = false;
    }
    if (valid) {
        ClassDef::parseFqName(w, class1, namespace1);
        if ((!namespace1.empty() && class1.empty()) ||
            (!host.empty() && (class1.empty() || namespace1.empty())))
            valid = false;
    }
    if (!valid && throwIfFailed)
        Exceptions::throwInvalidParam(classPath);
    return valid;
}

bool MetaSession::decomposeClassPath(const std::string& classPath, std::string& class1,
                                     std::string& namespace1, bool throwIfFailed)
{
    std::string host;
    return decomposeClassPath(classPath, class1, namespace1, host, throwIfFailed);
}

}  // namespace com::vantor::pelk::tirsa::api
