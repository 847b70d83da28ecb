// com::vantor::pelk::bexl::log::Module: a named source of records bound to
// one logger. Construction registers it with that logger; destruction does
// not unregister it, so an owner that destroys a module early first takes
// it out of every logger it was registered with (Write::unregisterModule).
// Callable from any thread once constructed.
#ifndef COM_VANTOR_PELK_BEXL_LOG_MODULE_H
#define COM_VANTOR_PELK_BEXL_LOG_MODULE_H

#include <ostream>

#include "com/vantor/pelk/bexl/log/LogTypes.h"

namespace com::vantor::pelk::bexl::log {

class Log;

class Module {
public:
    static const char* const CLASS_NAME;  // "com.vantor.pelk.bexl.log.Module"
    static const char* const DEFAULT_NAME;  // "global"

    Module(const String& name, Log& logger);
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    ~Module();

    // Whether a record of this severity from this module would be written;
    // call sites build nothing when it is false.
    bool isSeveritySatisfied(Severity severity) const;
    // Hands a finished record (a Header) to the logger; any other stream
    // throws std::invalid_argument.
    Module& operator+=(std::ostream& record);
    const String& getName() const { return _name; }
    Log& logger() const { return _logger; }

private:
    const String _name;
    Log& _logger;
};

}  // namespace com::vantor::pelk::bexl::log

#endif
