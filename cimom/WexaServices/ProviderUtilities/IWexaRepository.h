// IWexaRepository: the class store of the object manager as the instance
// reader sees it: the definition of a class in a namespace. Held through
// WXNSmrPtr<IWexaRepository>; implementations say which threads may use them.
#ifndef IWEXA_REPOSITORY_H
#define IWEXA_REPOSITORY_H

#include "IWexaClass.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class IWexaRepository {
public:
    virtual ~IWexaRepository() {}

    // The class definition; a repository raises its own exception for a
    // namespace or class it does not know. The default knows no class.
    virtual WXNSmrPtr<IWexaClass> getClass(const WXNString& nameSpace, const WXNString& className)
    {
        (void)nameSpace;
        (void)className;
        return WXNSmrPtr<IWexaClass>();
    }

protected:
    IWexaRepository() {}

private:
    IWexaRepository(const IWexaRepository&);
    IWexaRepository& operator=(const IWexaRepository&);
};

#endif
