#include "com/vantor/pelk/tirsa/framework/Transaction.h"

#include <ostream>
#include <sstream>

#include "FrameworkLog.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/framework/FrameworkAssert.h"

namespace com::vantor::pelk::tirsa::framework {

namespace bl = bexl::log;

const char* const TransactionStep::CLASS_NAME = "TransactionStep";
const char* const Transaction::CLASS_NAME = "Transaction";

namespace {

#define FW_TXN_MARKER bexl::sys::StackTrack fw_marker_(__PRETTY_FUNCTION__, __FILE__, __LINE__)

// Ids are the provider's own text: escaped so that the stored form stays
// well-formed whatever they hold.
void writeEscaped(std::ostream& os, const std::string& text)
{
    std::string::size_type clean = 0;
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        const char* entity = nullptr;
        switch (text[i]) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        case '\'': entity = "&apos;"; break;
        default: continue;
        }
        os.write(text.data() + clean, static_cast<std::streamsize>(i - clean)) << entity;
        clean = i + 1;
    }
    os.write(text.data() + clean, static_cast<std::streamsize>(text.size() - clean));
}

void element(std::ostream& os, const char* indent, const char* tag, const std::string& text)
{
    os << indent << '<' << tag << '>';
    writeEscaped(os, text);
    os << "</" << tag << ">\n";
}

template <class N>
void element(std::ostream& os, const char* indent, const char* tag, N number)
{
    os << indent << '<' << tag << '>' << number << "</" << tag << ">\n";
}

int flag(bool b) { return b ? 1 : 0; }

}  // namespace

TransactionState toTransactionState(int stored)
{
    return stored >= TRANSACTION_INITIALIZING && stored <= TRANSACTION_SUCCEEDED
               ? static_cast<TransactionState>(stored)
               : TRANSACTION_FAILED;
}

TransactionStepState toTransactionStepState(int stored)
{
    switch (stored) {
    case TRANSACTION_STEP_READY_FOR_EXECUTION:
    case TRANSACTION_STEP_EXECUTING:
    case TRANSACTION_STEP_ROLLING_BACK:
    case TRANSACTION_STEP_SUCCEEDED:
    case TRANSACTION_STEP_ROLLED_BACK:
        return static_cast<TransactionStepState>(stored);
    default:
        return TRANSACTION_STEP_FAILED;
    }
}

// ---------------------------------------------------------------------------
// TransactionStep

TransactionStep::TransactionStep(const String& id, bool restartable)
    : _id(id), _state(TRANSACTION_STEP_READY_FOR_EXECUTION), _restartable(restartable),
      _transaction(nullptr)
{
}

TransactionStep::~TransactionStep() {}

void TransactionStep::setTransaction(Transaction* transaction)
{
    if (_transaction == nullptr) {
        _transaction = transaction;
        return;
    }
    FW_LOG(bl::Severity_ERROR, "TransactionStep " << _id << ":  Already belongs to a transaction.");
    dumpTransactionStep();
    AssertFailure("_transaction == NULL", __FILE__, __LINE__);
}

void TransactionStep::cleanup()
{
    FW_LOG(bl::Severity_DEBUG, "Transaction "
                                   << (_transaction != nullptr ? _transaction->getId()
                                                               : std::string("unowned"))
                                   << " step " << _id << ":  Default cleanup - nothing to do ");
}

void TransactionStep::dumpTransactionStep()
{
    FW_LOG(bl::Severity_INFO, "  Transaction step dump ");
    FW_LOG(bl::Severity_INFO, "    _id:          \"" << _id << "\" ");
    FW_LOG(bl::Severity_INFO, "    _state:       " << static_cast<int>(_state));
    FW_LOG(bl::Severity_INFO, "    _restartable: " << flag(_restartable));
    FW_LOG(bl::Severity_INFO, "    _transaction: " << static_cast<const void*>(_transaction));
}

