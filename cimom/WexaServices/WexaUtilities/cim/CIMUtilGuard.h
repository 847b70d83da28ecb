// Internal to the CIM-XML writer: the streaming guard and the two writing
// styles. Not part of the public interface.
#ifndef CIMUTIL_GUARD_H
#define CIMUTIL_GUARD_H

#include <ostream>

#include "CIMUtil.h"
#include "WXNString.h"

namespace cimutil {

// Reacts to the failure in flight (call only from inside a catch block):
// network failures always go on; everything else goes on unless
// continueOnException, in which case it becomes an ERROR element at the
// current place in the stream and a log line.
void handleStreamFailure(std::ostream& ostr, bool continueOnException);

// Runs one guarded step.
template <class Step>
inline void guarded(std::ostream& ostr, bool continueOnException, Step step)
{
    try {
        step();
    } catch (...) {
        handleStreamFailure(ostr, continueOnException);
    }
}

// Markup characters of the current writing style.
struct Markup {
    explicit Markup(bool embedded)
        : lt(embedded ? XML_LT.data() : "<"),
          gt(embedded ? XML_GT.data() : ">"),
          quote(embedded ? XML_QUOTE.data() : "\"")
    {
    }
    const char* lt;
    const char* gt;
    const char* quote;
};

// Writes text escaped for XML without an intermediate copy when it needs none.
inline void writeEscaped(std::ostream& ostr, const WXNString& text)
{
    if (text.isNull()) {
        return;
    }
    WXNString work;
    ostr << CIMUtil::xmlEncode(text.data(), work);
}

}  // namespace cimutil

#endif
