#pragma once
// An application whose document records what it is asked to open, and a main
// window that records what start-up asks of the frame.
#include "app/profile_section.h"
#include "app/vellumine_app.h"
#include "document/doc_fakes.h"
#include "document/vellumine_doc.h"
#include "support/test_support.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

// Runs fn on the modal dialog that the next call opens, once it is up.
inline void OnNextModal(std::function<void(QWidget*)> fn)
{
    auto* pTimer = new QTimer;
    pTimer->setInterval(10);
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, fn] {
        if (QWidget* pModal = QApplication::activeModalWidget()) {
            pTimer->stop();
            pTimer->deleteLater();
            fn(pModal);
        }
    });
    pTimer->start();
}

// Failures show texts as text.
inline void PrintTo(const QString& str, std::ostream* pOut)
{
    *pOut << '"' << str.toStdString() << '"';
}

class CRecordingDoc : public CVellumineDoc {
public:
    bool OnOpenDocument(const QString& strPath) override
    {
        m_opened.push_back(strPath);
        m_modifiedAtOpen.push_back(IsModified());
        m_framesAtOpen.push_back(GetFrame());
        if (m_paintsNow)
            m_paintsAtOpen.push_back(m_paintsNow());
        m_photoOptionsAtOpen.push_back(GetPhotoOptions());
        return m_bOpenSucceeds;
    }

    bool m_bOpenSucceeds = true;
    std::vector<QString> m_opened;
    std::vector<bool> m_modifiedAtOpen;
    std::vector<CDocFrame*> m_framesAtOpen;
    std::function<int()> m_paintsNow;  // the main window's paints so far
    std::vector<int> m_paintsAtOpen;
    std::vector<PhotoOptions> m_photoOptionsAtOpen;
};

class CTestApp : public CVellumineApp {
public:
    CRecordingDoc* Doc() const { return static_cast<CRecordingDoc*>(GetDocument()); }
    // Start-up's files open from the event loop.
    bool WaitForCommandLine()
    {
        return QTest::qWaitFor([this] { return !IsOpeningCommandLineFiles(); }, 60000);
    }

protected:
    std::unique_ptr<CVellumineDoc> CreateDocument() override { return std::make_unique<CRecordingDoc>(); }
};

class CFakeMainWnd : public QWidget, public CFakeFrame, public CAppFrame {
public:
    void RebuildToolsMenu(const CToolArray& tools) override { m_toolMenus.push_back(tools.GetSize()); }
    void EnableSampling(bool bEnable, bool bRemember) override { m_sampling.push_back({bEnable, bRemember}); }
    void ShowOpeningProgress(int nOpening, int nTotal) override { m_opening.push_back({nOpening, nTotal}); }

    std::vector<int> m_toolMenus;  // the number of tools at each rebuild
    std::vector<std::pair<bool, bool>> m_sampling;
    std::vector<std::pair<int, int>> m_opening;
    int m_nPaints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++m_nPaints; }
};

// Each test gets an INI file of its own in a fresh folder.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strDir = MakeTempDir();
        m_strIni = m_strDir + "/vellmn.ini";
        SetIniPathOverride(m_strIni);
    }
    void TearDown() override { SetIniPathOverride(QString()); }

    QString m_strDir;
    QString m_strIni;
};

// A started application whose main window is a CFakeMainWnd.
class FakeFrameAppTest : public AppTest {
protected:
    void Start()
    {
        m_app.SetFrameFactory([this](CVellumineApp&, CVellumineDoc&) {
            auto pWnd = std::make_unique<CFakeMainWnd>();
            m_pWnd = pWnd.get();
            return pWnd;
        });
        ASSERT_TRUE(m_app.InitInstance({}));
        m_pWnd->m_sampling.clear();
        m_pWnd->m_toolMenus.clear();
    }
    // Runs command nID; answer acts on the dialog of type T it opens, which is
    // then closed if answer left it open.
    template <class T>
    void RunDialog(UINT nID, const QString& strCaption, const std::function<void(T*)>& answer)
    {
        bool bSeen = false;
        OnNextModal([&](QWidget* pModal) {
            auto* pDlg = qobject_cast<T*>(pModal);
            ASSERT_NE(pDlg, nullptr);
            bSeen = true;
            EXPECT_EQ(pDlg->windowTitle(), strCaption);
            answer(pDlg);
            if (pDlg->isVisible())
                pDlg->reject();
        });
        EXPECT_TRUE(m_app.OnCommand(nID));
        EXPECT_TRUE(bSeen);
    }

    CTestApp m_app;
    CFakeMainWnd* m_pWnd = nullptr;
};