String TransactionStep::toXml()
{
    FW_TXN_MARKER;
    std::ostringstream os;
    os << "    <PfTransactionStep>\n";
    element(os, "      ", "id", _id);
    element(os, "      ", "state", static_cast<int>(_state));
    element(os, "      ", "restartable", flag(_restartable));
    os << "    </PfTransactionStep>\n";
    return os.str();
}

// ---------------------------------------------------------------------------
// Transaction

Transaction::Transaction(const String& id, sint32 numSteps, bool restartable, bool autoCleanup)
    : _id(id), _state(TRANSACTION_INITIALIZING), _numSteps(numSteps), _currentStep(INVALID_STEP),
      _failedStep(INVALID_STEP), _restartable(restartable), _restartedStep(INVALID_STEP),
      _autoCleanup(autoCleanup), _numStepsAdded(0), _serializedState(TRANSACTION_FAILED),
      _debug_stopStep(INVALID_STEP), _debug_failStep(INVALID_STEP)
{
}

Transaction::~Transaction() {}

void Transaction::refuse(const std::string& text, const char* condition, const char* file,
                         unsigned int line)
{
    FW_LOG(bl::Severity_ERROR, "Transaction " << _id << text);
    dumpTransaction();
    AssertFailure(condition, file, line);
}

#define FW_TXN_REFUSE(text, condition)                                \
    do {                                                              \
        std::ostringstream fw_text_;                                  \
        fw_text_ << text;                                             \
        refuse(fw_text_.str(), condition, __FILE__, __LINE__);        \
    } while (0)

void Transaction::addStep(const TransactionStepRef& step)
{
    FW_TXN_MARKER;
    if (TRANSACTION_INITIALIZING != _state)
        FW_TXN_REFUSE(":  Attempted to add step when transaction was not initialzing.  State = "
                          << static_cast<int>(_state),
                      "TRANSACTION_INITIALIZING == _state");
    if (!(_numStepsAdded < _numSteps))
        FW_TXN_REFUSE(":  Attempted to add step when transaction already had " << _numStepsAdded
                                                                                << " steps",
                      "_numStepsAdded < _numSteps");
    step->setTransaction(this);
    _steps.push_back(step);
    ++_numStepsAdded;
    FW_LOG(bl::Severity_DEBUG, "Transaction " << _id << ":  Added step " << _numStepsAdded);
}

void Transaction::setRunnable()
{
    FW_TXN_MARKER;
    if (TRANSACTION_INITIALIZING != _state)
        FW_TXN_REFUSE(":  Attempted to set transaction runable when transaction was not "
                      "initialzing.  State = "
                          << static_cast<int>(_state),
                      "TRANSACTION_INITIALIZING == _state");
    if (_numStepsAdded != _numSteps)
        FW_TXN_REFUSE(":  Attempted to set transaction runable when only "
                          << _numStepsAdded << " out of " << _numSteps << " had been added",
                      "_numStepsAdded == _numSteps");
    _state = TRANSACTION_READY_FOR_EXECUTION;
    FW_LOG(bl::Severity_DEBUG, "Transaction " << _id << ":  Ready to run");
}

void Transaction::beginRestore(TransactionState storedState, sint32 currentStep,
                               sint32 failedStep)
{
    FW_TXN_MARKER;
    if (TRANSACTION_INITIALIZING != _state)
        FW_TXN_REFUSE(":  Attempted to restore transaction when transaction was not "
                      "initialzing.  State = "
                          << static_cast<int>(_state),
                      "TRANSACTION_INITIALIZING == _state");
    _state = TRANSACTION_DESERIALIZING;
    _serializedState = storedState;
    _currentStep = currentStep;
    _failedStep = failedStep;
}

