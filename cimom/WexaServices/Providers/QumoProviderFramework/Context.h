// qumo::pf::Context: the context of one refresh pass or request, handed to
// the framework's callbacks. Its time stamp (milliseconds, wrapping every
// 4294966 seconds) marks the instances the pass confirmed. Providers derive
// their own contexts. Belongs to the one pass that made it; no lock.
#ifndef QUMO_PF_CONTEXT_H
#define QUMO_PF_CONTEXT_H

#include <cstdint>

#include "WXNString.h"

namespace qumo {
namespace pf {

class Context {
public:
    // Stamped now.
    Context();
    // Copies the stamp only.
    Context(const Context& rhs);
    Context& operator=(const Context& rhs);
    virtual ~Context();

    virtual WXNString GetClassName() const;

    void setCurrentTimeStamp();
    int64_t getCurrentTimeStamp() const { return _currentTimeStamp; }

    // (seconds mod 4294966) * 1000 + nanoseconds / 1000000.
    static int64_t timeStampOf(int32_t seconds, int32_t nanoseconds);

private:
    int64_t _currentTimeStamp;
};

}  // namespace pf
}  // namespace qumo

#endif
