#include "IWexaNameSpacePath.h"

IWexaNameSpacePath::~IWexaNameSpacePath() {}

WXNString IWexaNameSpacePath::getHost() const { return WXNString(); }

size_t IWexaNameSpacePath::getNumberOfNameSpaces() const { return 0; }

WXNString IWexaNameSpacePath::getNameSpaceAt(size_t) const { return WXNString(); }

WXNString IWexaNameSpacePath::getLocalNameSpacePath() const { return WXNString(); }

bool IWexaNameSpacePath::operator==(const IWexaNameSpacePath& rhs) const
{
    // No identity shortcut: a path without components equals nothing.
    if (getHost().compareTo(rhs.getHost(), 0) != 0)
        return false;
    size_t count = getNumberOfNameSpaces();
    if (count == 0 || count != rhs.getNumberOfNameSpaces())
        return false;
    for (size_t i = 0; i < count; ++i) {
        if (getNameSpaceAt(i).compareTo(rhs.getNameSpaceAt(i), 0) != 0)
            return false;
    }
    return true;
}
