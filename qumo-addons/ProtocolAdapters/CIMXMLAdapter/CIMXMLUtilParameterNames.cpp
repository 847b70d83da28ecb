// CIMXMLUtil's check of an intrinsic call's parameter names against the
// operation's required and optional names.
#include "AdapterUtils.h"
#include "CIMXMLUtil.h"
#include "WXNCIMParamValue.h"

namespace cimxmlpa {

namespace {

const char* const kSource = "cimxmlpa::CIMXMLUtil::validateParameterNames";

void logFault(const WXNString& method, const char* fault, const WXNString& name)
{
    AdapterUtils::log(kSource, "Operation '" + method + "' " + fault + " '" + name + "'",
                      WexaTraceLog::WEXA_ERROR);
}

}  // namespace

// Every fault gets its own line, so the whole list is walked even after
// the first one.
bool CIMXMLUtil::validateParameterNames(const WXNSmrPtr<WXNCIMMethodCall>& call,
                                        const std::set<WXNString>& requiredParamNames,
                                        const std::set<WXNString>& otherParamNames)
{
    const WXNString& method = call->getMethodName();
    std::set<WXNString> seen;
    bool valid = true;
    for (WXNValSlistIterator<WXNSmrPtr<WXNCIMParamValue> > it(call->getParameterList()); it();) {
        const WXNString& name = it.key()->getName();
        if (requiredParamNames.count(name) == 0 && otherParamNames.count(name) == 0) {
            logFault(method, "has unsupported parameter", name);
            valid = false;
        } else if (!seen.insert(name).second) {
            logFault(method, "has duplicate parameter", name);
            valid = false;
        }
    }
    for (const WXNString& required : requiredParamNames) {
        if (seen.count(required) == 0) {
            logFault(method, "missing required parameter", required);
            valid = false;
        }
    }
    return valid;
}

}  // namespace cimxmlpa
