// CI_CryptoPtr_U: the crypto context of one application identifier, made
// when it is first needed from the site master key file.
//
// get() reads the key file on its first call (CI_BlackString_U::createContext)
// and returns the AES context of the identifier's key, or null when the key
// file holds no key (secrets are then kept in clear). A failure is thrown and
// the next get() tries again. The pointer owns its context.
// Thread-safety: none; get and update on one pointer are serialised by its
// user.
#ifndef CI_CRYPTOPTR_U_H
#define CI_CRYPTOPTR_U_H

#include "CI_String.h"
#include "dv_si_types.h"

class CI_CryptoCtx_U;

class CI_CryptoPtr_U {
public:
    // keyFile none: DV_KEYFILE, else conf/imk.dat of the site tree.
    explicit CI_CryptoPtr_U(CI_String const& appID, CI_String const& keyFile = CI_String::none);
    CI_CryptoPtr_U(CI_CryptoPtr_U const&) = delete;
    CI_CryptoPtr_U& operator=(CI_CryptoPtr_U const&) = delete;
    ~CI_CryptoPtr_U();

    CI_CryptoCtx_U* get() const;
    CI_CryptoCtx_U* operator->() const { return get(); }
    // Drops the context and makes the one of appID (CI_ExError
    // CI_EBLACKSTRING_INVALID_OP for a placeholder).
    void update(CI_String const& appID);

    CI_String const& appID() const noexcept { return _appID; }
    // The key file read by the last creation, or what was given.
    CI_String const& keyFile() const noexcept { return _keyFile; }

private:
    friend class CI_BlackString_U;

    CI_String _appID;
    CI_String _keyFile;
    CI_CryptoCtx_U* _pT;
    dv_bool_t _placeHolder;
    dv_bool_t _owner;
    mutable dv_bool_t _isInitialized;
};

#endif
