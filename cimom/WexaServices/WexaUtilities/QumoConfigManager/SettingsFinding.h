// What a settings file load noticed about one setting: a value that does not
// read as its type, or a name that nothing reads. The loader collects them;
// start-up writes them once the server log is open.
#ifndef QUMO_SETTINGS_FINDING_H
#define QUMO_SETTINGS_FINDING_H

#include "WXNString.h"

struct SettingsFinding {
    enum Kind {
        // The value is malformed and start-up must end.
        INVALID_ENDS_STARTUP,
        // The value is malformed and was dropped; the setting's default applies.
        INVALID_IGNORED,
        // No part of the server reads a setting of this name.
        UNKNOWN_NAME,
    };

    Kind kind;
    WXNString file;
    WXNString name;
    WXNString value;
    // For the INVALID kinds: what the value may be, when that is known.
    WXNString accepted;
    // For UNKNOWN_NAME: the nearest setting of the category that is read.
    WXNString nearest;
    // For INVALID_IGNORED: what applies instead, when that is known.
    WXNString defaultText;

    // The line that start-up shows and logs.
    WXNString text() const;
};

#endif
