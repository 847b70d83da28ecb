#include "WXNXercesPlatform.h"

std::mutex& WXNXercesPlatform::lock()
{
    static std::mutex platformLock;
    return platformLock;
}
