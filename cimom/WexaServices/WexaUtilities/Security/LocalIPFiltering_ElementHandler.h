// LocalIPFiltering_ElementHandler and LocalIPFiltering_BodyHandler: the SAX
// handler pair of the quarantine database (root element
// "LocalIPFilteringDatabase"). They read as the trusted-client pair does,
// with their own names in the error texts and the log location
// "LocalIPFiltering". The list is not owned; one parse at a time.
#ifndef LOCALIPFILTERING_ELEMENTHANDLER_H
#define LOCALIPFILTERING_ELEMENTHANDLER_H

#include "IPFiltering_ElementHandler.h"

class LocalIPFiltering_ElementHandler : public IPFiltering_ElementHandler {
public:
    explicit LocalIPFiltering_ElementHandler(WXNValSlist<WXNString>* quarantineList)
        : IPFiltering_ElementHandler(quarantineList, "LocalIPFilteringDatabase",
                                     "LocalIPFiltering_ElementHandler", "LocalIPFiltering")
    {
    }
};

class LocalIPFiltering_BodyHandler : public IPFiltering_BodyHandler {
public:
    explicit LocalIPFiltering_BodyHandler(LocalIPFiltering_ElementHandler* pHandler)
        : IPFiltering_BodyHandler(pHandler)
    {
    }
};

#endif
