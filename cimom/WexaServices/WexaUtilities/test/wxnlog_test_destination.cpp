// A log-destination plug-in for the facade's loading tests. It records what
// it is handed in plain files of the directory it is given.
#include <fstream>
#include <map>
#include <string>

#include "ILogDestinationPlugin.h"

namespace {

class FileRecorder : public qumo::log::ILogDestination {
public:
    explicit FileRecorder(const std::map<std::string, std::string>& settings)
        : dir_(settings.at("dir")), file_(dir_ + "/" + settings.at("filename")),
          severity_(LOGSEV_NONE)
    {
        std::ofstream out((dir_ + "/plugin-settings.txt").c_str());
        for (const auto& kv : settings)
            out << kv.first << "=" << kv.second << "\n";
    }
    void log(const char* providerName, Severity severity, uint32_t elapsedTime,
             const char* msg) override
    {
        std::ofstream out(file_.c_str(), std::ios::app);
        out << (providerName ? providerName : "") << "|" << severity << "|" << elapsedTime << "|"
            << (msg ? msg : "") << "\n";
    }
    Severity getSeverity() const override { return severity_; }
    void setSeverity(Severity severity) override
    {
        severity_ = severity;
        std::ofstream out((dir_ + "/plugin-severity.txt").c_str(), std::ios::app);
        out << severity << "\n";
    }

private:
    std::string dir_;
    std::string file_;
    Severity severity_;
};

} // namespace

#ifndef WXNLOG_TEST_NO_ENTRY
extern "C" qumo::log::ILogDestination* getLogDestination(
    const std::map<std::string, std::string>& settings)
{
    return new FileRecorder(settings);
}
#else
extern "C" qumo::log::ILogDestination* someOtherEntry(
    const std::map<std::string, std::string>& settings)
{
    return new FileRecorder(settings);
}
#endif