void Transaction::setRestored()
{
    FW_TXN_MARKER;
    if (TRANSACTION_DESERIALIZING != _state)
        FW_TXN_REFUSE(":  Attempted to mark a transaction as restored when transaction was not "
                      "deserializing.  State = "
                          << static_cast<int>(_state),
                      "TRANSACTION_DESERIALIZING == _state");
    if (_numStepsAdded != _numSteps)
        FW_TXN_REFUSE(":  Attempted to mark a transaction as restored when only "
                          << _numStepsAdded << " out of " << _numSteps << " had been added",
                      "_numStepsAdded == _numSteps");
    _state = _serializedState;
    FW_LOG(bl::Severity_DEBUG, "Transaction " << _id << "has been restored");
}

TransactionState Transaction::start()
{
    FW_TXN_MARKER;
    if (TRANSACTION_READY_FOR_EXECUTION != _state)
        FW_TXN_REFUSE(":  Attempted to start transaction when transaction was not ready.  State = "
                          << static_cast<int>(_state),
                      "TRANSACTION_READY_FOR_EXECUTION == _state");
    FW_LOG(bl::Severity_INFO, "Transaction " << _id << ":  Starting ");
    _state = TRANSACTION_EXECUTING;
    _currentStep = 0;
    serialize();
    runSteps();
    FW_LOG(bl::Severity_INFO,
           "Transaction " << _id << ":  Complete.  Return state = " << static_cast<int>(_state));
    return _state;
}

bool Transaction::atDebugStep() const
{
    return _currentStep == _debug_stopStep || _currentStep == _debug_failStep;
}

void Transaction::runSteps()
{
    FW_TXN_MARKER;
    TransactionStepState outcome = TRANSACTION_STEP_SUCCEEDED;
    while (_currentStep < _numSteps && !atDebugStep() && outcome == TRANSACTION_STEP_SUCCEEDED) {
        const TransactionStepRef step = _steps.at(static_cast<std::size_t>(_currentStep));
        FW_LOG(bl::Severity_INFO, "Transaction " << _id << ":  Running step " << _currentStep);
        step->setState(TRANSACTION_STEP_EXECUTING);
        serialize();
        if (_currentStep != _restartedStep) {
            outcome = step->execute();
        } else if (step->isRestartable()) {
            outcome = step->restart();
        } else {
            FW_LOG(bl::Severity_ERROR,
                   "Transaction "
                       << _id << ":  Attempted to restart transaction step that is not restartable");
            outcome = TRANSACTION_STEP_FAILED;
        }
        FW_LOG(bl::Severity_INFO, "Transaction " << _id << ":  Step " << _currentStep
                                                 << " returned state = "
                                                 << static_cast<int>(outcome));
        step->setState(outcome);
        ++_currentStep;
    }
    if (_currentStep == _debug_failStep) {
        FW_LOG(bl::Severity_ERROR, "Transaction in DEBUG mode, simulate FAIL");
        ++_currentStep;
        outcome = TRANSACTION_STEP_FAILED;
    }
    if (_currentStep == _debug_stopStep) {
        FW_LOG(bl::Severity_ERROR, "Transaction in DEBUG mode, simulate STOP");
        return;
    }
    if (outcome == TRANSACTION_STEP_SUCCEEDED) {
        _state = TRANSACTION_SUCCEEDED;
        serialize();
    } else {
        --_currentStep;
        _failedStep = _currentStep;
        serialize();
        rollback();
        // A rollback stopped at a debug step is left interrupted, for
        // restart to finish.
        if (_state != TRANSACTION_FAILED)
            return;
    }
    if (_autoCleanup)
        cleanup();
}

