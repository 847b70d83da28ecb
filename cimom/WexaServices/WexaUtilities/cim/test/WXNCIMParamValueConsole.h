// The parameter value's friend that reaches its console rendering, which
// the reader itself never calls. Outside any test's namespace, as the
// friend declaration names it.
#pragma once

#include <iostream>
#include <sstream>
#include <string>

#include "WXNCIMParamValue.h"

struct WXNCIMParamValueConsole {
    static std::string render(WXNCIMParamValue& parameter)
    {
        std::ostringstream captured;
        std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
        try {
            parameter._outputParameter();
        } catch (...) {
            std::cout.rdbuf(saved);
            throw;
        }
        std::cout.rdbuf(saved);
        return captured.str();
    }
};
