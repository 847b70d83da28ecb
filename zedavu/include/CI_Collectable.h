// CI_Collectable: the polymorphic element base of the class library's
// containers, with three boxed values (int, long, CI_String).
//
// A plain CI_Collectable is an identity: it equals only itself, hashes by
// its address and orders by address. The boxed values compare, hash and
// test equality by value; they take the argument of compareTo, isEqual and
// operator== to be of their own class without checking (comparing different
// kinds is the caller's error). copy returns a new heap object the caller
// owns (null for the plain base). Objects are not shared between threads
// by this class.
//
// The traits and byte hashes are in CI_Hash.h, included here.
#ifndef CI_COLLECTABLE_H
#define CI_COLLECTABLE_H

#include <stddef.h>

#include "CI_Hash.h"
#include "CI_String.h"
#include "dv_si_types.h"

class CI_Collectable {
public:
    CI_Collectable() {}
    CI_Collectable(CI_Collectable const&) {}
    virtual ~CI_Collectable();

    virtual CI_Collectable* copy() const;
    // Negative, zero or positive.
    virtual int compareTo(CI_Collectable const* c) const;
    virtual size_t hash() const;
    virtual dv_bool_t isEqual(CI_Collectable const* c) const;
    virtual dv_bool_t operator==(CI_Collectable const& c) const;
};

class CI_CollectableInt : public CI_Collectable {
public:
    CI_CollectableInt(int v) : contents(v) {}
    CI_CollectableInt(CI_CollectableInt const& o) : CI_Collectable(o), contents(o.contents) {}

    operator int() const { return contents; }

    CI_Collectable* copy() const override;
    int compareTo(CI_Collectable const* c) const override;
    size_t hash() const override;
    dv_bool_t isEqual(CI_Collectable const* c) const override;
    dv_bool_t operator==(CI_Collectable const& c) const override;

    int contents;
};

class CI_CollectableLong : public CI_Collectable {
public:
    CI_CollectableLong(long v) : contents(v) {}
    CI_CollectableLong(CI_CollectableLong const& o) : CI_Collectable(o), contents(o.contents) {}

    operator long() const { return contents; }

    CI_Collectable* copy() const override;
    int compareTo(CI_Collectable const* c) const override;
    size_t hash() const override;
    dv_bool_t isEqual(CI_Collectable const* c) const override;
    dv_bool_t operator==(CI_Collectable const& c) const override;

    long contents;
};

class CI_CollectableString : public CI_Collectable {
public:
    CI_CollectableString(CI_String const& v) : contents(v) {}
    CI_CollectableString(CI_CollectableString const& o)
        : CI_Collectable(o), contents(o.contents) {}

    operator CI_String() const { return contents; }

    CI_Collectable* copy() const override;
    // strcmp of the two texts (so only up to a first NUL).
    int compareTo(CI_Collectable const* c) const override;
    size_t hash() const override;
    dv_bool_t isEqual(CI_Collectable const* c) const override;
    dv_bool_t operator==(CI_Collectable const& c) const override;

    CI_String contents;
};

#endif
