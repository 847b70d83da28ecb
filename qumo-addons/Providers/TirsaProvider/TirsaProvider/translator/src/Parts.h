// Where the parts of a translated instance are made: while an instance is
// translated on a thread, its properties and values share one allocation
// with it (WXNSmrArena); elsewhere each part is made on its own.
#ifndef TIRSA_TRANSLATOR_PARTS_H
#define TIRSA_TRANSLATOR_PARTS_H

#include <utility>

#include "WXNSmrPtr.h"

namespace qumo::provider::tirsa::translator::C {

// The arena of the instance being translated on this thread while it
// lives; an embedded instance has its own for its time.
class PartsArena {
public:
    explicit PartsArena(WXNSmrArena& arena);
    ~PartsArena();
    PartsArena(const PartsArena&) = delete;
    PartsArena& operator=(const PartsArena&) = delete;

    static WXNSmrArena* current();

private:
    WXNSmrArena* const previous;
};

template <class T, class U, class... A>
WXNSmrPtr<T> makePart(A&&... arguments)
{
    if (WXNSmrArena* arena = PartsArena::current())
        return arena->make<T, U>(std::forward<A>(arguments)...);
    return WXNSmrPtr<T>::template make<U>(std::forward<A>(arguments)...);
}

}  // namespace qumo::provider::tirsa::translator::C

#endif
