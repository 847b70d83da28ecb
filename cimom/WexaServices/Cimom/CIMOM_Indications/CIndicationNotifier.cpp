#include "CIndicationNotifier.h"

#include "QumoConfigManager.h"

WXNString CIndicationNotifier::getIndicationsLogFileName()
{
    WXNString dir(".");
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    if (settings != nullptr)
        settings->getString("Log", "LogDir", dir);
    QumoConfigManager::cvtToAbsolutePath(dir);
    return dir + "/" + "LegacyIndicationsLog.txt";
}
