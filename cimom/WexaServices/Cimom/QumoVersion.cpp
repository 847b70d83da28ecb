#include "QumoVersion.h"

namespace qumo {

namespace {
// The build's medal word; only bronze and silver builds show it.
const char* const BUILD_MEDAL = "Gold";
}  // namespace

WXNString getVersionString(bool withBuildDate, const char* medal)
{
    WXNString version("2.7.3.1.0.5D");
    WXNString medalWord(medal != nullptr ? medal : "");
    if (medalWord.equalsIgnoreCase("Bronze") || medalWord.equalsIgnoreCase("Silver"))
        version += WXNString("-") + medalWord;
    if (withBuildDate)
        version += WXNString(" (Build Date & Time: ") + __DATE__ + ", " + __TIME__ + ")";
    return version;
}

WXNString getVersionString(bool withBuildDate)
{
    return getVersionString(withBuildDate, BUILD_MEDAL);
}

}  // namespace qumo
