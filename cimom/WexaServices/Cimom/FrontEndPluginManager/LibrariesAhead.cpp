#include "LibrariesAhead.h"

#include <cstdlib>
#include <system_error>

LibrariesAhead::~LibrariesAhead()
{
    finish();
}

void LibrariesAhead::start(const std::vector<WXNString>& bases)
{
    if (_thread.joinable() || bases.empty())
        return;
    try {
        _thread = std::thread([this, bases] {
            for (const WXNString& base : bases) {
                char* etext = nullptr;
                dv_lhandle_t handle = nullptr;
                if (dv_si_library_nload(base.isNull() ? "" : base.data(), &etext, &handle) == 0)
                    _handles.push_back(handle);
                std::free(etext);
            }
        });
    } catch (const std::system_error&) {
    }
}

void LibrariesAhead::finish()
{
    if (_thread.joinable())
        _thread.join();
    for (dv_lhandle_t handle : _handles)
        dv_si_library_unload(handle);
    _handles.clear();
}