void Transaction::rollback()
{
    FW_TXN_MARKER;
    if (!((TRANSACTION_EXECUTING == _state) || (TRANSACTION_ROLLING_BACK == _state)))
        FW_TXN_REFUSE(":  Attempted to rollback transaction when transaction was not executing.  "
                      "State = "
                          << static_cast<int>(_state),
                      "(TRANSACTION_EXECUTING == _state) || (TRANSACTION_ROLLING_BACK == _state)");
    FW_LOG(bl::Severity_INFO, "Transaction " << _id << ":  Rollback starting ");
    _state = TRANSACTION_ROLLING_BACK;
    serialize();
    while (_currentStep >= 0 && !atDebugStep()) {
        const TransactionStepRef step = _steps.at(static_cast<std::size_t>(_currentStep));
        FW_LOG(bl::Severity_INFO, "Transaction " << _id << ":  Rolling back step " << _currentStep);
        step->setState(TRANSACTION_STEP_ROLLING_BACK);
        serialize();
        step->rollback();
        step->setState(TRANSACTION_STEP_ROLLED_BACK);
        FW_LOG(bl::Severity_INFO,
               "Transaction " << _id << ":  Rollback complete for step " << _currentStep);
        --_currentStep;
    }
    if (_currentStep >= 0) {
        FW_LOG(bl::Severity_ERROR, "Transaction in DEBUG mode, simulate STOP");
        return;
    }
    _currentStep = INVALID_STEP;
    _state = TRANSACTION_FAILED;
    serialize();
    FW_LOG(bl::Severity_INFO, "Transaction " << _id << ":  Rollback complete ");
}

TransactionState Transaction::restart()
{
    FW_TXN_MARKER;
    if ((TRANSACTION_EXECUTING != _state) && (TRANSACTION_ROLLING_BACK != _state))
        FW_TXN_REFUSE(":  Attempted to restart transaction when transaction was not ready.  State = "
                          << static_cast<int>(_state),
                      "!((TRANSACTION_EXECUTING != _state) && (TRANSACTION_ROLLING_BACK != _state))");
    if (TRANSACTION_EXECUTING == _state && _restartable) {
        FW_LOG(bl::Severity_INFO, "Transaction " << _id << ":  Restarting ");
        _restartedStep = _currentStep;
        serialize();
        runSteps();
        FW_LOG(bl::Severity_INFO,
               "Transaction " << _id << ":  Complete.  Return state = " << static_cast<int>(_state));
        return _state;
    }
    const TransactionStepRef step = getTransactionStep(_currentStep);
    if (TRANSACTION_EXECUTING == _state) {
        FW_LOG(bl::Severity_ERROR,
               "Transaction " << _id << ":  Attempted to restart transaction that is not restartable");
        dumpTransaction();
        _restartedStep = _currentStep;
        _failedStep = _currentStep;
        step->setState(TRANSACTION_STEP_FAILED);
        _state = TRANSACTION_ROLLING_BACK;
        serialize();
    } else {
        FW_LOG(bl::Severity_ERROR,
               "Transaction " << _id << ":  Restarting a transaction with rollback already in progress");
        dumpTransaction();
    }
    rollback();
    FW_LOG(bl::Severity_INFO, "Transaction " << _id << ":  Restart recovery complete.  Return state = "
                                             << static_cast<int>(_state));
    return _state;
}

void Transaction::cleanup()
{
    FW_TXN_MARKER;
    if (!((TRANSACTION_SUCCEEDED == _state) || (TRANSACTION_FAILED == _state)))
        FW_TXN_REFUSE(":  Attempted to clean up transaction when transaction was not finished "
                      "executing.  State = "
                          << static_cast<int>(_state),
                      "(TRANSACTION_SUCCEEDED == _state) || (TRANSACTION_FAILED == _state)");
    FW_LOG(bl::Severity_INFO, "Transaction " << _id << ":  Cleanup starting ");
    serialize();
    for (sint32 i = 0; i < _numSteps; ++i) {
        FW_LOG(bl::Severity_DEBUG, "Transaction " << _id << ":  Cleaning up step " << i);
        serialize();
        _steps.at(static_cast<std::size_t>(i))->cleanup();
    }
    FW_LOG(bl::Severity_INFO, "Transaction " << _id << ":  Cleanup complete ");
}

