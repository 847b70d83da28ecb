#include "com/vantor/pelk/tirsa/api/SessionConfig.h"

#include <cctype>
#include <limits>
#include <type_traits>

#include "ApiLog.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"

namespace com::vantor::pelk::tirsa::api {

using bexl::io::Properties;

const char* const SessionConfig::CLASS_NAME = "SessionConfig";
const char* const SessionConfig::TAG_SESSION_PREFIX = "com.vantor.pelk.tirsa.api.Session";
const char* const SessionConfig::TAG_PROVIDER_PREFIX = "provider";
const char* const SessionConfig::TAG_PROVIDER_LIST = "providers";
const char* const SessionConfig::TAG_OOPP_PROVIDER_LIST = "oopp.providers";
const char* const SessionConfig::TAG_OOPP_PROCESS = "oopp.process";
const char* const SessionConfig::TAG_OOPP_PROCESS_PROVIDER_ID = "oopp.process.provider_id";
const char* const SessionConfig::TAG_OOPP_PROCESS_PARENT_ID = "oopp.process.parent_id";
const char* const SessionConfig::TAG_OOPP_PROCESS_PEER_PORT_ID = "oopp.process.peer_port_id";
const char* const SessionConfig::TAG_PROVIDER_RESOURCE = "resource";
const char* const SessionConfig::TAG_PROVIDER_ENTRY = "entry";
const char* const SessionConfig::TAG_PROVIDER_ASYNC_COLLECTION = "async_collection";
const char* const SessionConfig::TAG_PROVIDER_THREAD_POOL_MAX = "thread.pool.max";
const char* const SessionConfig::TAG_PROVIDER_INDICATIONS_ENABLE = "indications.enable";
const char* const SessionConfig::TAG_PROVIDER_INDICATION_FILTER_ENABLE =
    "indications.filter.enable";
const char* const SessionConfig::TAG_PROVIDER_INDICATION_SUBS_PASSED = "indications.subscriptions";
const char* const SessionConfig::TAG_PROVIDER_OOPP_ENABLE = "oopp.enable";
const char* const SessionConfig::TAG_PROVIDER_OOPP_PROVIDER = "oopp.provider";
const char* const SessionConfig::VAL_PROVIDER_DEFAULT = "default";
const char* const SessionConfig::VAL_TRUE = "true";
const char* const SessionConfig::VAL_FALSE = "false";
const char* const SessionConfig::VAL_DELIMITER_KEY = ".";
const char* const SessionConfig::VAL_DELIMITER_SESSION = "/";
const char* const SessionConfig::VAL_DELIMITER_INSTANCEID_PROVIDERID = ":";
const char* const SessionConfig::VAL_DELIMITER_OOPP_SESSION = "!";
const char* const SessionConfig::VAL_OOPP_SESSION_RESOURCE = "VantorTirsa4Oopp";
const char* const SessionConfig::VAL_OOPP_SESSION_ENTRY = "com.vantor.pelk.tirsa.oopp.OOPPSession";
const char* const SessionConfig::VAL_OOPP_SESSION_PROXY_ENTRY =
    "com.vantor.pelk.tirsa.oopp.SessionProxy";
const char* const SessionConfig::VAL_OOPP_PROCESS_PARENT_OOPP_PROVIDER_ID = "oopp_parent";

namespace {

bool isSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The white-space separated words of text, none empty.
std::vector<std::string> splitWords(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && isSpace(text[at]))
            ++at;
        const std::size_t from = at;
        while (at < text.size() && !isSpace(text[at]))
            ++at;
        if (at > from)
            out.push_back(text.substr(from, at - from));
    }
    return out;
}

// The value as a log line may hold it: control bytes and quotes escaped.
std::string printable(const std::string& value)
{
    return bexl::type::StringOps::escapeControls(value, "\"\\");
}

void warnUnreadable(const char* key, const std::string& value, const char* what,
                    const char* outcome = "the default applies")
{
    logTo(apiModule(), bexl::log::Severity_WARNING, __FILE__, __LINE__, [&](std::ostream& os) {
        os << "Session setting " << key << " is not " << what << ": \"" << printable(value)
           << "\"; " << outcome;
    });
}

