#include "com/vantor/pelk/tirsa/oopp/req/Caller.h"

#include <map>
#include <mutex>
#include <random>

#include "com/vantor/pelk/bexl/type/SecurityContext.h"

namespace com::vantor::pelk::tirsa::oopp::req::caller {

namespace mem = com::vantor::pelk::bexl::mem;

namespace {

struct Loan {
    mem::ConstRcoRef<mem::RefCntObject> token;
    const OOPPSession* session;
};

std::mutex& loansLock()
{
    static std::mutex lock;
    return lock;
}

std::map<std::string, Loan>& loans()
{
    static std::map<std::string, Loan>* const held = new std::map<std::string, Loan>;
    return *held;
}

// Not guessable by a host: a host must not borrow the caller of a request
// it was never sent.
std::string newHandle()
{
    static std::random_device source;
    static const char* const digits = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 4; ++i) {
        uint32_t word = source();
        for (int j = 0; j < 8; ++j, word >>= 4)
            id += digits[word & 0xf];
    }
    return id;
}

thread_local std::string servedHandle;

}  // namespace

Lent::Lent(const OOPPSession* session)
{
    const mem::RcoRef<bexl::type::SecurityContext> context = bexl::type::SecurityContext::current();
    if (!context || !context->token())
        return;
    std::lock_guard<std::mutex> hold(loansLock());
    do
        id = newHandle();
    while (loans().count(id) != 0);
    loans()[id] = Loan{context->token(), session};
}

Lent::~Lent()
{
    if (id.empty())
        return;
    mem::ConstRcoRef<mem::RefCntObject> released;
    std::lock_guard<std::mutex> hold(loansLock());
    const auto it = loans().find(id);
    if (it != loans().end()) {
        released = it->second.token;
        loans().erase(it);
    }
}

mem::ConstRcoRef<mem::RefCntObject> borrowed(const std::string& handle, const OOPPSession* session)
{
    std::lock_guard<std::mutex> hold(loansLock());
    const auto it = loans().find(handle);
    if (it == loans().end() || it->second.session != session)
        return mem::ConstRcoRef<mem::RefCntObject>();
    return it->second.token;
}

Serving::Serving(const std::string& handle) : previous(servedHandle)
{
    servedHandle = handle;
}

Serving::~Serving()
{
    servedHandle = previous;
}

std::string served()
{
    return servedHandle;
}

}  // namespace com::vantor::pelk::tirsa::oopp::req::caller
