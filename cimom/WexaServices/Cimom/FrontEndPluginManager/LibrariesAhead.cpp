#include "LibrariesAhead.h"

#include <algorithm>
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
    {
        std::lock_guard<std::mutex> hold(_lock);
        _bases = bases;
        _done = 0;
    }
    try {
        _thread = CI_JoinableThread([this, bases] {
            for (const WXNString& base : bases) {
                char* etext = nullptr;
                dv_lhandle_t handle = nullptr;
                const bool loaded = dv_si_library_nload(base.isNull() ? "" : base.data(), &etext, &handle) == 0;
                std::free(etext);
                {
                    std::lock_guard<std::mutex> hold(_lock);
                    if (loaded)
                        _handles.push_back(handle);
                    ++_done;
                }
                _ended.notify_all();
            }
        });
    } catch (const std::system_error&) {
        std::lock_guard<std::mutex> hold(_lock);
        _bases.clear();
    }
}

void LibrariesAhead::waitFor(const WXNString& base)
{
    std::unique_lock<std::mutex> hold(_lock);
    const auto at = std::find(_bases.begin(), _bases.end(), base);
    if (at == _bases.end())
        return;
    const std::size_t index = static_cast<std::size_t>(at - _bases.begin());
    _ended.wait(hold, [&] { return _done > index; });
}

void LibrariesAhead::finish()
{
    if (_thread.joinable())
        _thread.join();
    std::vector<dv_lhandle_t> handles;
    {
        std::lock_guard<std::mutex> hold(_lock);
        handles.swap(_handles);
        _bases.clear();
    }
    for (dv_lhandle_t handle : handles)
        dv_si_library_unload(handle);
}
