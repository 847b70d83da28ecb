// Shared by the session-store tests: a payload that counts its live
// copies, a journal of the hooks a store called, and the text of a key.
#ifndef SESSION_STORE_TEST_SUPPORT_H
#define SESSION_STORE_TEST_SUPPORT_H

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace sessiontest {

// Counts how many exist, so a test sees the store let go of its payloads.
class Tracked {
public:
    explicit Tracked(int value) : value(value) { ++live(); }
    ~Tracked() { --live(); }
    static std::atomic<int>& live()
    {
        static std::atomic<int> count(0);
        return count;
    }
    const int value;
};

typedef WXNSmrPtr<Tracked> Payload;

inline std::string keyText(const WXNString& key)
{
    return std::string(key.data(), key.length());
}

inline std::string keyText(int key)
{
    return std::to_string(key);
}

inline std::string payloadText(const Payload& p)
{
    return p.IsNull() ? std::string("null") : std::to_string(p->value);
}

inline Payload payload(int value)
{
    return Payload(new Tracked(value));
}

// Hook calls as "add:<key>:<ticks>:<payload>", "remove:<key>:<payload>" or
// "timeout:<key>:<payload>". Outlives the store, so it also shows that
// destruction calls nothing.
class Journal {
public:
    void note(const std::string& line)
    {
        std::lock_guard<std::mutex> guard(_mu);
        _lines.push_back(line);
    }
    // The lines of the store hooks of the same names.
    template <class K>
    void addNotify(const Payload& payload, const K& key, size_t ticks)
    {
        note("add:" + keyText(key) + ":" + std::to_string(ticks) + ":" + payloadText(payload));
    }
    template <class K>
    void removeNotify(const Payload& payload, const K& key)
    {
        note("remove:" + keyText(key) + ":" + payloadText(payload));
    }
    template <class K>
    void timeoutNotify(const Payload& payload, const K& key)
    {
        note("timeout:" + keyText(key) + ":" + payloadText(payload));
    }
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> guard(_mu);
        std::vector<std::string> out;
        out.swap(_lines);
        return out;
    }
    size_t count(const std::string& prefix)
    {
        std::lock_guard<std::mutex> guard(_mu);
        size_t n = 0;
        for (const std::string& line : _lines)
            if (line.compare(0, prefix.size(), prefix) == 0)
                ++n;
        return n;
    }

private:
    std::mutex _mu;
    std::vector<std::string> _lines;
};

}  // namespace sessiontest

#endif
