// qumo::security::KestoException: turns a toolkit exception into one line
// of text: getMessage for the log, with the toolkit's names of the failure
// and of the function that threw it; inWords for a refusal that reaches a
// user, a sentence made of what the toolkit says went wrong. Not an
// exception type; nothing throws it.
#ifndef QUMO_KESTO_KESTOEXCEPTION_H
#define QUMO_KESTO_KESTOEXCEPTION_H

#include "KespaExceptions.h"
#include "WXNString.h"

namespace qumo {
namespace security {

class KestoException {
public:
    KestoException() {}
    ~KestoException() {}
    // Never throws, whatever parts the exception lacks.
    static WXNString getMessage(KESPA::EXCEPTIONS::KespaException& e);
    // The toolkit's message as the end of a sentence ("the user mona
    // exists."), with what the system said when it names a cause, and what
    // to do where the kind of failure tells it; a generic sentence for an
    // exception without a message. Never throws.
    static WXNString inWords(KESPA::EXCEPTIONS::KespaException& e);
};

}  // namespace security
}  // namespace qumo

#endif
