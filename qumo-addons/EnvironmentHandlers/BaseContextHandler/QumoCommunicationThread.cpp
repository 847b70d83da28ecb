#include "QumoCommunicationThread.h"

namespace qumo {

QumoCommunicationThread::QumoCommunicationThread() : _imp(nullptr) {}

QumoCommunicationThread::~QumoCommunicationThread() {}

void QumoCommunicationThread::Initialize() {}

void QumoCommunicationThread::StartListenerThread() {}

void QumoCommunicationThread::StopListenerThread() {}

bool QumoCommunicationThread::InitRasThread()
{
    return true;
}

void QumoCommunicationThread::StartRasThread() {}

bool QumoCommunicationThread::HandleRequest(WXNGenericHTTPIStream*, WXNGenericHTTPOStream*)
{
    return false;
}

void QumoCommunicationThread::execute() {}

bool QumoCommunicationThread::IsCustomSocket(const WXNString&)
{
    return false;
}

int QumoCommunicationThread::InitializeSocket(WXNSocket**, const WXNString&, int, bool)
{
    return 0;
}

WXNString QumoCommunicationThread::GetTranslatedSocketAddress(const WXNString&)
{
    return WXNString();
}

QumoCommunicationThreadImp* QumoCommunicationThread::GetHandlerImp()
{
    return _imp;
}

}  // namespace qumo
