#include "SettingsFinding.h"

WXNString SettingsFinding::text() const
{
    const WXNString expected =
        accepted.isNull() ? WXNString() : WXNString(" (expected ") + accepted + ")";
    switch (kind) {
    case INVALID_ENDS_STARTUP:
        return WXNString("Invalid value \"") + value + "\" of setting " + name + " in " + file +
               expected;
    case INVALID_IGNORED:
        return WXNString("Invalid value \"") + value + "\" of setting " + name + " in " + file +
               expected + " ignored; its default applies" +
               (defaultText.isNull() ? WXNString() : WXNString(": ") + defaultText);
    case UNKNOWN_NAME:
        if (nearest.isNull())
            return WXNString("Unknown setting ") + name + " in " + file;
        return WXNString("Unknown setting ") + name + " in " + file + "; the nearest known setting is " +
               nearest;
    }
    return WXNString();
}
