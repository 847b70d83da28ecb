// com::vantor::pelk::tirsa::oopp::conf::SessionConfig: the settings only
// the out-of-process machinery reads: where the registration files and the
// host's configuration file are, whether a host is restarted when it ends,
// whether transactions and up-calls are allowed, whether a provider is a
// native one. Keys resolve as every session setting does (the object
// layer's reader); booleans are true only for the word "true". A short-
// lived value: build it, ask, drop it.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_CONF_SESSIONCONFIG_H
#define COM_VANTOR_PELK_TIRSA_OOPP_CONF_SESSIONCONFIG_H

#include <string>

#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/SessionConfig.h"
#include "com/vantor/pelk/tirsa/oopp/conf/NamespaceNames.h"

namespace com::vantor::pelk::tirsa::oopp::conf {

class SessionConfig : public api::SessionConfig {
public:
    static const char* const CLASS_NAME;  // "SessionConfig"

    static const char* const TAG_OOPP_CONFIG_PATH;               // "oopp.config.path"
    static const char* const TAG_OOPP_CONFIG_PRG_DIR;            // "oopp.config.prg_dir"
    static const char* const TAG_OOPP_PROVIDER_RESTART_ENABLE;   // "oopp.provider.auto_restart.enable"
    static const char* const TAG_OOPP_TRANSACTION_ENABLE;        // "oopp.transaction.enable"
    static const char* const TAG_OOPP_OUTGOING_REQUESTS_ENABLE;  // "oopp.request.outgoing.enable"
    static const char* const TAG_OOPP_NATIVE_PROVIDER;           // "oopp.native.provider"

    // sessionId: an instance id, or an instance id, ":" and a provider id.
    SessionConfig(const bexl::io::Properties& settings, const std::string& sessionId);
    ~SessionConfig() override;

    std::string getOoppConfigPath() const;
    std::string getPrgDir() const;
    bool isAutoRestartEnabled() const;
    bool isTransactionEnabled() const;
    bool isOutgoingRequestsEnabled() const;
    bool isNativeProvider() const;
};

}  // namespace com::vantor::pelk::tirsa::oopp::conf

#endif
