// The one lock under which Xerces's platform is started and stopped. Xerces
// counts its initialisations, but Initialize and Terminate must never run on
// two threads at once, whichever wrapper calls them.
#ifndef WXN_XERCES_PLATFORM_H
#define WXN_XERCES_PLATFORM_H

#include <mutex>

namespace WXNXercesPlatform {

std::mutex& lock();

} // namespace WXNXercesPlatform

#endif
