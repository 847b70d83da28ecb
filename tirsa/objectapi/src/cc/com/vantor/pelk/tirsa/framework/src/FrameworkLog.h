// Log records of the framework go to the foundation's default module; a
// record is built only when the module takes its severity. Private to the
// library.
#ifndef COM_VANTOR_PELK_TIRSA_FRAMEWORK_SRC_FRAMEWORKLOG_H
#define COM_VANTOR_PELK_TIRSA_FRAMEWORK_SRC_FRAMEWORKLOG_H

#include <ostream>
#include <string>

#include "com/vantor/pelk/bexl/log/Header.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/framework/FrameworkAssert.h"

namespace com::vantor::pelk::tirsa::framework {

namespace bl = bexl::log;

inline bool fwLogs(bl::Severity severity)
{
    return ::com_vantor_pelk_bexl_log_module.isSeveritySatisfied(severity);
}

template <class Build>
void fwLog(bl::Severity severity, const char* file, unsigned int line, Build build)
{
    bl::Module& module = ::com_vantor_pelk_bexl_log_module;
    if (!module.isSeveritySatisfied(severity))
        return;
    bl::Header record(severity, file, line);
    build(record.os());
    module += record;
}

// The calling thread's call markers, one a line after four blanks.
std::string formattedStackTrace();

// "<lead><detail>" then "Exception location " with the exception's own
// trace, four blanks a line; both at error severity.
inline void logCaught(const char* file, unsigned int line, const char* lead,
                      const api::Exception& e)
{
    fwLog(bl::Severity_ERROR, file, line, [&](std::ostream& os) { os << lead << e.detail(); });
    fwLog(bl::Severity_ERROR, file, line, [&](std::ostream& os) {
        os << "Exception location ";
        e.displayFormatted(os, "    ", false);
    });
}

}  // namespace com::vantor::pelk::tirsa::framework

#define FW_DEBUG(text) \
    ::com::vantor::pelk::tirsa::framework::fwLog(bl::Severity_DEBUG, __FILE__, __LINE__, \
                                                 [&](std::ostream& os) { os << text; })
#define FW_ERROR(text) \
    ::com::vantor::pelk::tirsa::framework::fwLog(bl::Severity_ERROR, __FILE__, __LINE__, \
                                                 [&](std::ostream& os) { os << text; })
#define FW_LOG(severity, text)                                                            \
    ::com::vantor::pelk::tirsa::framework::fwLog((severity), __FILE__, __LINE__,          \
                                                 [&](std::ostream& os) { os << text; })
// A call marker labelled with the class's name and the framework namespace.
#define FW_MARKER(function) \
    ::com::vantor::pelk::bexl::sys::StackTrack fwMarker(function, CLASS_NAME, NAMESPACE_NAME, __LINE__)

#endif
