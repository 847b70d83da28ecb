// ProviderHolder: the one provider of a test provider library, made at the
// provider manager's first get entry call and deleted at its delete entry
// call. The library's entries own nothing else.
//
// Thread-safety: both calls are serialised by the holder's lock.
#ifndef TAV_PROVIDER_HOLDER_H
#define TAV_PROVIDER_HOLDER_H

#include <mutex>

#include "IWexaProvider.h"

template <class Provider>
class ProviderHolder {
public:
    qumo::IProvider* get()
    {
        std::lock_guard<std::mutex> guard(_lock);
        if (_provider == nullptr)
            _provider = new Provider();
        return _provider;
    }
    void release()
    {
        std::lock_guard<std::mutex> guard(_lock);
        delete _provider;
        _provider = nullptr;
    }

private:
    std::mutex _lock;
    Provider* _provider = nullptr;
};

#endif
