#include "SOAPLog.h"

#include <iostream>

void SOAPLog::log(const SOAPString& text)
{
    std::cout << text << std::endl;
}

void SOAPLog::log(const SOAPStringPtr& text)
{
    if (!text.IsNull())
        log(*text);
}

void SOAPLog::log(const char* text)
{
    if (text)
        std::cout << text << std::endl;
}
