// CI_CryptoPtr_U: a context made on first use from the site master key.
#include "CI_CryptoPtr_U.h"

#include "CI_BlackString_U.h"
#include "CI_CryptoCtx_U.h"
#include "CI_Errors.h"
#include "CI_Exception.h"

CI_CryptoPtr_U::CI_CryptoPtr_U(CI_String const& appID, CI_String const& keyFile)
    : _appID(appID), _keyFile(keyFile), _pT(nullptr), _placeHolder(0), _owner(1),
      _isInitialized(0)
{
}

CI_CryptoPtr_U::~CI_CryptoPtr_U()
{
    if (_pT != nullptr && _owner)
        delete _pT;
}

CI_CryptoCtx_U* CI_CryptoPtr_U::get() const
{
    if (!_isInitialized) {
        // The lazy creation is part of reading the pointer.
        CI_CryptoPtr_U* self = const_cast<CI_CryptoPtr_U*>(this);
        self->update(_appID);
        _isInitialized = 1;
    }
    return _pT;
}

void CI_CryptoPtr_U::update(CI_String const& appID)
{
    if (_placeHolder)
        CI_ExError(CI_EBLACKSTRING_INVALID_OP).throwThis();
    delete _pT;
    _pT = nullptr;
    _appID = appID;
    CI_BlackString_U::createContext(*this, _appID);
}
