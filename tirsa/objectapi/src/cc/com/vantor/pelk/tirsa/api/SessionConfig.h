// com::vantor::pelk::tirsa::api::SessionConfig: the reader of one session's
// settings. It splits the session identifier, gathers from the caller's map
// every key that applies to the instance and provider (all instances, the
// empty instance, this instance, then the same at provider level, then the
// two levels without instance, the last strongest) and answers typed
// questions with fixed defaults. Built by one caller, never shared.
#ifndef COM_VANTOR_PELK_TIRSA_API_SESSIONCONFIG_H
#define COM_VANTOR_PELK_TIRSA_API_SESSIONCONFIG_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "com/vantor/pelk/bexl/io/Properties.h"

namespace com::vantor::pelk::tirsa::api {

class SessionConfig {
public:
    static const char* const CLASS_NAME;  // "SessionConfig"

    static const char* const TAG_SESSION_PREFIX;                     // "com.vantor.pelk.tirsa.api.Session"
    static const char* const TAG_PROVIDER_PREFIX;                    // "provider"
    static const char* const TAG_PROVIDER_LIST;                      // "providers"
    static const char* const TAG_OOPP_PROVIDER_LIST;                 // "oopp.providers"
    static const char* const TAG_OOPP_PROCESS;                       // "oopp.process"
    static const char* const TAG_OOPP_PROCESS_PROVIDER_ID;           // "oopp.process.provider_id"
    static const char* const TAG_OOPP_PROCESS_PARENT_ID;             // "oopp.process.parent_id"
    static const char* const TAG_OOPP_PROCESS_PEER_PORT_ID;          // "oopp.process.peer_port_id"
    static const char* const TAG_PROVIDER_RESOURCE;                  // "resource"
    static const char* const TAG_PROVIDER_ENTRY;                     // "entry"
    static const char* const TAG_PROVIDER_ASYNC_COLLECTION;          // "async_collection"
    static const char* const TAG_PROVIDER_THREAD_POOL_MAX;           // "thread.pool.max"
    static const char* const TAG_PROVIDER_INDICATIONS_ENABLE;        // "indications.enable"
    static const char* const TAG_PROVIDER_INDICATION_FILTER_ENABLE;  // "indications.filter.enable"
    static const char* const TAG_PROVIDER_INDICATION_SUBS_PASSED;    // "indications.subscriptions"
    static const char* const TAG_PROVIDER_OOPP_ENABLE;               // "oopp.enable"
    static const char* const TAG_PROVIDER_OOPP_PROVIDER;             // "oopp.provider"
    static const char* const VAL_PROVIDER_DEFAULT;                   // "default"
    static const char* const VAL_TRUE;                               // "true"
    static const char* const VAL_FALSE;                              // "false"
    static const char* const VAL_DELIMITER_KEY;                      // "."
    static const char* const VAL_DELIMITER_SESSION;                  // "/"
    static const char* const VAL_DELIMITER_INSTANCEID_PROVIDERID;    // ":"
    static const char* const VAL_DELIMITER_OOPP_SESSION;             // "!"
    static const char* const VAL_OOPP_SESSION_RESOURCE;              // "VantorTirsa4Oopp"
    static const char* const VAL_OOPP_SESSION_ENTRY;        // "com.vantor.pelk.tirsa.oopp.OOPPSession"
    static const char* const VAL_OOPP_SESSION_PROXY_ENTRY;  // "com.vantor.pelk.tirsa.oopp.SessionProxy"
    static const char* const VAL_OOPP_PROCESS_PARENT_OOPP_PROVIDER_ID;  // "oopp_parent"

    // The identifier errors of MetaSession::decomposeSessionId for a
    // malformed identifier; "empty key not allowed" for a key of the map
    // that equals one of the gathered prefixes.
    SessionConfig(const bexl::io::Properties& config, const std::string& sessionId);
    SessionConfig(const SessionConfig&) = delete;
    SessionConfig& operator=(const SessionConfig&) = delete;
    virtual ~SessionConfig();

    const std::string& getInstanceId() const { return instanceId; }
    const std::string& getProviderId() const { return providerId; }
    // Append the words of the list, empty ones left out.
    void getProviderIds(std::vector<std::string>& res) const;
    void getOopProviderIds(std::vector<std::string>& res) const;
    bool isOopProviderId() const;
    bool isOoppProcess() const;
    std::string getOoppProcessProviderId() const;
    std::string getOoppProcessParentId() const;
    std::string getOoppProcessPeerPortId() const;
    std::string getEntry() const;
    std::string getResource() const;
    // 0 without asynchronous collection, else at least 1.
    uint32_t getThreadPoolMax() const;
    bool isAsyncCollection() const;
    bool isIndicationsEnabled() const;
    bool isIndicationFilteringEnabled() const;
    bool isOoppEnabled() const;
    std::string getOopProviderId() const;

    // Full keys of the caller's map for this instance and provider.
    std::string getProviderListKey() const;
    std::string getProviderResourceKey() const;
    std::string getProviderEntryKey() const;
    std::string getProviderOopProviderIdKey() const;
    std::string getOopProviderResourceKey() const;
    std::string getOopProviderEntryKey() const;

protected:
    // The session, provider and out-of-process provider prefixes, with a
    // leading "/" when delimit_session is set.
    std::string session_key(bool delimit_session) const;
    std::string provider_key(bool delimit_session) const;
    std::string oop_provider_key(bool delimit_session) const;
    // An absent or empty value gives the default; otherwise the first word
    // decides: "true" alone is true, anything else false (other than
    // "false" with one WARNING line naming key and value). The numeric
    // readers give the default for a value that does not read, with the
    // same WARNING.
    bool bool_prop(const char* key, bool default_val) const;
    uint32_t unsigned_prop(const char* key, uint32_t default_val) const;
    int64_t sin64_prop(const char* key, int64_t default_val) const;
    const std::string& string_prop(const char* key) const;

private:
    void words(const char* key, std::vector<std::string>& res) const;

    std::unique_ptr<bexl::io::Properties> configData;
    std::string instanceId;
    std::string providerId;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
