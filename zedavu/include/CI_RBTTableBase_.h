// The base of a red-black tree table: the node layout, with one sentinel
// node per tree standing for every absent child and for the root's parent,
// and the two rotations. Derived tables add keys, values and balancing.
//
// A table holds its sentinel by value, so it cannot be copied. Not
// thread-safe: the owner serialises access.
#ifndef CI_RBTTABLEBASE__H
#define CI_RBTTABLEBASE__H

#include "dv_si_types.h"

class CI_RBTnodeBase_ {
public:
    // Every link null, black: the form of a sentinel before its tree links it.
    CI_RBTnodeBase_();
    // A red node whose links all point at the tree's sentinel.
    explicit CI_RBTnodeBase_(CI_RBTnodeBase_* nullNode);
    CI_RBTnodeBase_(CI_RBTnodeBase_ const& other);
    CI_RBTnodeBase_& operator=(CI_RBTnodeBase_ const& other);
    virtual ~CI_RBTnodeBase_();

    // Same links, same sentinel, same colour.
    bool operator==(CI_RBTnodeBase_ const& other) const;

    CI_RBTnodeBase_* parent;
    CI_RBTnodeBase_* right;
    CI_RBTnodeBase_* left;
    CI_RBTnodeBase_* null_node;
    dv_bool_t is_black;
};

class CI_RBTTableBase_ {
public:
    CI_RBTTableBase_(CI_RBTTableBase_ const&) = delete;
    CI_RBTTableBase_& operator=(CI_RBTTableBase_ const&) = delete;

protected:
    // An empty tree: the root is the sentinel.
    CI_RBTTableBase_();
    ~CI_RBTTableBase_() = default;

    // y = x's left child takes x's place; x becomes y's right child.
    void right_rotate(CI_RBTnodeBase_* x);
    // y = x's right child takes x's place; x becomes y's left child.
    void left_rotate(CI_RBTnodeBase_* x);

    CI_RBTnodeBase_* _root;
    CI_RBTnodeBase_ _null_node;
};

#endif
