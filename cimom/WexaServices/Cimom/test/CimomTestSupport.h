// Shared helpers of the server-object tests: a server object assembled from
// parts (TestCimom), a listener set that records what the server asks of
// it, the captured server log and bounded waits. Each test is its own
// process, so each may install one TestCimom as the server singleton.
#ifndef CIMOM_TEST_SUPPORT_H
#define CIMOM_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CIMOM.h"
#include "IWebServer.h"
#include "OperationTestSupport.h"
#include "QumoConfigManager.h"

namespace cimomtest {

class RecordingWebServer : public qumo::net::IWebServer {
public:
    bool startServer(std::vector<qumo::PortData>& ports) override
    {
        startServerCalls += static_cast<int>(ports.size()) + 1;
        return true;
    }
    bool start() override
    {
        ++starts;
        return false;
    }
    void stop() override { ++stops; }

    std::atomic<int> starts{0};
    std::atomic<int> stops{0};
    std::atomic<int> startServerCalls{0};
};

// A server object built from the parts a test hands in.
class TestCimom : public CIMOM {
public:
    using CIMOM::Parts;
    explicit TestCimom(const Parts& parts) : CIMOM(parts) {}
    // Makes this object the one CIMOM::getInstance() answers.
    void install() { setInstance(this); }
};

// Lines of the server log ("source|severity|text") since the last take().
inline std::vector<std::string> takeLog()
{
    return optest::recordServerLog()->take();
}

// The texts of lines whose source is source, in order.
inline std::vector<std::string> texts(const std::vector<std::string>& lines, const std::string& source)
{
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (line.compare(0, source.size() + 1, source + "|") != 0)
            continue;
        size_t bar = line.find('|', source.size() + 1);
        out.push_back(line.substr(bar + 1));
    }
    return out;
}

// Polls until done() holds, at most limitSeconds; true when it held.
inline bool waitUntil(const std::function<bool()>& done, int limitSeconds = 60)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

inline void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream(path.c_str(), std::ios::binary) << content;
}

// One line of a settings file.
inline std::string setting(const std::string& name, const std::string& type, const std::string& value)
{
    return "  <QumoSetting Name=\"" + name + "\" Type=\"" + type + "\" Value=\"" + value + "\"/>\n";
}

inline std::string settingsFile(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QumoSettings>\n" + body + "</QumoSettings>\n";
}

// Writes <dir>/<category>_settings.xml.
inline void writeSettings(const std::string& dir, const std::string& category, const std::string& body)
{
    writeFile(dir + "/" + category + "_settings.xml", settingsFile(body));
}

inline void setSetting(const char* category, const char* key, const char* value)
{
    QumoConfigManager::getInstance()->setString(category, key, value);
}

inline void setBoolSetting(const char* category, const char* key, bool value)
{
    QumoConfigManager::getInstance()->setBool(category, key, value);
}

}  // namespace cimomtest

#endif
