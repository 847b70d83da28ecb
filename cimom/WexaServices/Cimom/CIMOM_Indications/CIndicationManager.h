// CIndicationManager: the legacy indication manager, created by the server
// object when "EnableLegacyIndicationManager" is set. This form keeps the
// switch that the server turns on at the end of start-up and off at
// shutdown; it has no subscriber registry yet, so an indication has no
// subscriber to reach and notify only counts it.
// Shared through WXNSmrPtr; every operation may be called from any thread.
#ifndef CINDICATION_MANAGER_H
#define CINDICATION_MANAGER_H

#include <atomic>
#include <cstdint>

#include "IIndicationManager.h"

namespace qumo {
class IQumoServer;
}

class CIndicationManager : public IIndicationManager {
public:
    explicit CIndicationManager(qumo::IQumoServer& server);
    ~CIndicationManager() override;

    void notify(WXNSmrPtr<IWexaIndication> indication) override;
    void enableIndications() override;
    void disableIndications() override;
    bool getIndicationsEnabled() const override;
    // Indications taken while enabled.
    uint64_t getNotifiedCount() const;

private:
    [[maybe_unused]] qumo::IQumoServer& _server;
    std::atomic<bool> _indicationsEnabled;
    std::atomic<uint64_t> _notified;
};

#endif
