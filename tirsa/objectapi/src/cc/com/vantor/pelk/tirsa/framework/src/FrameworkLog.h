// The framework's log records go to the foundation's default module; a
// record is built only when the module writes its severity.
// FW_LOG(severity, stream expression), for example
//   FW_LOG(bexl::log::Severity_DEBUG, "Added step " << n);
// logCaught writes the two error records of a caught object-layer
// exception: the lead text with its detail, then its call trace.
// FW_REQUIRE(condition, text) fails the framework assertion with text,
// for conditions whose source text is not the one the log should show.
#ifndef COM_VANTOR_PELK_TIRSA_FRAMEWORK_SRC_FRAMEWORKLOG_H
#define COM_VANTOR_PELK_TIRSA_FRAMEWORK_SRC_FRAMEWORKLOG_H

#include <sstream>

#include "com/vantor/pelk/bexl/log/Header.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/framework/FrameworkAssert.h"

namespace com::vantor::pelk::tirsa::framework::detail {

inline bool logEnabled(bexl::log::Severity severity)
{
    return ::com_vantor_pelk_bexl_log_module.isSeveritySatisfied(severity);
}

inline void logRecord(bexl::log::Header& record)
{
    ::com_vantor_pelk_bexl_log_module += record;
}

}  // namespace com::vantor::pelk::tirsa::framework::detail

#define FW_LOG(severity, text)                                                           \
    do {                                                                                 \
        if (::com::vantor::pelk::tirsa::framework::detail::logEnabled(severity)) {       \
            ::com::vantor::pelk::bexl::log::Header fw_log_record_((severity), __FILE__,  \
                                                                 __LINE__);              \
            fw_log_record_.os() << text;                                                 \
            ::com::vantor::pelk::tirsa::framework::detail::logRecord(fw_log_record_);    \
        }                                                                                \
    } while (0)

#define FW_REQUIRE(condition, text)                                                      \
    do {                                                                                 \
        if (!(condition))                                                                \
            ::com::vantor::pelk::tirsa::framework::AssertFailure(text, __FILE__, __LINE__); \
    } while (0)

namespace com::vantor::pelk::tirsa::framework::detail {

inline void logCaught(const char* file, unsigned int line, const char* lead,
                      const api::Exception& e)
{
    if (!logEnabled(bexl::log::Severity_ERROR))
        return;
    {
        bexl::log::Header record(bexl::log::Severity_ERROR, file, line);
        record.os() << lead << e.detail();
        logRecord(record);
    }
    std::ostringstream trace;
    e.displayFormatted(trace, "    ", false);
    bexl::log::Header record(bexl::log::Severity_ERROR, file, line);
    record.os() << "Exception location " << trace.str();
    logRecord(record);
}

}  // namespace com::vantor::pelk::tirsa::framework::detail

#endif
