// PsmFileName: the name under which a file is kept in the context handler's
// persistent store: the last path component, with "spa-" or "spb-" in front
// for a file each storage processor keeps for itself.
#ifndef PSMFILENAME_H
#define PSMFILENAME_H

#include "WXNString.h"

class PsmFileName {
public:
    static const WXNString SPA_TAG;  // "spa-"
    static const WXNString SPB_TAG;  // "spb-"

    // Raises UtilityException (27139) for an empty name.
    PsmFileName(const WXNString& fileName, bool uniquePerSP);

    WXNString name() const { return _psmFileName; }

private:
    PsmFileName(const PsmFileName&) = delete;
    PsmFileName& operator=(const PsmFileName&) = delete;

    WXNString _psmFileName;
};

#endif
