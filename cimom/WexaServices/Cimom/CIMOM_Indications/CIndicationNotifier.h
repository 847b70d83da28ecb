// CIndicationNotifier: the legacy indication notifier. This form names the
// legacy indication log, which the start-up hands to the -u user.
#ifndef CINDICATION_NOTIFIER_H
#define CINDICATION_NOTIFIER_H

#include "WXNString.h"

class CIndicationNotifier {
public:
    // "LegacyIndicationsLog.txt" in the absolute "LogDir" of category "Log"
    // (default "."); the setting is read on every call.
    static WXNString getIndicationsLogFileName();

private:
    CIndicationNotifier() = delete;
};

#endif
