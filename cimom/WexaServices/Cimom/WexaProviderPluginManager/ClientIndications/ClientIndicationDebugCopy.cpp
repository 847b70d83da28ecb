#include "ClientIndicationDebugCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "QumoConfigManager.h"

std::atomic<uint64_t> ClientIndicationDebugCopy::_counter(1);

namespace {

bool makeDirectory(const std::string& path)
{
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

std::string ClientIndicationDebugCopy::fileName(uint64_t number, uint32_t files)
{
    const uint64_t slot = files == 0 ? number : (number - 1) % files + 1;
    char text[48];
    std::snprintf(text, sizeof(text), "LastIndication%03llu.xml",
                  static_cast<unsigned long long>(slot));
    return text;
}

std::string ClientIndicationDebugCopy::write(const std::string& body)
{
    try {
        QumoConfigManager* settings = QumoConfigManager::getInstance();
        if (settings == nullptr)
            return std::string();
        uint32_t files = 0;
        if (!settings->getUint32("Log", "ClientIndicationDebugCopies", files) || files == 0)
            return std::string();
        if (files > MAX_FILES)
            files = MAX_FILES;
        WXNString logDir(".");
        settings->getString("Log", "LogDir", logDir);
        if (logDir.isNull())
            logDir = ".";
        QumoConfigManager::cvtToAbsolutePath(logDir);
        const std::string base = std::string(logDir.data(), logDir.length()) + "/CommunicationLog";
        const std::string dir = base + "/ClientIndication";
        if (!makeDirectory(base) || !makeDirectory(dir))
            return std::string();
        const std::string path = dir + "/" + fileName(_counter.fetch_add(1), files);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                              0600);
        if (fd < 0)
            return std::string();
        size_t done = 0;
        while (done < body.size()) {
            const ssize_t n = ::write(fd, body.data() + done, body.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        ::close(fd);
        return done == body.size() ? path : std::string();
    } catch (...) {
    }
    return std::string();
}
