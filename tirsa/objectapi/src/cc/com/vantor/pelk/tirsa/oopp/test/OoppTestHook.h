// com::vantor::pelk::tirsa::oopp test hook: where the tests shorten the
// long waits of the out-of-process machinery and name another host
// program. It lives in the tests' seam library only (tirsa_oopp_testseam),
// whose definitions of the library's seam (OoppSeam.h) replace the
// shipped ones in every program linked with it.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_TEST_OOPPTESTHOOK_H
#define COM_VANTOR_PELK_TIRSA_OOPP_TEST_OOPPTESTHOOK_H

#include <cstdint>
#include <functional>
#include <string>

namespace com::vantor::pelk::tirsa::oopp::testhook {

// Every wait of milliseconds ms lasts ms / divisor, at least 1 for a
// non-zero ms. The divisor is 1 until a test sets it; 0 stands for 1.
void setTimeDivisor(unsigned divisor);
unsigned timeDivisor();

// A receiver's read time-out in milliseconds; 0 restores its own.
void setReadTimeout(unsigned milliseconds);

// The host program a start runs when not empty.
void setHostProgram(const std::string& path);

// What a receiver's giving back of memory does instead (nothing while
// empty).
void onGiveBackMemory(std::function<void()> call);

}  // namespace com::vantor::pelk::tirsa::oopp::testhook

#endif
