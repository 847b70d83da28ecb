// First use of the generated definitions from many threads at once, in a
// fresh process: each definition is built once, by one thread, and every
// caller gets that object.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "com/vantor/pelk/tirsa/api/CIM_AbstractIndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/CIM_ConcreteJob.h"
#include "com/vantor/pelk/tirsa/api/CIM_EnabledLogicalElement.h"
#include "com/vantor/pelk/tirsa/api/CIM_Error.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationFilter.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/CIM_Job.h"
#include "com/vantor/pelk/tirsa/api/CIM_ListenerDestination.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/QualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/VANTOR_IndicationSubscription.h"

using namespace com::vantor::pelk::tirsa::api;

namespace {

// Runs f on n threads released together; returns what each got.
template <class F>
std::vector<const void*> together(int n, F f)
{
    std::atomic<int> waiting(n);
    std::vector<const void*> got(n, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&, i] {
            --waiting;
            while (waiting.load() > 0)
                std::this_thread::yield();
            got[i] = f();
        });
    for (std::thread& t : threads)
        t.join();
    return got;
}

}  // namespace

// Declared first, so a run of the whole program still meets the
// definition unbuilt.
TEST(QualifierDefFirstUse, ManyThreadsOneDefinition)
{
    const std::vector<const void*> got = together(16, [] {
        return static_cast<const void*>(&getAbstractQualifierDef());
    });
    for (const void* p : got)
        EXPECT_EQ(&getAbstractQualifierDef(), p);
}

TEST(ClassDefFirstUse, SixteenThreadsOneDefinition)
{
    const std::vector<const void*> got = together(16, [] {
        return static_cast<const void*>(&CIM_EnabledLogicalElement::classDef());
    });
    const ClassDef& cd = CIM_EnabledLogicalElement::classDef();
    for (const void* p : got)
        EXPECT_EQ(&cd, p);
    // That build built the job and error definitions it refers to.
    const ClassDef* job =
        cd.getMethod("RequestStateChange").getParameter("Job").getReferenceClassDef();
    EXPECT_EQ(&CIM_ConcreteJob::classDef(), job);
    ASSERT_NE(nullptr, job);
    EXPECT_EQ(&CIM_Job::classDef(), job->findSuperClass());
    EXPECT_TRUE(job->isA(CIM_LogicalElement::classDef()));
    bool errorFound = false;
    for (auto m = job->getMethods(true); m->hasNext();)
        for (auto p = m->next().getParameters(); p->hasNext();) {
            const ParameterDef& param = p->next();
            if (param.getType().getBase() == Type::TYPE_REFERENCE &&
                param.getReferenceClassDef() == &CIM_Error::classDef())
                errorFound = true;
        }
    EXPECT_TRUE(errorFound);
}

// The vendor subscription first: its build builds its superclasses and the
// classes its ends name.
TEST(SubscriptionFirstUse, SixteenThreadsOneDefinition)
{
    const std::vector<const void*> got = together(16, [] {
        return static_cast<const void*>(&VANTOR_IndicationSubscription::classDef());
    });
    const ClassDef& cd = VANTOR_IndicationSubscription::classDef();
    for (const void* p : got)
        EXPECT_EQ(&cd, p);
    const ClassDef* sub = cd.findSuperClass();
    ASSERT_EQ(&CIM_IndicationSubscription::classDef(), sub);
    const ClassDef* abstract = sub->findSuperClass();
    ASSERT_EQ(&CIM_AbstractIndicationSubscription::classDef(), abstract);
    EXPECT_EQ(&Association::classDef(), abstract->findSuperClass());
    EXPECT_EQ(&CIM_IndicationFilter::classDef(),
              cd.getProperty("Filter", false).getReferenceClassDef());
    EXPECT_EQ(&CIM_ListenerDestination::classDef(),
              cd.getProperty("Handler", false).getReferenceClassDef());
    EXPECT_EQ(&CIM_ManagedElement::classDef(),
              abstract->getProperty("Filter", true).getReferenceClassDef());
}
