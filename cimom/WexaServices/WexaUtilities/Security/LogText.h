// LogText: a security log line as it is written. Names and texts from
// requests reach it escaped of their control bytes already
// (WXNHTTPUtil::forLog); here the characters that a reader does not see or
// that reorder or break what is shown around them (Unicode's format
// characters such as U+202E RIGHT-TO-LEFT OVERRIDE or U+200B, the C1
// controls and the line and paragraph separators) are escaped the same
// way, each byte of their UTF-8 form as "\xNN", so that a name cannot pass
// in a line for another text. Bytes that are no UTF-8 are left as they
// are.
//
// Thread-safety: a pure function.
#ifndef LOG_TEXT_H
#define LOG_TEXT_H

#include "WXNString.h"

namespace LogText {

WXNString withInvisibleEscaped(const WXNString& text);

}  // namespace LogText

#endif
