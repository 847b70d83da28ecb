#include "ProviderCallRequestor.h"

#include "ISecurityToken.h"

#include <vector>

namespace {

struct Record {
    const void* scope;
    ProviderCallRequestor::Token token;
    bool serverOwnCall;
};

thread_local std::vector<Record> openCalls;

}  // namespace

void ProviderCallRequestor::enter(const void* scope, const Token& token, bool serverOwnCall)
{
    openCalls.push_back(Record{scope, token, serverOwnCall});
}

void ProviderCallRequestor::leave(const void* scope)
{
    // Scopes normally end in reverse order; searching from the back also
    // copes with one that does not.
    for (auto it = openCalls.rbegin(); it != openCalls.rend(); ++it) {
        if (it->scope == scope) {
            openCalls.erase(std::next(it).base());
            return;
        }
    }
}

bool ProviderCallRequestor::inCall()
{
    return !openCalls.empty();
}

ProviderCallRequestor::Token ProviderCallRequestor::getToken()
{
    return openCalls.empty() ? Token() : openCalls.back().token;
}

bool ProviderCallRequestor::isServerOwnCall()
{
    return !openCalls.empty() && openCalls.back().serverOwnCall;
}
