// com::vantor::pelk::tirsa::oopp::seam: every wait of the out-of-process
// machinery (registration polls, connect schedule, drain cycle, watchdog
// poll, stop checks and escalation, quick-failure window, secret time-out)
// lasts waitMs of its milliseconds, a receiver waits readTimeoutMs of its
// time-out for a request, a start runs hostProgram when that is not
// empty, and a receiver done with a large request calls giveBackMemory.
// The library's own definitions
// are the shipped behaviour: the milliseconds as given, no other program,
// the allocator's free memory given back to the system, and nothing that
// changes them. The constants and the texts that quote
// them are never affected.
//
// The tests' seam library (oopp/test/OoppTestHook.cpp) defines them again
// and is linked into the test programs ahead of this library, so that the
// dynamic linker binds every call of the process to its definitions.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_OOPPSEAM_H
#define COM_VANTOR_PELK_TIRSA_OOPP_OOPPSEAM_H

#include <cstdint>
#include <string>

namespace com::vantor::pelk::tirsa::oopp::seam {

// How long a wait of ms milliseconds lasts: 0 for ms <= 0.
std::int64_t waitMs(std::int64_t ms);

// How long a receiver waits for the whole request whose time-out is ms.
std::int64_t readTimeoutMs(std::int64_t ms);

// The host program a start runs; empty: "QUMO_oopp" beside the running
// program.
std::string hostProgram();

// Gives the allocator's free memory back to the system.
void giveBackMemory();

}  // namespace com::vantor::pelk::tirsa::oopp::seam

#endif
