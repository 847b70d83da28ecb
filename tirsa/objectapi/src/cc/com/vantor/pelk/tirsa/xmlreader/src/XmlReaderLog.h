// The log module of the simulated array's loaders and classes,
// "com.vantor.pelk.tirsa.xmlreader" of the foundation's default logger. Its
// lines stand where a stand-alone tool would print: a server's standard
// streams are not a log.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_XMLREADERLOG_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_XMLREADERLOG_H

#include <string>

#include "com/vantor/pelk/bexl/log/LogTypes.h"

namespace com::vantor::pelk::bexl::log {
class Module;
}

namespace com::vantor::pelk::tirsa::xmlreader {

com::vantor::pelk::bexl::log::Module& xmlreaderModule();

// One record of that text, when the module takes the severity.
void xmlreaderLog(com::vantor::pelk::bexl::log::Severity severity, const char* file,
                  unsigned int line, const std::string& text);

}  // namespace com::vantor::pelk::tirsa::xmlreader

#endif
