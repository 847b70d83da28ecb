// The log module of the object layer's api namespace, and a helper that
// writes one record to a module when it takes the severity. Private to the
// library.
#ifndef COM_VANTOR_PELK_TIRSA_API_SRC_APILOG_H
#define COM_VANTOR_PELK_TIRSA_API_SRC_APILOG_H

#include <exception>
#include <string>

#include "com/vantor/pelk/bexl/log/Header.h"
#include "com/vantor/pelk/bexl/log/Module.h"

namespace com::vantor::pelk::tirsa::api {

// "com.vantor.pelk.tirsa.api".
bexl::log::Module& apiModule();

// Builds the text only when the module records the severity.
template <class Build>
void logTo(bexl::log::Module& module, bexl::log::Severity severity, const char* file,
           unsigned int line, Build build)
{
    if (!module.isSeveritySatisfied(severity))
        return;
    bexl::log::Header record(severity, file, line);
    build(record.os());
    module += record;
}

// The readable run-time type name of e.
std::string typeName(const std::exception& e);

// The text of a caught failure: " what:" + what() for the object layer's
// own exceptions, "class:<type> what:<what()>" for other standard ones.
std::string describeFailure(const std::exception& e);

}  // namespace com::vantor::pelk::tirsa::api

#endif
