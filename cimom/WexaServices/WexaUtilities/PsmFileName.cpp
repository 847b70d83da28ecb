#include "PsmFileName.h"

#include "IQumoContextManager.h"
#include "IQumoContextUtilities.h"
#include "QumoPluginLoader.h"
#include "UtilityException.h"
#include "WXNTokenizer.h"

const WXNString PsmFileName::SPA_TAG("spa-");
const WXNString PsmFileName::SPB_TAG("spb-");

PsmFileName::PsmFileName(const WXNString& fileName, bool uniquePerSP) : _psmFileName(fileName)
{
    if (_psmFileName.isNull())
        throw UtilityException("PsmFileName::PsmFileName",
                               "Cannot construct a PSM file name from an empty string", 27139);

    // The last non-empty component between separators of either kind; a name of
    // separators only stays as it is.
    WXNTokenizer tokens(fileName);
    while (!tokens.endOfString()) {
        WXNString token = tokens("\\/");
        if (!token.isNull())
            _psmFileName = token;
    }

    if (uniquePerSP) {
        // Null once the server's shutdown has ended the handler.
        WXNSmrPtr<qumo::IQumoContextManager> manager =
            qumo::QumoPluginLoader::getQumoPluginLoader()->getContextManager();
        qumo::IQumoContextUtilities* utilities =
            manager.IsNull() ? nullptr : manager->getContextUtilities();
        if (utilities == nullptr)
            throw UtilityException("PsmFileName::PsmFileName",
                                   "Cannot determine the storage processor of " + fileName, 27139);
        _psmFileName = (utilities->GetSPID() != 0 ? SPB_TAG : SPA_TAG) + _psmFileName;
    }
}
