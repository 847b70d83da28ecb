// OperationHandlerSupport: the log lines and the error frame every handle
// operation of CQumoOperationHandler shares. A handle operation runs its
// work through run(): a WexaBaseException is stored in the operation and
// logged, anything else becomes status 1 "Unknown Error", and the
// completion line is written last in every case.
//
// Stateless; safe on any thread. Logging never throws out of here.
#ifndef OPERATION_HANDLER_SUPPORT_H
#define OPERATION_HANDLER_SUPPORT_H

#include "CI_Event.h"
#include "IWexaOperation.h"
#include "WXNLog.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WexaBaseException.h"

class OperationHandlerSupport {
public:
    // Trace severity, high verbosity, into the server log.
    static void trace(const WXNString& source, const WXNString& text);
    static void log(const WXNString& source, const WXNString& text,
                    WexaTraceLog::Severity severity);
    static void log(const WXNString& source, const WexaBaseException& e,
                    WexaTraceLog::Severity severity);
    // name + " : OperationHandler execution completed".
    static void completed(const WXNString& name, const WXNString& source);
    // The handler's own error: empty type and who.
    static WexaBaseException error(const WXNString& where, const WXNString& message, int code);
    // The replacement of an exception of a foreign type.
    static WexaBaseException unknownError();
    // Stores the exception in the operation and logs it at error severity.
    static void record(IWexaOperation& op, const WexaBaseException& e);

    // The frame of a handle operation.
    template <class Work>
    static void run(const WXNString& name, IWexaOperation& op, Work work)
    {
        try {
            work();
        } catch (const WexaBaseException& e) {
            record(op, e);
        } catch (...) {
            record(op, unknownError());
        }
        completed(name, "OperationHandler");
    }

    // The same, but a foreign exception's replacement is stored without a
    // log line.
    template <class Work>
    static void runQuiet(const WXNString& name, IWexaOperation& op, Work work)
    {
        try {
            work();
        } catch (const WexaBaseException& e) {
            record(op, e);
        } catch (...) {
            op.setErrorContext(unknownError());
        }
        completed(name, "OperationHandler");
    }

    // Sets the event when its scope ends, so a waiting request thread is
    // released on every path; the event is not touched afterwards.
    class EventRelease {
    public:
        explicit EventRelease(CI_ManualEvent* event) : _event(event) {}
        ~EventRelease()
        {
            if (_event != nullptr)
                _event->set();
        }

    private:
        EventRelease(const EventRelease&);
        EventRelease& operator=(const EventRelease&);
        CI_ManualEvent* _event;
    };

private:
    OperationHandlerSupport();
};

#endif
