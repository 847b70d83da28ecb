#include "com/vantor/pelk/tirsa/oopp/conf/SessionConfig.h"

namespace com::vantor::pelk::tirsa::oopp {
const char* const NAMESPACE_NAME = "com.vantor.pelk.tirsa.oopp";
}

namespace com::vantor::pelk::tirsa::oopp::provider {
const char* const NAMESPACE_NAME = "com.vantor.pelk.tirsa.oopp.provider";
}

namespace com::vantor::pelk::tirsa::oopp::conf {

const char* const NAMESPACE_NAME = "com.vantor.pelk.tirsa.oopp.conf";

const char* const SessionConfig::CLASS_NAME = "SessionConfig";
const char* const SessionConfig::TAG_OOPP_CONFIG_PATH = "oopp.config.path";
const char* const SessionConfig::TAG_OOPP_CONFIG_PRG_DIR = "oopp.config.prg_dir";
const char* const SessionConfig::TAG_OOPP_PROVIDER_RESTART_ENABLE = "oopp.provider.auto_restart.enable";
const char* const SessionConfig::TAG_OOPP_TRANSACTION_ENABLE = "oopp.transaction.enable";
const char* const SessionConfig::TAG_OOPP_OUTGOING_REQUESTS_ENABLE = "oopp.request.outgoing.enable";
const char* const SessionConfig::TAG_OOPP_NATIVE_PROVIDER = "oopp.native.provider";

SessionConfig::SessionConfig(const bexl::io::Properties& settings, const std::string& sessionId)
    : api::SessionConfig(settings, sessionId)
{
}

SessionConfig::~SessionConfig() = default;

std::string SessionConfig::getOoppConfigPath() const
{
    return string_prop(TAG_OOPP_CONFIG_PATH);
}

std::string SessionConfig::getPrgDir() const
{
    return string_prop(TAG_OOPP_CONFIG_PRG_DIR);
}

bool SessionConfig::isAutoRestartEnabled() const
{
    return bool_prop(TAG_OOPP_PROVIDER_RESTART_ENABLE, false);
}

bool SessionConfig::isTransactionEnabled() const
{
    return bool_prop(TAG_OOPP_TRANSACTION_ENABLE, false);
}

bool SessionConfig::isOutgoingRequestsEnabled() const
{
    return bool_prop(TAG_OOPP_OUTGOING_REQUESTS_ENABLE, false);
}

bool SessionConfig::isNativeProvider() const
{
    return bool_prop(TAG_OOPP_NATIVE_PROVIDER, false);
}

}  // namespace com::vantor::pelk::tirsa::oopp::conf
