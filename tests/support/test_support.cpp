#include "support/test_support.h"

#include <QTemporaryDir>

#include <memory>

void CRecordingReceiver::OnNotify(UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    m_notices.push_back({nMsg, wParam, lParam});
}

CMessageRecorder::CMessageRecorder(int nAnswer) : m_nAnswer(nAnswer)
{
    m_previous = SetMessageBoxHandler([this](const QString& strText, unsigned) {
        std::lock_guard lock(m_mutex);
        m_texts.push_back(strText);
        return m_nAnswer;
    });
}

CMessageRecorder::~CMessageRecorder()
{
    SetMessageBoxHandler(m_previous);
}

std::vector<QString> CMessageRecorder::Texts() const
{
    std::lock_guard lock(m_mutex);
    return m_texts;
}

QString MakeTempDir()
{
    // Lives until the test program ends; QTemporaryDir removes it then.
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    dirs.push_back(std::make_unique<QTemporaryDir>());
    return dirs.back()->path();
}
