#include "NonNativeRegistrationHandler.h"

#include <exception>
#include <string>
#include <vector>

#include "IProvider.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNLog.h"
#include "WexaBaseException.h"
#include "WexaProviderInfo.h"
#include "WexaProviderPluginManager.h"

namespace {

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string text(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

// The full path text; a path without a namespace (a class-based or
// creation subscription's) cannot give one and gives its plain text.
WXNString pathText(const WXNSmrPtr<IWexaInstanceName>& instanceName)
{
    if (instanceName.IsNull())
        return "<NULL>";
    try {
        return instanceName->toFullPathString();
    } catch (...) {
    }
    return instanceName->toString();
}

}  // namespace

NonNativeRegistrationHandler::NonNativeRegistrationHandler(
    WXNSmrPtr<IWexaInstanceName> instanceName, IWexaIndication::IndicationType indicationType,
    WXNSmrPtr<IWexaSubscriptionFilter> filter, WXNSmrPtr<IWexaSubscriber> callBackInterface)
    : instanceName(instanceName),
      indicationType(indicationType),
      filter(filter),
      callBackInterface(callBackInterface),
      match(false)
{
}

NonNativeRegistrationHandler::~NonNativeRegistrationHandler() {}

const char* NonNativeRegistrationHandler::getProviderNamePrefix()
{
    return "TirsaProvider:";
}

bool NonNativeRegistrationHandler::registerObserver(bool raise)
{
    return registerOrDeregisterValidate(raise, true);
}

bool NonNativeRegistrationHandler::deregisterObserver(bool raise)
{
    return registerOrDeregisterValidate(raise, false);
}

void NonNativeRegistrationHandler::setMatch()
{
    match = false;
    if (filter.IsNull())
        return;
    WXNSmrPtr<WXNValSlist<WXNString> > items = filter->getFilterList();
    if (items.IsNull() || items->entries() == 0)
        return;
    classPath = items->at(0);
    const std::string path = text(classPath);
    const size_t pos = path.find(':');
    if (pos == std::string::npos || pos == 0 || pos + 1 == path.size())
        return;
    for (size_t i = 0; i < pos; ++i) {
        const char c = path[i];
        const bool ok = isLetter(c) || c == '_' || c == '/' || (i > 0 && isDigit(c));
        if (!ok)
            return;
    }
    for (size_t i = pos + 1; i < path.size(); ++i) {
        const char c = path[i];
        const bool ok = isLetter(c) || c == '_' || (i > pos + 1 && isDigit(c));
        if (!ok)
            return;
    }
    nameSpace = path.substr(0, pos).c_str();
    className = path.substr(pos + 1).c_str();
    match = true;
}

bool NonNativeRegistrationHandler::_call(qumo::IProvider& provider, bool subscribe,
                                         WXNString& resultText)
{
    try {
        WXNSmrPtr<IWexaValue> answer =
            subscribe ? provider.registerObserver(instanceName, callBackInterface, indicationType,
                                                  filter, WXNTransaction())
                      : provider.deregisterObserver(instanceName, callBackInterface,
                                                    indicationType, filter, WXNTransaction());
        if (!answer.IsNull() && !answer->getType().IsNull() &&
            answer->getType()->getName().equalsIgnoreCase("boolean") && answer->getAsBool())
            return true;
        resultText = "failure";
    } catch (...) {
        resultText = "exception";
    }
    return false;
}

void NonNativeRegistrationHandler::registerOrDeregister(bool subscribe)
{
    setMatch();
    if (!match)
        return;
    if (indicationType != IWexaIndication::IndicationChange &&
        indicationType != IWexaIndication::IndicationCreation &&
        indicationType != IWexaIndication::IndicationDestruction) {
        error = "Unsupported indication type";
        return;
    }
    const uint64_t n = filter->getFilterList()->entries();
    if ((indicationType == IWexaIndication::IndicationChange && n == 0) ||
        (indicationType != IWexaIndication::IndicationChange && n != 1)) {
        error = WXNString("Unexpected number of filters (") + WXNString::i64toa(n, 10) +
                ") for indication type";
        return;
    }
    if (callBackInterface.IsNull()) {
        error = "Null callback";
        return;
    }
    WexaProviderList::ProviderList providers;
    try {
        WexaProviderPluginManager* manager = WexaProviderPluginManager::getWexaProviderPluginManager();
        if (manager != nullptr)
            providers = manager->locateProviders(nameSpace, className);
    } catch (...) {
        providers = WexaProviderList::ProviderList();
    }
    if (providers.IsNull() || providers->entries() == 0) {
        error = WXNString("Could not locate any provider owning classpath \"") + classPath + "\"";
        return;
    }
    bool found = false;
    std::vector<qumo::IProvider*> done;
    WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > it(*providers);
    while (it()) {
        const WXNSmrPtr<WexaProviderInfo>& info = it.key();
        if (info.IsNull() || info->getProvider() == nullptr)
            continue;
        const WXNString name = info->getName();
        if (!name.beginsWith(getProviderNamePrefix(), 0))
            continue;
        found = true;
        WXNString resultText;
        if (_call(*info->getProvider(), subscribe, resultText)) {
            done.push_back(info->getProvider());
            continue;
        }
        error += WXNString(" provider.") + (subscribe ? "" : "de") +
                 "registerObserver for provider " + name + " returned " + resultText;
    }
    if (!found) {
        error = "Could not locate non-native provider(s) with given classpath";
        return;
    }
    // A registration the caller is told failed must not stay at the
    // providers that took it.
    if (subscribe && !error.isNull()) {
        for (qumo::IProvider* provider : done) {
            WXNString ignored;
            _call(*provider, false, ignored);
        }
    }
}

bool NonNativeRegistrationHandler::registerOrDeregisterValidate(bool raise, bool subscribe)
{
    registerOrDeregister(subscribe);
    if (error.isNull())
        return match;
    const WXNString operation = WXNString(subscribe ? "" : "de") + "registerObserver";
    WXNString message = WXNString("An error occurred while calling ") +
                        "NonNativeRegistrationHandler" + "::" + operation + " detail: " + error +
                        " instanceName: " + pathText(instanceName) +
                        " indicationType: " +
                        WXNString::i64toa(static_cast<int64_t>(indicationType), 10) +
                        ". classPath: " + classPath;
    WXNLog::log(WXNString("NonNativeRegistrationHandler::") + operation, message,
                WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    if (raise)
        throw WexaBaseException("NonNativeRegistrationHandler", "QUMO", operation, message, 1);
    return false;
}
