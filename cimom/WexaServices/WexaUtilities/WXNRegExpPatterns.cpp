#include "WXNRegExpPatterns.h"

const WXNString WXNRegExpPatterns::IpAddress(
    "^((25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)$");

const WXNString WXNRegExpPatterns::YesNo("^(y|n|yes|no)$");
