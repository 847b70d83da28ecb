// CI_Initializer: runs a function during the static initialisation of the
// compilation unit that holds a namespace-scope instance of it.
//
// The function runs at once, on the loading thread, before main; it must not
// rely on objects of other compilation units being built yet.
#ifndef CI_INITIALIZER_H
#define CI_INITIALIZER_H

class CI_Initializer {
public:
    explicit CI_Initializer(void (*fn)()) { fn(); }
    CI_Initializer(CI_Initializer const&) = delete;
    CI_Initializer& operator=(CI_Initializer const&) = delete;
};

#endif
