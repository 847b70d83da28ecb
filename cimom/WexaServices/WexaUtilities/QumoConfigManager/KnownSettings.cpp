#include "KnownSettings.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace {

// One row per setting read anywhere in the server, its plug-ins and
// providers. Strings have no malformed form, so their flag only documents.
const KnownSettings::Entry kSettings[] = {
    // category, name, has a default[, the default]
    {"QUMO", "BaseDir", false},
    {"QUMO", "CimomDir", true},
    {"QUMO", "CommonDir", true},
    {"QUMO", "ManagementWebContent", true},
    {"QUMO", "ProviderWorkAreaBase", true},
    {"QUMO", "uploadDir", true},
    {"QUMO", "MaxUploadSize", true},
    {"QUMO", "HostNameFormat", true},
    {"QUMO", "IPv6Enabled", true, "true when this machine has IPv6, false otherwise"},
    {"QUMO", "EnableDNSLookup", true},
    {"QUMO", "BindRetryCount", true},
    {"QUMO", "BindRetryDelay", true},
    {"QUMO", "ListenerStartTimeout", true},
    {"QUMO", "HTTPConnectionTimeout", true, "30"},
    {"QUMO", "HTTPTransferEncoding", true},
    {"QUMO", "PermitRequestPreProcessing", true},
    {"QUMO", "StartWebServersEarly", true},
    {"QUMO", "ShutdownTimeout", true},
    {"QUMO", "StartTimeout", true},
    {"QUMO", "Workers", true},
    {"QUMO", "TransactionTimeout", true},
    {"QUMO", "CimTransactionTimeout", true},
    {"QUMO", "WebTransactionTimeout", true},
    {"QUMO", "DefaultPulledEnumOperationTimeout", true},
    {"QUMO", "PullOpsMaxProviderBlockTimeout", true},
    {"QUMO", "MaxPulledEnumSessions", true},
    {"QUMO", "MaxQueryLength", true},
    {"QUMO", "QumoConfigPageEnabled", true},
    {"QUMO", "AuthorizeLeafClass", true},
    {"QUMO", "EnableIPFiltering", true},
    {"QUMO", "EnableLocalIPFiltering", true},
    {"QUMO", "LocalIPFilteringPersistence", true},
    {"QUMO", "SelectProviderPolicy", true},
    {"QUMO", "DisablePreFilter", true},
    {"QUMO", "EnableLegacyIndicationManager", true},
    {"QUMO", "EnableDirectNativeProviderLoading", true},
    {"QUMO", "TavraExpandedFeedPagination", true},
    {"QUMO", "TavraGenerateRelationshipLinks", true},
    {"QUMO", "SMIProfileRegistrationVersion", true},
    {"QUMO", "SMIServerProfileVersion", true},
    {"QUMO", "ProductVendorURL", true},
    {"QUMO", "SNMPCommunity", true},
    {"QUMO", "ManagementIPAddress", true},
    {"QUMO", "ManagementServerRevision", true},
    {"QUMO", "WEXALINE_IPADDRESS", true},
    {"QUMO", "WEXALINE_IPV6ADDRESS", true},

    // The setup pages' port pairs; the listeners never read them, so a bad
    // value is only reported by the pages.
    {"NetworkPort", "ActiveSecurePort", true},
    {"NetworkPort", "ActiveNonSecurePort", true},
    {"NetworkPort", "PortPair1SecurePort", true},
    {"NetworkPort", "PortPair1NonSecurePort", true},
    {"NetworkPort", "PortPair2SecurePort", true},
    {"NetworkPort", "PortPair2NonSecurePort", true},

    {"Port", "HostName", true},
    {"Port", "SOCKET_MAX_RETRIES", true},
    {"Port", "Port0", false},
    {"Port", "Port1", false},
    {"Port", "Port2", false},
    {"Port", "Port3", false},
    {"Port", "Port4", false},
    {"Port", "Port5", false},
    {"Port", "Port6", false},
    {"Port", "Port7", false},
    {"Port", "Port8", false},
    {"Port", "Port9", false},

    {"Security", "PluginName", false},
    {"Security", "CIMRequest_AuthenticationEnabled", true},
    {"Security", "NonCIMRequest_AuthenticationEnabled", true},
    {"Security", "SecurityLoggingEnabled", true},
    {"Security", "SecurityLogDirectory", true},
    {"Security", "LocalUserAccountsDirectory", true},
    {"Security", "EncryptedRoleFiles", true},
    {"Security", "FIPSMode", true},
    {"Security", "DefaultAdminEnabled", true},
    {"Security", "DefaultAdminPassword", true},
    {"Security", "ClassAuthorizationEnabled", true},
    {"Security", "HTTPRealmIdentifier", true},
    {"Security", "HTTPChallengeMechanism", true},
    {"Security", "CertificatesDirectory", true},
    {"Security", "SSLCertFile", true},
    {"Security", "SSLKeyFile", true},
    {"Security", "SSLCAFile", true},
    {"Security", "GenerateCertificate", true},
    {"Security", "SSLClientAuthentication", true},
    {"Security", "SSLServerAuthentication", true},
    {"Security", "SendSSLClientCertificate", true},
    {"Security", "SSLProtocol", true},
    {"Security", "SSLProtocolOptions", true},
    {"Security", "SSLCipherSuite", true},
    {"Security", "WSTrustSessionTimeout", true},
    {"Security", "ExternalConnectionLimit", true},
    {"Security", "ExternalConnectionLimitPerHost", true},
    {"Security", "KestoConfigDirectory", false},
    {"Security", "ManageKestoLockBox", true},
    {"Security", "KestoLoggingEnabled", true},
    {"Security", "KestoAuthenticationCacheRefresh", true},
    {"Security", "KestoOSLoginPAMService", true},
    {"Security", "UnfamiliarLoginsPerSecond", true, "10"},

    {"Log", "LogDir", false},
    {"Log", "AbortOnLogInitErrors", true},
    {"Log", "Mode", true},
    {"Log", "Facility", true},
    {"Log", "Severity", true},
    {"Log", "Verbosity", true},
    {"Log", "MaxSize", true},
    {"Log", "MaxVersions", true},
    {"Log", "LogDestination", true},
    {"Log", "HTTPTraceDest", true},
    {"Log", "HTTPTraceMaxSize", true},
    {"Log", "HTTPTraceMaxVersions", true},
    {"Log", "HTTPTraceInput", true},
    {"Log", "HTTPTraceOutput", true},
    {"Log", "HTTPTraceInputBufSize", true},
    {"Log", "HTTPTraceOutputBufSize", true},
    {"Log", "TraceIndications", true},
    {"Log", "TraceIndicationsBufSize", true},
    {"Log", "ClientIndicationDebugCopies", true},

    {"Indication", "IndicationSlicingEnabled", true},
    {"Indication", "DeliveryAttemptTimeout", true},
    {"Indication", "DeliveryThreadCount", true},
    {"Indication", "DeliveryQueueSize", true},
    {"Indication", "DeliveryStoreMaxSize", true, "1024"},
    {"Indication", "OutboundConnectionPorts", true},
    {"Indication", "AllowClientFilterCollection", true},
    {"Indication", "SubprofileRequiresProfile", true},

    {"ServerProfile", "ServerProfilePollingInterval", true},
    {"SLPReg", "interval", true},
    {"SLPReg", "retrytimes", true},
    {"Digests", "internalDigest", true},

    {"PluginManager", "PrgDir", false},
    {"PluginManager", "PluginDir", false},
    {"FrontEndPluginManager", "PluginDir", false},
    {"FrontEndPluginManager", "PluginList", false},
    {"QumoContextManager", "PluginName", false},

    {"Repository", "RepositoryDirPath", true},
    {"Repository", "MaxInstanceCount", true},
    {"Security", "CertificateImportDirectory", true},
};

char lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Levenshtein distance, letter case ignored.
size_t editDistance(const char* a, size_t na, const char* b, size_t nb)
{
    std::vector<size_t> row(nb + 1);
    for (size_t j = 0; j <= nb; ++j)
        row[j] = j;
    for (size_t i = 1; i <= na; ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= nb; ++j) {
            const size_t above = row[j];
            const size_t cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row[nb];
}

// Settings that take one of a few words. An unknown word would otherwise
// be read as the weakest mode ("None" for client certificates).
const struct {
    const char* category;
    const char* name;
    const char* words[4];
} kWordSettings[] = {
    {"Security", "SSLClientAuthentication", {"None", "Optional", "Required", nullptr}},
};

} // namespace

const KnownSettings::Entry* KnownSettings::entries(size_t& count)
{
    count = sizeof kSettings / sizeof kSettings[0];
    return kSettings;
}

bool KnownSettings::isKnownCategory(const WXNString& category)
{
    for (const Entry& e : kSettings) {
        if (category.equals(e.category))
            return true;
    }
    return false;
}

const KnownSettings::Entry* KnownSettings::find(const WXNString& category, const WXNString& name)
{
    for (const Entry& e : kSettings) {
        if (category.equals(e.category) && name.equals(e.name))
            return &e;
    }
    return nullptr;
}

WXNString KnownSettings::nearest(const WXNString& category, const WXNString& name)
{
    const char* best = nullptr;
    size_t bestDistance = 0;
    const char* text = name.data() != nullptr ? name.data() : "";
    for (const Entry& e : kSettings) {
        if (!category.equals(e.category))
            continue;
        const size_t d = editDistance(text, name.length(), e.name, std::strlen(e.name));
        if (best == nullptr || d < bestDistance) {
            best = e.name;
            bestDistance = d;
        }
    }
    return best != nullptr ? WXNString(best) : WXNString();
}

bool KnownSettings::malformedEndsStartup(const WXNString& category)
{
    return category.equals("Security") || category.equals("Port");
}

bool KnownSettings::acceptsText(const WXNString& category, const WXNString& name, const WXNString& text)
{
    for (const auto& setting : kWordSettings) {
        if (!category.equals(setting.category) || !name.equals(setting.name))
            continue;
        for (const char* word : setting.words) {
            if (word != nullptr && text.equalsIgnoreCase(word))
                return true;
        }
        return false;
    }
    return true;
}

WXNString KnownSettings::acceptedText(const WXNString& category, const WXNString& name,
                                      const WXNString& type)
{
    for (const auto& setting : kWordSettings) {
        if (!category.equals(setting.category) || !name.equals(setting.name))
            continue;
        WXNString words;
        size_t count = 0;
        while (count < 4 && setting.words[count] != nullptr)
            ++count;
        for (size_t i = 0; i < count; ++i) {
            if (i > 0)
                words += i + 1 == count ? " or " : ", ";
            words += setting.words[i];
        }
        return words;
    }
    if (type.equalsIgnoreCase("boolean"))
        return "true or false";
    if (type.equalsIgnoreCase("uint32"))
        return "a whole number from 0 to 4294967295";
    if (type.equalsIgnoreCase("sint32"))
        return "a whole number from -2147483648 to 2147483647";
    return WXNString();
}