TransactionStepRef Transaction::getTransactionStep(sint32 stepNum)
{
    FW_TXN_MARKER;
    if (!((stepNum >= 0) && (stepNum < _numSteps)))
        FW_TXN_REFUSE(":  Invalid step requested.  Attempted to retrieve step "
                          << stepNum << ".  Transaction contains " << _numSteps << " steps",
                      "(stepNum >= 0) && (stepNum < _numSteps)");
    // The steps not yet added name nothing either.
    if (!(stepNum < _numStepsAdded))
        FW_TXN_REFUSE(":  Invalid step requested.  Attempted to retrieve step "
                          << stepNum << ".  Transaction contains " << _numStepsAdded << " steps",
                      "stepNum < _numStepsAdded");
    FW_LOG(bl::Severity_DEBUG, "Transaction " << _id << ":  Retrieving step " << stepNum);
    return _steps[static_cast<std::size_t>(stepNum)];
}

void Transaction::dumpTransaction()
{
    FW_LOG(bl::Severity_INFO, "Transaction dump ");
    FW_LOG(bl::Severity_INFO, "  _id:              \"" << _id << "\" ");
    FW_LOG(bl::Severity_INFO, "  _state:           " << static_cast<int>(_state));
    FW_LOG(bl::Severity_INFO, "  _numSteps:        " << _numSteps);
    FW_LOG(bl::Severity_INFO, "  _currentStep:     " << _currentStep);
    FW_LOG(bl::Severity_INFO, "  _failedStep:      " << _failedStep);
    FW_LOG(bl::Severity_INFO, "  _restartable:     " << flag(_restartable));
    FW_LOG(bl::Severity_INFO, "  _autoCleanup:     " << flag(_autoCleanup));
    FW_LOG(bl::Severity_INFO, "  _numStepsAdded:   " << _numStepsAdded);
    FW_LOG(bl::Severity_INFO, "  _serializedState: " << static_cast<int>(_serializedState));
    for (const TransactionStepRef& step : _steps)
        step->dumpTransactionStep();
}

void Transaction::serialize()
{
    FW_LOG(bl::Severity_DEBUG, "serialize - default implmementation does nothing");
}

void Transaction::deserialize(const std::string&)
{
    FW_LOG(bl::Severity_DEBUG, "deserialize - default implmementation does nothing");
}

String Transaction::toXml()
{
    FW_TXN_MARKER;
    std::ostringstream os;
    os << "  <PfTransaction>\n";
    element(os, "    ", "id", _id);
    element(os, "    ", "state", static_cast<int>(_state));
    element(os, "    ", "numSteps", _numSteps);
    element(os, "    ", "currentStep", _currentStep);
    element(os, "    ", "failedStep", _failedStep);
    element(os, "    ", "restartable", flag(_restartable));
    element(os, "    ", "autoCleanup", flag(_autoCleanup));
    os << "  </PfTransaction>\n";
    return os.str();
}

void Transaction::fromXml(const std::string&) {}

void Transaction::debug_setStopAt(int step)
{
    FW_LOG(bl::Severity_INFO, "debug_setStopAt " << step << " -- working in debug mode");
    _debug_stopStep = step;
}

void Transaction::debug_setFailAt(int step)
{
    FW_LOG(bl::Severity_INFO,
           "debug_setFailAt " << step << " running started -- working in debug mode");
    _debug_failStep = step;
}

void Transaction::debug_setCurrentStep(int step)
{
    FW_LOG(bl::Severity_INFO, "debug_setCurrentStep " << step << " -- working in debug mode");
    _state = TRANSACTION_EXECUTING;
    _currentStep = step;
}

void Transaction::debug_clean()
{
    _debug_stopStep = INVALID_STEP;
    _debug_failStep = INVALID_STEP;
}

}  // namespace com::vantor::pelk::tirsa::framework
