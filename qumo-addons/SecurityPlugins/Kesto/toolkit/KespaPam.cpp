// The operating-system login authority "OSLogin": passwords are checked by
// PAM under the service of the setting KestoOSLoginPAMService (category
// Security, default "qumo"), groups come from the system's group lookup.
// It serves the local machine only (domain "." or none).
#include <grp.h>
#include <pwd.h>
#include <security/pam_appl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KespaInternal.h"
#include "QumoConfigManager.h"

namespace KESPA {
namespace INTERNAL {

namespace {

const char kAuthority[] = "OSLogin";
const char kDefaultService[] = "qumo";
const int kMaximumGroups = 65536;

std::string pamService()
{
    WXNString service;
    if (!QumoConfigManager::getInstance()->getString("Security", "KestoOSLoginPAMService", service) ||
        service.isNull() || service.length() == 0)
        return kDefaultService;
    return std::string(service.buffer(), service.length());
}

// PAM would take a path's last part; a name that is not a plain file name
// names no service of ours.
bool plainServiceName(const std::string& name)
{
    if (name.empty() || name.size() > 255 || name == "." || name == "..")
        return false;
    for (char c : name)
        if (c == '/' || static_cast<unsigned char>(c) < 0x21 || c == 0x7F)
            return false;
    return true;
}

char* copyOf(const std::string& text)
{
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

struct Answers {
    const std::string* user;
    const std::string* password;
};

int converse(int count, const struct pam_message** messages, struct pam_response** responses, void* data)
{
    if (count <= 0 || count > PAM_MAX_NUM_MSG || data == nullptr)
        return PAM_CONV_ERR;
    const Answers* answers = static_cast<const Answers*>(data);
    pam_response* out = static_cast<pam_response*>(std::calloc(static_cast<size_t>(count), sizeof *out));
    if (out == nullptr)
        return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        const char* text = nullptr;
        switch (messages[i]->msg_style) {
        case PAM_PROMPT_ECHO_OFF:
            text = answers->password->c_str();
            break;
        case PAM_PROMPT_ECHO_ON:
            text = answers->user->c_str();
            break;
        default:
            continue;
        }
        out[i].resp = copyOf(text);
        if (out[i].resp == nullptr) {
            for (int j = 0; j < i; ++j)
                if (out[j].resp != nullptr) {
                    OPENSSL_cleanse(out[j].resp, std::strlen(out[j].resp));
                    std::free(out[j].resp);
                }
            std::free(out);
            return PAM_BUF_ERR;
        }
    }
    *responses = out;
    return PAM_SUCCESS;
}

// Linux-PAM starts a service that has no file of its own as "other", which
// on most systems signs in every local account: such a service is not the
// one the setting names. pam_wrapper keeps its services in a directory of
// its own.
bool serviceConfigured(const std::string& service)
{
    const char* wrapped = std::getenv("PAM_WRAPPER_SERVICE_DIR");
    const char* const systemDirs[] = {"/etc/pam.d", "/usr/lib/pam.d"};
    struct stat status;
    if (wrapped != nullptr && *wrapped != '\0')
        return ::stat((std::string(wrapped) + "/" + service).c_str(), &status) == 0 && S_ISREG(status.st_mode);
    for (const char* dir : systemDirs)
        if (::stat((std::string(dir) + "/" + service).c_str(), &status) == 0 && S_ISREG(status.st_mode))
            return true;
    return false;
}

bool serviceStarts(const std::string& service)
{
    if (!plainServiceName(service) || !serviceConfigured(service))
        return false;
    pam_conv conversation = {converse, nullptr};
    pam_handle_t* handle = nullptr;
    const int started = pam_start(service.c_str(), nullptr, &conversation, &handle);
    if (handle != nullptr)
        pam_end(handle, started);
    return started == PAM_SUCCESS;
}

// The names of the user's groups, the primary one first.
void groupsOf(const std::string& user, std::vector<std::string>& names)
{
    names.clear();
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry;
    passwd* found = nullptr;
    while (::getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (found == nullptr)
        return;
    const gid_t primary = entry.pw_gid;
    int count = 32;
    std::vector<gid_t> ids(static_cast<size_t>(count));
    while (::getgrouplist(user.c_str(), primary, ids.data(), &count) < 0) {
        if (count <= static_cast<int>(ids.size()) || count > kMaximumGroups)
            return;
        ids.resize(static_cast<size_t>(count));
    }
    ids.resize(static_cast<size_t>(count));
    size = ::sysconf(_SC_GETGR_R_SIZE_MAX);
    std::vector<char> groupBuffer(size > 0 ? static_cast<size_t>(size) : 16384);
    for (gid_t id : ids) {
        group groupEntry;
        group* groupFound = nullptr;
        int result = 0;
        while ((result = ::getgrgid_r(id, &groupEntry, groupBuffer.data(), groupBuffer.size(), &groupFound)) ==
                   ERANGE &&
               groupBuffer.size() < (1u << 20))
            groupBuffer.resize(groupBuffer.size() * 2);
        if (result == 0 && groupFound != nullptr) {
            const std::string name = groupEntry.gr_name;
            bool known = false;
            for (const std::string& held : names)
                known = known || held == name;
            if (!known)
                names.push_back(name);
        }
    }
}

class PamAuthority : public ExternalAuthority {
public:
    explicit PamAuthority(const std::string& service) : _service(service) {}
    std::string name() const override { return kAuthority; }
    std::string type() const override { return kAuthority; }

    bool signIn(const std::string& user, const std::string& domain, const std::string& password,
                std::string& account, std::vector<std::string>& groups) override
    {
        account = user;
        groups.clear();
        if (!domain.empty() && domain != ".") {
            toolkitLog(LOG::KESPA_LOG_WARNING, "The authority " + std::string(kAuthority) +
                                                   " serves no domain but the local machine");
            return false;
        }
        // An empty answer is never a password, whatever the PAM stack says.
        if (user.empty() || password.empty())
            return false;
        Answers answers = {&user, &password};
        pam_conv conversation = {converse, &answers};
        pam_handle_t* handle = nullptr;
        int result = pam_start(_service.c_str(), user.c_str(), &conversation, &handle);
        if (result == PAM_SUCCESS)
            result = pam_authenticate(handle, PAM_DISALLOW_NULL_AUTHTOK);
        if (result == PAM_SUCCESS)
            result = pam_acct_mgmt(handle, PAM_DISALLOW_NULL_AUTHTOK);
        if (handle != nullptr)
            pam_end(handle, result);
        if (result != PAM_SUCCESS)
            return false;
        groupsOf(user, groups);
        return true;
    }

private:
    std::string _service;
};

}  // namespace

void appendPamAuthorities(std::vector<ExternalAuthorityRef>& out)
{
    const std::string service = pamService();
    if (serviceStarts(service))
        out.push_back(new PamAuthority(service));
}

}  // namespace INTERNAL
}  // namespace KESPA
