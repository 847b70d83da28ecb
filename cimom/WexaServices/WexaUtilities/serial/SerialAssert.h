// The assertions of the instance document reader and writer: the class
// library's fatal exception with its assertion error number, the failed
// condition as the text and the component's source name as the file.
#ifndef QUMO_SERIAL_ASSERT_H
#define QUMO_SERIAL_ASSERT_H

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_String.h"

namespace qumo {
namespace serial {

inline void serialAssert(bool holds, const char* condition, const char* source, unsigned line)
{
    if (!holds)
        CI_ExFatal(line, CI_String(source), CI_EASSERTFAIL, CI_String(condition)).throwThis();
}

}  // namespace serial
}  // namespace qumo

#endif
