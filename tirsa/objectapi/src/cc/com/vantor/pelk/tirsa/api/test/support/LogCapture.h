// Points the default logger at a file of the test's own, with only the
// severity before each line, and hands out the lines written since the
// last look. Header only.
#ifndef TIRSA_TEST_SUPPORT_LOGCAPTURE_H
#define TIRSA_TEST_SUPPORT_LOGCAPTURE_H

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "com/vantor/pelk/bexl/log/Write.h"

namespace tirsatest {

class LogCapture {
public:
    explicit LogCapture(com::vantor::pelk::bexl::log::Severity severity =
                            com::vantor::pelk::bexl::log::Severity_DEBUG)
    {
        namespace bl = com::vantor::pelk::bexl::log;
        char templ[] = "/tmp/tirsalogXXXXXX";
        const int fd = ::mkstemp(templ);
        if (fd >= 0)
            ::close(fd);
        path = templ;
        bl::Write& logger = bl::default_write_instance();
        logger.setPath(path);
        logger.setOutputMask(bl::Mask_SEVERITY);
        logger.setSeverity(severity);
        fresh();  // the logger's own records of the changes
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture()
    {
        namespace bl = com::vantor::pelk::bexl::log;
        bl::default_write_instance().setSeverity(bl::Severity_NOTICE);
        bl::default_write_instance().setStream("STDERR");
        ::unlink(path.c_str());
    }

    // Everything written since the last call.
    std::string fresh()
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        const std::string all = text.str();
        const std::string out = all.size() > seen ? all.substr(seen) : std::string();
        seen = all.size();
        return out;
    }
    // The lines written since the last look that begin with lead.
    std::vector<std::string> lines(const std::string& lead) { return select(fresh(), lead); }
    // The lines of text that begin with lead.
    static std::vector<std::string> select(const std::string& text, const std::string& lead)
    {
        std::vector<std::string> out;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            if (line.compare(0, lead.size(), lead) == 0)
                out.push_back(line);
        }
        return out;
    }

private:
    std::string path;
    std::size_t seen = 0;
};

}  // namespace tirsatest

#endif
