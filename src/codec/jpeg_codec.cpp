#include "codec/jpeg_codec.h"

void CJpegCodec::SetImage(CDib* pImage)
{
    m_pImage = pImage;
    m_hWndNotify = nullptr;
    m_nNotifyMsg = 0;
    m_nProgressSteps = 0;
}

void CJpegCodec::SetNotify(CNotifyReceiver* hWndNotify, UINT nNotifyMsg, UINT nProgressSteps, LPARAM lNotifyParam)
{
    m_hWndNotify = hWndNotify;
    m_nNotifyMsg = nNotifyMsg;
    m_nProgressSteps = nProgressSteps;
    m_lNotifyParam = lNotifyParam;
}
