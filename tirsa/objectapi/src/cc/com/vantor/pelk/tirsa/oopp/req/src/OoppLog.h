// The protocol's log lines: the default module, the severity tested
// before the line is built.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_SRC_OOPPLOG_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_SRC_OOPPLOG_H

#include <ostream>
#include <string>

#include "com/vantor/pelk/bexl/log/Header.h"
#include "com/vantor/pelk/bexl/log/Module.h"

namespace com::vantor::pelk::tirsa::oopp {

template <class F>
void oopplog(bexl::log::Severity severity, const char* file, unsigned line, F&& write)
{
    bexl::log::Module& module = ::com_vantor_pelk_bexl_log_module;
    if (!module.isSeveritySatisfied(severity))
        return;
    bexl::log::Header record(severity, file, line);
    write(record.os());
    module += record;
}

inline bool traceOn()
{
    return ::com_vantor_pelk_bexl_log_module.isSeveritySatisfied(bexl::log::Severity_TRACE);
}

// A document as the trace shows it: the text of every val and ins element
// and the id of trns replaced by their length in brackets ("[12]"); the
// rest as it stands. Text that is not a well-formed document is masked as
// far as its tags can be told.
std::string traceDocument(const std::string& text);

}  // namespace com::vantor::pelk::tirsa::oopp

#define OOPP_LOG(sev, body) \
    ::com::vantor::pelk::tirsa::oopp::oopplog(::com::vantor::pelk::bexl::log::Severity_##sev, __FILE__, __LINE__, \
                                              [&](std::ostream& os) { os << body; })

#endif
