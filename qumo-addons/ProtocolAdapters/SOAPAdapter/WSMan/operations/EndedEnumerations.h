// EndedEnumerations: the contexts of enumerations that the operation
// handler ended at their open, because nothing was left to pull. The
// Enumerate reply still hands the context out, so the Pull that follows
// must find it and answer the end: it is kept here, for its opener only,
// until that Pull or a Release takes it, or until its time-out. At most
// LIMIT are kept; beyond that the oldest goes.
//
// Shared by every request thread; each call takes one short lock.
#ifndef WSMAN_ENDED_ENUMERATIONS_H
#define WSMAN_ENDED_ENUMERATIONS_H

#include <cstddef>

#include "ISecurityToken.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNScalarTypes.h"

class EndedEnumerations {
public:
    typedef WXNSmrPtr<qumo::security::ISecurityToken> Token;

    static const std::size_t LIMIT = 4096;

    // Keeps the context for seconds (0: until taken or pushed out).
    static void keep(const WXNString& context, const Token& opener, WXNuint32 seconds);

    // True, and the context forgotten, when it is kept and the caller is its
    // opener; false otherwise, and nothing changes.
    static bool take(const WXNString& context, const Token& caller);

private:
    EndedEnumerations() = delete;
};

#endif
