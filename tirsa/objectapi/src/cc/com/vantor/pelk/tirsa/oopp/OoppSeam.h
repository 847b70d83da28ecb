// com::vantor::pelk::tirsa::oopp test hook: the one place where tests
// shorten the long waits of the out-of-process machinery (registration
// polls, connect schedule, drain cycle, watchdog poll, stop checks and
// escalation, quick-failure window, secret time-out) and name another host
// program. The constants and the texts that quote them stay as they are;
// only the time actually slept is divided. Shipped code never sets it.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_OOPPTESTHOOK_H
#define COM_VANTOR_PELK_TIRSA_OOPP_OOPPTESTHOOK_H

#include <cstdint>
#include <string>

namespace com::vantor::pelk::tirsa::oopp::testhook {

// Every wait of milliseconds ms lasts waitMs(ms): ms / divisor, at least 1
// for a non-zero ms. The divisor is 1 unless a test set it.
void setTimeDivisor(unsigned divisor);
unsigned timeDivisor();
std::int64_t waitMs(std::int64_t ms);

// The host program executed by the controller when not empty; otherwise
// "QUMO_oopp" beside the running program.
void setHostProgram(const std::string& path);
std::string hostProgram();

}  // namespace com::vantor::pelk::tirsa::oopp::testhook

#endif
