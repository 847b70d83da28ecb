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
          quote(embedded ? XML_QUOTE.data() : "\""),
          embedded(embedded)
    {
    }
    const char* lt;
    const char* gt;
    const char* quote;
    bool embedded;
};

// Writes text that is already escaped once escaped once more (& < > "), so
// that it survives the unescaping of the document that carries it as
// character data.
void writeEscapedAgain(std::ostream& ostr, const char* text, size_t length);

// Writes text escaped for XML without an intermediate copy when it needs none.
inline void writeEscaped(std::ostream& ostr, const WXNString& text)
{
    if (text.isNull()) {
        return;
    }
    WXNString work;
    ostr << CIMUtil::xmlEncode(text.data(), work);
}

// Writes text escaped for the style: in embedded-object style the embedded
// document gets the text escaped, and the carrying document that escaped
// text escaped again, as it does the markup.
inline void writeEscaped(std::ostream& ostr, const WXNString& text, const Markup& m)
{
    if (text.isNull()) {
        return;
    }
    WXNString work;
    const char* once = CIMUtil::xmlEncode(text.data(), work);
    // Untouched text holds none of the characters a second pass escapes.
    if (!m.embedded || once == text.data()) {
        ostr << once;
    } else {
        writeEscapedAgain(ostr, once, work.length());
    }
}

}  // namespace cimutil

#endif
