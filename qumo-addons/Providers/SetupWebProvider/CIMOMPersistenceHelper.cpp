#include "CIMOMPersistenceHelper.h"

#include "IWexaValue.h"

WXNSmrPtr<IWexaValue> CIMOMPersistenceHelper::destroyAllFiles()
{
    return WXNSmrPtr<IWexaValue>();
}
