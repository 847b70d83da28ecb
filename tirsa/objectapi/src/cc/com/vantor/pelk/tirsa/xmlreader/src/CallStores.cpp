#include "CallStores.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace {

thread_local CallStores* openCall = nullptr;

}  // namespace

CallStores::CallStores() : outer(openCall)
{
    openCall = this;
}

CallStores::~CallStores()
{
    openCall = outer;
    if (outer != nullptr && first && !outer->first)
        outer->first = std::move(first);
}

void CallStores::check() const
{
    if (first)
        throw api::Exception(*first);
}

void CallStores::failed(const api::Exception& e)
{
    if (openCall != nullptr && !openCall->first)
        openCall->first.reset(new api::Exception(e));
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
