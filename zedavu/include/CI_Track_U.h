// Tracked variables: numbers that keep, besides their current value, their
// minimum and maximum since creation and four exponentially weighted moving
// averages of the value and of its change per poll (horizons of 3 minutes,
// 30 minutes, 5 hours and 50 hours).
//
// Every live tracked variable is registered process-wide; one manager thread
// ("Tracked Variable Manager", see CI_TrackedVarMgr_.h) polls them all at a
// regular interval (60 s at first) that it tunes so that polling costs
// between 0.1 % and 1 % of the time.
//
// Thread-safety: the value, minimum and maximum are atomic, so the manager
// may read them while the owner assigns; an owner that changes a variable
// from several threads serialises its changes with its own lock. getStats
// and dump take the registry's lock, so they see the averages of one poll.
// Creating and destroying a variable waits while a poll runs.
#ifndef CI_TRACK_U_H
#define CI_TRACK_U_H

#include <atomic>
#include <cstdint>
#include <ostream>

#include "CI_Time.h"
#include "dv_si_types.h"

class CI_TrackedVarMgr_;

class CI_Track_Base_ {
public:
    CI_Track_Base_(CI_Track_Base_ const&) = delete;
    CI_Track_Base_& operator=(CI_Track_Base_ const&) = delete;

    // Sets the poll interval (seconds, > 0; else the fatal "poll > 0.0"
    // assertion) and the smoothing factors that go with it. Runs the
    // process's one-time set-up first, so the interval set here stays.
    static void setInterval(double poll);

    // Registry identity: the address shifted right by 5 bits, and identity.
    unsigned int hash() const
    {
        return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(this) >> 5);
    }
    bool operator==(CI_Track_Base_ const& o) const { return this == &o; }

protected:
    explicit CI_Track_Base_(double v);
    virtual ~CI_Track_Base_();

    // Feeds the current value to applyUpdate; called by the manager while it
    // holds the registry's lock.
    virtual void update() = 0;

    void add();
    void remove();
    // Moves the averages one poll on; the caller holds the registry's lock.
    void applyUpdate(double v);

    // Under the registry's lock: copies of the averages, the change averages
    // per poll, and the poll interval.
    void snapshot_(double avg[4], double avgDelta[4], double& poll) const;

    double _prevVal;
    double _avg[4];
    double _avgDelta[4];

    static const double _interval[4];
    static const double _baseWeight;
    static double _poll;
    static CI_RelTime _sleep;
    static double _alpha[4];

private:
    friend class CI_TrackedVarMgr_;
    // setInterval without the registry's lock (the manager holds it).
    static void setInterval_(double poll);
    static void firstUse_();
};

template <class T>
class CI_Track_U : public CI_Track_Base_ {
public:
    struct Stats {
        T currentValue;
        T minValue;
        T maxValue;
        double avgValue[4];
        double avgDelta[4];   // change per second
    };

    explicit CI_Track_U(T v) : CI_Track_Base_(static_cast<double>(v)), _value(v), _minValue(v), _maxValue(v)
    {
        try {
            add();
        } catch (...) {
            // The destructor will not run: do not leave a dangling entry.
            remove();
            throw;
        }
    }
    ~CI_Track_U() override { remove(); }

    CI_Track_U& operator=(T v)
    {
        if (v < _minValue.load(std::memory_order_relaxed))
            _minValue.store(v, std::memory_order_relaxed);
        else if (v > _maxValue.load(std::memory_order_relaxed))
            _maxValue.store(v, std::memory_order_relaxed);
        _value.store(v, std::memory_order_relaxed);
        return *this;
    }
    operator T() const { return _value.load(std::memory_order_relaxed); }

    T operator+=(T d)
    {
        *this = static_cast<T>(static_cast<T>(*this) + d);
        return *this;
    }
    T operator-=(T d)
    {
        *this = static_cast<T>(static_cast<T>(*this) - d);
        return *this;
    }
    T operator++() { return *this += static_cast<T>(1); }
    T operator--() { return *this -= static_cast<T>(1); }
    T operator++(int)
    {
        T old = *this;
        *this += static_cast<T>(1);
        return old;
    }
    T operator--(int)
    {
        T old = *this;
        *this -= static_cast<T>(1);
        return old;
    }

    void getStats(Stats& s) const
    {
        double poll;
        snapshot_(s.avgValue, s.avgDelta, poll);
        for (int i = 0; i < 4; ++i)
            s.avgDelta[i] /= poll;
        s.currentValue = _value.load(std::memory_order_relaxed);
        s.minValue = _minValue.load(std::memory_order_relaxed);
        s.maxValue = _maxValue.load(std::memory_order_relaxed);
    }

    // "min/value/max", then "avg(delta)" per horizon joined by ":", the
    // change averages per poll.
    virtual void dump(std::ostream& os) const
    {
        double avg[4], delta[4], poll;
        snapshot_(avg, delta, poll);
        os << _minValue.load(std::memory_order_relaxed) << "/"
           << _value.load(std::memory_order_relaxed) << "/"
           << _maxValue.load(std::memory_order_relaxed) << std::endl;
        for (int i = 0; i < 4; ++i) {
            if (i != 0)
                os << ":";
            os << avg[i] << "(" << delta[i] << ")";
        }
        os << std::endl;
    }

private:
    void update() override { applyUpdate(static_cast<double>(_value.load(std::memory_order_relaxed))); }

    std::atomic<T> _value;
    std::atomic<T> _minValue;
    std::atomic<T> _maxValue;
};

#endif
