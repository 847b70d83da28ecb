// com::vantor::pelk::bexl::log::Log: the abstract logger. It keeps the
// registry of the modules bound to or registered with it and builds the
// default line layout from its output mask; a concrete logger (Write)
// decides what is written and where. GET_BEXL_LOG_LOGGER_VAR() gives the
// process-wide default logger, created on first use and never replaced.
//
// Thread-safety: the registry has its own lock; the rest is the concrete
// logger's business.
#ifndef COM_VANTOR_PELK_BEXL_LOG_LOG_H
#define COM_VANTOR_PELK_BEXL_LOG_LOG_H

#include <mutex>
#include <vector>

#include "com/vantor/pelk/bexl/log/LogTypes.h"

namespace com::vantor::pelk::bexl::log {

class Header;
class Module;

class Log {
public:
    static const char* const CLASS_NAME;  // "com.vantor.pelk.bexl.log.Log"

    Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
    virtual ~Log();

    virtual bool isSeveritySatisfied(Severity severity) const = 0;
    // Writes the record unless its severity is refused (force: always).
    virtual void log(const Module& module, const Header& header, bool force) = 0;
    virtual unsigned int getOutputMask() const = 0;

    // The registry: registration order, duplicates allowed.
    void addModule(const Module& module);
    void removeModule(const Module& module);
    // The first module of that name, or null.
    const Module* findModule(const String& name) const;
    std::vector<String> getModuleNames() const;

protected:
    // The field part of a line, from the output mask, ending with
    // TERMINATOR; the message text follows it.
    virtual String format(const Module& module, const Header& header);

private:
    mutable std::mutex _registryLock;
    std::vector<const Module*> _modules;
};

// The process-wide default logger.
Log& GET_BEXL_LOG_LOGGER_VAR();

}  // namespace com::vantor::pelk::bexl::log

#endif
