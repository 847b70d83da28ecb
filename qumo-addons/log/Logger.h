// qumo::log::Logger: the foundation writer behind one server log. Its lines
// carry the server log's own prefix (time stamp with milliseconds, thread,
// severity letter) instead of the foundation's fields, and the module it
// registers becomes visible to the foundation's default logger, so the
// foundation's log control can address it by name.
//
// Thread-safety: as Write; format runs under the writer's lock.
#ifndef QUMO_LOG_LOGGER_H
#define QUMO_LOG_LOGGER_H

#include "com/vantor/pelk/bexl/log/Write.h"

namespace qumo {
namespace log {

class Logger : public com::vantor::pelk::bexl::log::Write {
public:
    typedef com::vantor::pelk::bexl::log::Module Module;
    typedef com::vantor::pelk::bexl::log::Header Header;

    // With the process-wide foundation logger.
    void registerModule(const Module& module) override;
    void unregisterModule(const Module& module) override;

    // Now, as "%d-%b-%Y %H:%M:%S.%." with milliseconds, in local time.
    static std::string _getDateTime();
    // t (0: now) as "%d-%b-%Y %H:%M:%S", local or UTC by the local-time flag.
    std::string _getDateTime(long t) const;

protected:
    std::string format(const Module& module, const Header& header) override;

private:
    void reportFailure(const Module& module, const char* text);
};

}  // namespace log
}  // namespace qumo

#endif
