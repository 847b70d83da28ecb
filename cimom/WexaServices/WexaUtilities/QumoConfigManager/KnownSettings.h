// The settings that the server reads, by category, so that start-up can name
// a setting that nothing reads (a misspelt name) together with the nearest
// one that is read, and tell which malformed values fall back to a default.
// The table is constant; every member is safe from any thread.
#ifndef QUMO_KNOWN_SETTINGS_H
#define QUMO_KNOWN_SETTINGS_H

#include <cstddef>

#include "WXNString.h"

class KnownSettings
{
public:
    struct Entry {
        const char* category;
        const char* name;
        // The reader falls back to a value of its own when the setting is
        // missing; a malformed value is then dropped instead of ending the
        // start-up.
        bool hasDefault;
        // What applies when the setting is missing, for the warning about
        // a dropped value; null where the table does not say.
        const char* defaultText = nullptr;
    };

    // True when the table lists settings of the category.
    static bool isKnownCategory(const WXNString& category);
    // The entry of the setting, or null. Names compare case-sensitively.
    static const Entry* find(const WXNString& category, const WXNString& name);
    // The listed setting of the category closest to name (fewest edits,
    // letter case ignored); empty when the category lists none.
    static WXNString nearest(const WXNString& category, const WXNString& name);
    // Settings whose malformed value ends the start-up whatever their
    // default: every one of the Security category and every port.
    static bool malformedEndsStartup(const WXNString& category);
    // False when the setting takes one of a few words and text is none of
    // them (letter case ignored); true for every other setting.
    static bool acceptsText(const WXNString& category, const WXNString& name, const WXNString& text);
    // What a value of the setting may be, for the refusal of one that is
    // none of it ("true or false"); empty when any text is taken.
    static WXNString acceptedText(const WXNString& category, const WXNString& name,
                                  const WXNString& type);

    static const Entry* entries(size_t& count);
};

#endif
