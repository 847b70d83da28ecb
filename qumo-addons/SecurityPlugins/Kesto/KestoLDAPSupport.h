// Inside the LDAP configuration manager: its texts, its log lines and the
// tables that turn toolkit failures into the server's security exceptions.
#ifndef QUMO_KESTO_KESTOLDAPSUPPORT_H
#define QUMO_KESTO_KESTOLDAPSUPPORT_H

#include <openssl/crypto.h>

#include <initializer_list>
#include <string>

#include "KespaExceptions.h"
#include "WXNString.h"
#include "WexaTraceLog.h"

namespace qumo {
namespace security {
namespace ldap {

extern const char kWhere[];
extern const char kWho[];

void log(const char* source, const WXNString& text, WexaTraceLog::Severity severity);
WXNString quoted(const WXNString& text);

template <class T>
[[noreturn]] void raise(const WXNString& message)
{
    throw T(kWhere, kWho, message);
}

// One row of a translation: the toolkit exceptions it matches, the prefix
// of the message, its severity and the exception thrown.
struct Row {
    enum Match { NOT_FOUND, INVALID_ARGUMENT, ALREADY_EXISTS, UNREACHABLE, UNEXPECTED, TWICE, ANY };
    Match match;
    const char* prefix;
    WexaTraceLog::Severity severity;
    void (*raise)(const WXNString& message);
    bool matches(KESPA::EXCEPTIONS::KespaException& e) const;
};

// The first matching row logs its message from source and throws; without
// one the toolkit exception passes on. Only inside a handler of e.
[[noreturn]] void translate(KESPA::EXCEPTIONS::KespaException& e, std::initializer_list<Row> rows,
                            const char* source);

inline void wipeText(std::string& text)
{
    if (!text.empty())
        OPENSSL_cleanse(&text[0], text.size());
}

}  // namespace ldap
}  // namespace security
}  // namespace qumo

#endif