// The first word of text: leading white space skipped, up to the next.
std::string firstWord(const std::string& text)
{
    std::size_t from = 0;
    while (from < text.size() && isSpace(text[from]))
        ++from;
    std::size_t to = from;
    while (to < text.size() && !isSpace(text[to]))
        ++to;
    return text.substr(from, to - from);
}

// The digits of text after an optional sign (only when signed_ok), all of
// it read; false for anything else or a value beyond the limits.
template <class T>
bool readDecimal(const std::string& raw, T& out)
{
    const std::string text = bexl::type::StringOps::trimWS(raw);
    std::size_t at = 0;
    bool negative = false;
    if (std::numeric_limits<T>::is_signed && at < text.size() && text[at] == '-') {
        negative = true;
        ++at;
    }
    if (at == text.size())
        return false;
    // Accumulate as a negative number so the signed minimum fits.
    typedef typename std::make_unsigned<T>::type U;
    const U limit = negative ? U(std::numeric_limits<T>::max()) + 1u
                             : U(std::numeric_limits<T>::max());
    U value = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c < '0' || c > '9')
            return false;
        const U digit = U(c - '0');
        if (value > (limit - digit) / 10u)
            return false;
        value = value * 10u + digit;
    }
    out = negative ? T(-static_cast<int64_t>(value - 1) - 1) : T(value);
    return true;
}

}  // namespace

SessionConfig::SessionConfig(const Properties& config, const std::string& sessionId)
    : configData()
{
    MetaSession::decomposeSessionId(sessionId, instanceId, providerId, true, true);
    if (sessionId == instanceId) {
        const std::string listed =
            config.getProperty(instanceId + session_key(true) + TAG_PROVIDER_LIST);
        const std::vector<std::string> words = splitWords(listed);
        if (!words.empty())
            providerId = words.front();
    }
    const std::string prefixes[] = {
        "*" + session_key(true),         session_key(true),  instanceId + session_key(true),
        "*" + provider_key(true),        provider_key(true), instanceId + provider_key(true),
        session_key(false),              provider_key(false),
    };
    const char* raw[sizeof(prefixes) / sizeof(prefixes[0])];
    for (std::size_t i = 0; i < sizeof(prefixes) / sizeof(prefixes[0]); ++i)
        raw[i] = prefixes[i].c_str();
    configData.reset(config.getProperties(raw, sizeof(raw) / sizeof(raw[0]), true, false));
}

SessionConfig::~SessionConfig() {}

std::string SessionConfig::session_key(bool delimit_session) const
{
    std::string key = delimit_session ? VAL_DELIMITER_SESSION : "";
    key += TAG_SESSION_PREFIX;
    key += VAL_DELIMITER_KEY;
    return key;
}

std::string SessionConfig::provider_key(bool delimit_session) const
{
    return session_key(delimit_session) + TAG_PROVIDER_PREFIX + VAL_DELIMITER_KEY + providerId +
           VAL_DELIMITER_KEY;
}

std::string SessionConfig::oop_provider_key(bool delimit_session) const
{
    const std::string oop =
        isOoppProcess() ? std::string(VAL_OOPP_PROCESS_PARENT_OOPP_PROVIDER_ID) : getOopProviderId();
    return session_key(delimit_session) + TAG_PROVIDER_PREFIX + VAL_DELIMITER_KEY + oop +
           VAL_DELIMITER_KEY;
}

const std::string& SessionConfig::string_prop(const char* key) const
{
    return configData->getProperty(key);
}

bool SessionConfig::bool_prop(const char* key, bool default_val) const
{
    const std::string& value = string_prop(key);
    if (value.empty())
        return default_val;
    // Only the word itself counts: "True", "1" or "yes" switch nothing on.
    const std::string word = firstWord(value);
    if (word == VAL_TRUE)
        return true;
    if (word != VAL_FALSE)
        warnUnreadable(key, value, "true or false", "read as false");
    return false;
}

