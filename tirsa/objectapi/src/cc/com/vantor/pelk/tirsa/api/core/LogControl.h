// com::vantor::pelk::tirsa::api::core::LogControl: "TIRSA_LogControl", the
// object layer's own class through which a management client reads and
// changes the foundation logger's severity, mask and requested modules.
// Writes need the logger's remote control ("remote.enable").
#ifndef COM_VANTOR_PELK_TIRSA_API_CORE_LOGCONTROL_H
#define COM_VANTOR_PELK_TIRSA_API_CORE_LOGCONTROL_H

#include "com/vantor/pelk/tirsa/api/VANTOR_Log.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"

namespace com::vantor::pelk::bexl::log {
class Control;
}

namespace com::vantor::pelk::tirsa::api::core {

class LogControl : public base::InstanceOps, public VANTOR_Log {
public:
    static const char* const CLASS_NAME;  // "LogControl"

    LogControl(SessionRef session, bexl::log::Control& control);
    LogControl(const LogControl&) = delete;
    LogControl& operator=(const LogControl&) = delete;

    static const ClassDef& classDef();
    const ClassDef& getClass() const override;

protected:
    ~LogControl() override;

private:
    void privilegedPopulate() override;
    void interceptGetProperty(const std::string& name) const override;
    void interceptSetProperty(const std::string& name, Value& value) override;

    bexl::log::Control& target;
    bool const_populated;
};

}  // namespace com::vantor::pelk::tirsa::api::core

#endif
