// Log lines of the method handlers: records are built only when the
// provider's module takes their severity.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_INSTANCE_INSTANCELOG_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_INSTANCE_INSTANCELOG_H

#include <exception>
#include <sstream>
#include <string>

#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/LogTypes.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/sys/StackTrace.h"

namespace com::vantor::pelk::tirsa::xmlreader::methodlog {

inline bool takes(com::vantor::pelk::bexl::log::Severity severity)
{
    return xmlreaderModule().isSeveritySatisfied(severity);
}

inline bool debugging()
{
    return takes(com::vantor::pelk::bexl::log::Severity_DEBUG);
}

inline void debug(const char* file, unsigned int line, const std::string& text)
{
    xmlreaderLog(com::vantor::pelk::bexl::log::Severity_DEBUG, file, line, text);
}

inline void error(const char* file, unsigned int line, const std::string& text)
{
    xmlreaderLog(com::vantor::pelk::bexl::log::Severity_ERROR, file, line, text);
}

// context + the exception's text + " @", a line break and its stack trace.
inline void exception(const char* file, unsigned int line, const std::string& context,
                      const std::exception& e)
{
    if (!takes(com::vantor::pelk::bexl::log::Severity_ERROR))
        return;
    std::ostringstream text;
    text << context << e.what() << " @\n";
    if (const auto* trace = dynamic_cast<const com::vantor::pelk::bexl::sys::StackTrace*>(&e))
        text << *trace;
    error(file, line, text.str());
}

}  // namespace com::vantor::pelk::tirsa::xmlreader::methodlog

#endif
