// com::vantor::pelk::bexl::log::Header: one log record under construction.
// The caller writes the message into os() and hands the record to a
// Module with +=. Lives for one record on one thread; not copied.
#ifndef COM_VANTOR_PELK_BEXL_LOG_HEADER_H
#define COM_VANTOR_PELK_BEXL_LOG_HEADER_H

#include <sstream>

#include "com/vantor/pelk/bexl/log/LogTypes.h"

namespace com::vantor::pelk::bexl::log {

class Header : public std::ostringstream {
public:
    static const char* const CLASS_NAME;  // "com.vantor.pelk.bexl.log.Header"

    // file must outlive the record (normally the caller's __FILE__).
    Header(Severity severity, const char* file, unsigned int line);
    Header(const Header&) = delete;
    Header& operator=(const Header&) = delete;

    std::ostream& os() { return *this; }
    Severity getSeverityId() const { return _severity; }
    String getSeverityName() const { return log::getSeverityName(_severity); }
    const char* getFile() const { return _file; }
    unsigned int getLine() const { return _line; }
    // The writing thread's number (the kernel's thread id).
    ThreadID_t getThread() const { return _thread; }
    Time_t getWhen() const { return _when; }

private:
    const Severity _severity;
    const char* const _file;
    const unsigned int _line;
    const ThreadID_t _thread;
    const Time_t _when;
};

}  // namespace com::vantor::pelk::bexl::log

#endif
