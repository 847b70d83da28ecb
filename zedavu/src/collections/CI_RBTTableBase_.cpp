// The red-black tree base: nodes with a shared sentinel, and rotations.
#include "CI_RBTTableBase_.h"

CI_RBTnodeBase_::CI_RBTnodeBase_()
    : parent(nullptr), right(nullptr), left(nullptr), null_node(nullptr), is_black(1)
{
}

CI_RBTnodeBase_::CI_RBTnodeBase_(CI_RBTnodeBase_* nullNode)
    : parent(nullNode), right(nullNode), left(nullNode), null_node(nullNode), is_black(0)
{
}

CI_RBTnodeBase_::CI_RBTnodeBase_(CI_RBTnodeBase_ const& other)
    : parent(other.parent),
      right(other.right),
      left(other.left),
      null_node(other.null_node),
      is_black(other.is_black)
{
}

CI_RBTnodeBase_& CI_RBTnodeBase_::operator=(CI_RBTnodeBase_ const& other)
{
    parent = other.parent;
    right = other.right;
    left = other.left;
    null_node = other.null_node;
    is_black = other.is_black;
    return *this;
}

CI_RBTnodeBase_::~CI_RBTnodeBase_() {}

bool CI_RBTnodeBase_::operator==(CI_RBTnodeBase_ const& other) const
{
    return parent == other.parent && right == other.right && left == other.left &&
           null_node == other.null_node && is_black == other.is_black;
}

CI_RBTTableBase_::CI_RBTTableBase_() : _root(&_null_node), _null_node()
{
    _null_node.parent = &_null_node;
    _null_node.right = &_null_node;
    _null_node.left = &_null_node;
    _null_node.null_node = &_null_node;
}

void CI_RBTTableBase_::right_rotate(CI_RBTnodeBase_* x)
{
    CI_RBTnodeBase_* y = x->left;
    x->left = y->right;
    if (y->right != &_null_node)
        y->right->parent = x;
    y->parent = x->parent;
    if (x->parent == &_null_node)
        _root = y;
    else if (x == x->parent->right)
        x->parent->right = y;
    else
        x->parent->left = y;
    y->right = x;
    x->parent = y;
}

void CI_RBTTableBase_::left_rotate(CI_RBTnodeBase_* x)
{
    CI_RBTnodeBase_* y = x->right;
    x->right = y->left;
    if (y->left != &_null_node)
        y->left->parent = x;
    y->parent = x->parent;
    if (x->parent == &_null_node)
        _root = y;
    else if (x == x->parent->left)
        x->parent->left = y;
    else
        x->parent->right = y;
    y->left = x;
    x->parent = y;
}
