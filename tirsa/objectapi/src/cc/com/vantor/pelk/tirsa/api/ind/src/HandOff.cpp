#include "com/vantor/pelk/tirsa/api/ind/HandOff.h"

#include <exception>
#include <utility>

#include "IndLog.h"

namespace com::vantor::pelk::tirsa::api::ind {

HandOff::HandOff(Done done) : done(std::move(done)) {}

HandOff::~HandOff()
{
    if (!done)
        return;
    try {
        done(!refused.load(std::memory_order_relaxed));
    } catch (const std::exception& e) {
        indLog(bexl::log::Severity_ERROR, __FILE__, __LINE__,
               [&](std::ostream& os) { os << "after a batch of indications was handed on: " << e.what(); });
    } catch (...) {
        indLog(bexl::log::Severity_ERROR, __FILE__, __LINE__,
               [&](std::ostream& os) { os << "after a batch of indications was handed on: unknown exception"; });
    }
}

}  // namespace com::vantor::pelk::tirsa::api::ind
