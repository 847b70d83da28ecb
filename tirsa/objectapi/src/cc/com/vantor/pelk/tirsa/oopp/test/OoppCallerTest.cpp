// The caller a request is made for: the server lends the calling thread's
// token under a handle for one protocol session and the length of one
// request; a host hands the handle of the request it serves on.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/bexl/type/SecurityContext.h"
#include "com/vantor/pelk/tirsa/oopp/req/Caller.h"

namespace {

namespace mem = com::vantor::pelk::bexl::mem;
namespace btype = com::vantor::pelk::bexl::type;
namespace caller = com::vantor::pelk::tirsa::oopp::req::caller;
using com::vantor::pelk::tirsa::oopp::OOPPSession;

class Token : public virtual mem::RefCntObject {};

// Two protocol sessions, by their addresses only.
const char sessions[2] = {0, 0};
const OOPPSession* const first = reinterpret_cast<const OOPPSession*>(&sessions[0]);
const OOPPSession* const second = reinterpret_cast<const OOPPSession*>(&sessions[1]);

TEST(OoppCaller, AThreadWithoutATokenLendsNothing)
{
    caller::Lent outside(first);
    EXPECT_EQ("", outside.handle());
    btype::SecurityContextScope scope;
    caller::Lent untokened(first);
    EXPECT_EQ("", untokened.handle());
    EXPECT_EQ(nullptr, caller::borrowed("", first).get());
}

TEST(OoppCaller, ALentTokenIsBorrowedThroughItsSessionWhileTheLoanLasts)
{
    const mem::ConstRcoRef<mem::RefCntObject> token(new Token);
    btype::SecurityContextScope scope;
    btype::SecurityContext::current()->token(token);
    std::string handle;
    {
        caller::Lent lent(first);
        handle = lent.handle();
        ASSERT_EQ(32u, handle.size());
        EXPECT_EQ(std::string::npos, handle.find_first_not_of("0123456789abcdef")) << handle;
        EXPECT_EQ(token.get(), caller::borrowed(handle, first).get());
        // Not through another host's session, and not under another text.
        EXPECT_EQ(nullptr, caller::borrowed(handle, second).get());
        EXPECT_EQ(nullptr, caller::borrowed(handle.substr(1), first).get());
        // Each request has a handle of its own.
        caller::Lent again(first);
        EXPECT_NE(handle, again.handle());
        EXPECT_EQ(token.get(), caller::borrowed(again.handle(), first).get());
    }
    EXPECT_EQ(nullptr, caller::borrowed(handle, first).get());
}

TEST(OoppCaller, AHostServesOneHandleAtATimeAndRestoresTheOneBefore)
{
    EXPECT_EQ("", caller::served());
    {
        caller::Serving outer("a1");
        EXPECT_EQ("a1", caller::served());
        {
            caller::Serving inner("b2");
            EXPECT_EQ("b2", caller::served());
        }
        EXPECT_EQ("a1", caller::served());
    }
    EXPECT_EQ("", caller::served());
}

}  // namespace
