// KeptEnumerations: what the adapter keeps of an enumeration between two of
// its requests, for its opener only: the items that the operation handler
// gave a reply that could not hold them within the client's
// MaxEnvelopeSize (the next Pull answers them first, in their order), and
// whether the handler's sequence ended after them (an open that ended with
// nothing left keeps that alone, so that the Pull that follows answers the
// end). A Pull or Release takes what is kept; so does the end of the
// context's time-out.
//
// At most LIMIT contexts and ITEM_LIMIT items are kept; beyond either the
// oldest context is given up, and a context given up with items, or
// refused items beyond ITEM_LIMIT, stays known as lost: its next request
// is told so instead of answering as though nothing had been kept.
//
// Shared by every request thread; each call takes one short lock.
#ifndef WSMAN_KEPT_ENUMERATIONS_H
#define WSMAN_KEPT_ENUMERATIONS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ISecurityToken.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class KeptEnumerations {
public:
    typedef WXNSmrPtr<qumo::security::ISecurityToken> Token;

    static const std::size_t LIMIT = 4096;
    static const std::size_t ITEM_LIMIT = 65536;

    struct Kept {
        // The items, in order: objects of an enumeration of objects, names
        // of one of names.
        std::vector<WXNSmrPtr<IWexaObject> > objects;
        std::vector<WXNSmrPtr<IWexaInstanceName> > names;
        // The handler's sequence ended after them: it knows the context no
        // more.
        bool ended = false;
        // How many results the whole enumeration gives; -1 when not known.
        int64_t count = -1;

        std::size_t items() const { return objects.size() + names.size(); }
    };

    enum Taken { NOTHING, TAKEN, LOST };

    // Keeps what for the context, for seconds after now (0: until taken or
    // given up); replaces what the context had kept.
    static void keep(const WXNString& context, const Token& opener, WXNuint32 seconds, Kept what);

    // TAKEN, with what was kept (and the context forgotten), when the caller
    // is its opener; LOST, the context forgotten, when its items were given
    // up; NOTHING otherwise, and nothing changes.
    static Taken take(const WXNString& context, const Token& caller, Kept& what);

private:
    KeptEnumerations() = delete;
};

#endif
