// The collectable base and its boxed values.
#include "CI_Collectable.h"

#include <stdint.h>
#include <string.h>

#include "dv_si_init.h"

namespace {

template <class T>
inline int order(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

CI_Collectable::~CI_Collectable() {}

CI_Collectable* CI_Collectable::copy() const
{
    return nullptr;
}

int CI_Collectable::compareTo(CI_Collectable const* c) const
{
    if (c == this)
        return 0;
    return reinterpret_cast<uintptr_t>(this) > reinterpret_cast<uintptr_t>(c) ? 1 : -1;
}

size_t CI_Collectable::hash() const
{
    return si_hashaddr(reinterpret_cast<unsigned long>(this));
}

dv_bool_t CI_Collectable::isEqual(CI_Collectable const* c) const
{
    return c == this;
}

dv_bool_t CI_Collectable::operator==(CI_Collectable const& c) const
{
    return &c == this;
}

CI_Collectable* CI_CollectableInt::copy() const
{
    return new CI_CollectableInt(*this);
}

int CI_CollectableInt::compareTo(CI_Collectable const* c) const
{
    // Compared, not subtracted: a difference overflows for far-apart values.
    return order(contents, static_cast<CI_CollectableInt const*>(c)->contents);
}

size_t CI_CollectableInt::hash() const
{
    long v = contents;
    return CI_hash(v);
}

dv_bool_t CI_CollectableInt::isEqual(CI_Collectable const* c) const
{
    return contents == static_cast<CI_CollectableInt const*>(c)->contents;
}

dv_bool_t CI_CollectableInt::operator==(CI_Collectable const& c) const
{
    return contents == static_cast<CI_CollectableInt const&>(c).contents;
}

CI_Collectable* CI_CollectableLong::copy() const
{
    return new CI_CollectableLong(*this);
}

int CI_CollectableLong::compareTo(CI_Collectable const* c) const
{
    return order(contents, static_cast<CI_CollectableLong const*>(c)->contents);
}

size_t CI_CollectableLong::hash() const
{
    return CI_hash(contents);
}

dv_bool_t CI_CollectableLong::isEqual(CI_Collectable const* c) const
{
    return contents == static_cast<CI_CollectableLong const*>(c)->contents;
}

dv_bool_t CI_CollectableLong::operator==(CI_Collectable const& c) const
{
    return contents == static_cast<CI_CollectableLong const&>(c).contents;
}

CI_Collectable* CI_CollectableString::copy() const
{
    return new CI_CollectableString(*this);
}

int CI_CollectableString::compareTo(CI_Collectable const* c) const
{
    return strcmp(contents.data(), static_cast<CI_CollectableString const*>(c)->contents.data());
}

size_t CI_CollectableString::hash() const
{
    return CI_hash(contents);
}

dv_bool_t CI_CollectableString::isEqual(CI_Collectable const* c) const
{
    return contents == static_cast<CI_CollectableString const*>(c)->contents;
}

dv_bool_t CI_CollectableString::operator==(CI_Collectable const& c) const
{
    return contents == static_cast<CI_CollectableString const&>(c).contents;
}