uint32_t SessionConfig::unsigned_prop(const char* key, uint32_t default_val) const
{
    const std::string& value = string_prop(key);
    if (value.empty())
        return default_val;
    uint32_t out;
    if (readDecimal(value, out))
        return out;
    warnUnreadable(key, value, "an unsigned decimal number");
    return default_val;
}

int64_t SessionConfig::sin64_prop(const char* key, int64_t default_val) const
{
    const std::string& value = string_prop(key);
    if (value.empty())
        return default_val;
    int64_t out;
    if (readDecimal(value, out))
        return out;
    warnUnreadable(key, value, "a decimal number");
    return default_val;
}

void SessionConfig::words(const char* key, std::vector<std::string>& res) const
{
    for (std::string& word : splitWords(string_prop(key)))
        res.push_back(std::move(word));
}

void SessionConfig::getProviderIds(std::vector<std::string>& res) const
{
    words(TAG_PROVIDER_LIST, res);
}

void SessionConfig::getOopProviderIds(std::vector<std::string>& res) const
{
    words(TAG_OOPP_PROVIDER_LIST, res);
}

bool SessionConfig::isOopProviderId() const
{
    std::vector<std::string> listed;
    getOopProviderIds(listed);
    for (const std::string& word : listed) {
        if (word == providerId)
            return true;
    }
    return false;
}

bool SessionConfig::isOoppProcess() const
{
    return bool_prop(TAG_OOPP_PROCESS, false);
}

std::string SessionConfig::getOoppProcessProviderId() const
{
    return string_prop(TAG_OOPP_PROCESS_PROVIDER_ID);
}

std::string SessionConfig::getOoppProcessParentId() const
{
    return string_prop(TAG_OOPP_PROCESS_PARENT_ID);
}

std::string SessionConfig::getOoppProcessPeerPortId() const
{
    return string_prop(TAG_OOPP_PROCESS_PEER_PORT_ID);
}

std::string SessionConfig::getEntry() const
{
    return string_prop(TAG_PROVIDER_ENTRY);
}

std::string SessionConfig::getResource() const
{
    return string_prop(TAG_PROVIDER_RESOURCE);
}

uint32_t SessionConfig::getThreadPoolMax() const
{
    if (!isAsyncCollection())
        return 0;
    const uint32_t max = unsigned_prop(TAG_PROVIDER_THREAD_POOL_MAX, 0);
    return max == 0 ? 1 : max;
}

bool SessionConfig::isAsyncCollection() const
{
    return bool_prop(TAG_PROVIDER_ASYNC_COLLECTION, false);
}

bool SessionConfig::isIndicationsEnabled() const
{
    return bool_prop(TAG_PROVIDER_INDICATIONS_ENABLE, true);
}

bool SessionConfig::isIndicationFilteringEnabled() const
{
    return bool_prop(TAG_PROVIDER_INDICATION_FILTER_ENABLE, true);
}

bool SessionConfig::isOoppEnabled() const
{
    return bool_prop(TAG_PROVIDER_OOPP_ENABLE, false);
}

std::string SessionConfig::getOopProviderId() const
{
    return string_prop(TAG_PROVIDER_OOPP_PROVIDER);
}

std::string SessionConfig::getProviderListKey() const
{
    return instanceId + session_key(true) + TAG_PROVIDER_LIST;
}

std::string SessionConfig::getProviderResourceKey() const
{
    return instanceId + provider_key(true) + TAG_PROVIDER_RESOURCE;
}

std::string SessionConfig::getProviderEntryKey() const
{
    return instanceId + provider_key(true) + TAG_PROVIDER_ENTRY;
}

std::string SessionConfig::getProviderOopProviderIdKey() const
{
    return instanceId + provider_key(true) + TAG_PROVIDER_OOPP_PROVIDER;
}

std::string SessionConfig::getOopProviderResourceKey() const
{
    return instanceId + oop_provider_key(true) + TAG_PROVIDER_RESOURCE;
}

std::string SessionConfig::getOopProviderEntryKey() const
{
    return instanceId + oop_provider_key(true) + TAG_PROVIDER_ENTRY;
}

}  // namespace com::vantor::pelk::tirsa::api
