// SMIS_ClosureM: a queue job that calls one member function of an object
// with one argument kept by value; each run hands the function a fresh
// copy of the argument. Like every member closure it neither counts nor
// owns its object.
#ifndef QUMO_SMIS_CLOSUREM_H
#define QUMO_SMIS_CLOSUREM_H

#include "CI_Closure.h"

template <class T, class A>
class SMIS_ClosureM : public CI_ClosureM_<T, void (T::*)(A)> {
public:
    SMIS_ClosureM(T* obj, void (T::*fp)(A), const A& a)
        : CI_ClosureM_<T, void (T::*)(A)>(obj, fp), _a(a)
    {
    }
    void apply() override
    {
        T* obj = this->_obj;
        void (T::*fp)(A) = this->_fp;
        A a(_a);
        (obj->*fp)(a);
    }

protected:
    ~SMIS_ClosureM() noexcept(false) override {}

private:
    A _a;
};

#endif
