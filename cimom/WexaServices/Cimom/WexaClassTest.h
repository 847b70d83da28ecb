// qumo::WexaClassTest: a short trace of a class (its properties, methods and
// their parameters with their types) on standard output, for diagnosis by
// hand. No path of the server calls it and it logs nothing.
// The class is only read and stays the caller's. Thread-safety: that of
// standard output.
#ifndef QUMO_WEXA_CLASS_TEST_H
#define QUMO_WEXA_CLASS_TEST_H

#include "IWexaClass.h"
#include "WXNSmrPtr.h"

namespace qumo {

class WexaClassTest {
public:
    static void test(WXNSmrPtr<IWexaClass> cls);

private:
    WexaClassTest() = delete;
};

}  // namespace qumo

#endif
