#pragma once
// The quality bar: the save quality in an edit box and a scroll bar, and the
// down-sampling mode in a list, laid out from dialog 102. Every change asks the
// host to arm its apply timer; the frame then reads the quality and the
// sampling factors back.
#include "codec/jpeg_params.h"
#include "platform/wheel_notches.h"

#include <QToolBar>

class QComboBox;
class QFrame;
class QLineEdit;
class QScrollBar;
class QWheelEvent;

// What the bar needs of the frame.
class CCtrlBarHost {
public:
    virtual ~CCtrlBarHost() = default;
    // Arms timer 1 for 60 ms; arming it again restarts the 60 ms.
    virtual void ScheduleApply() = 0;
};

class CCtrlBar : public QToolBar {
    Q_OBJECT
public:
    enum : int { IDD_CTRLBAR = 102, IDC_QUALITY_SCROLL = 1003 };

    // The scroll codes the bar acts on; Qt's slider actions are mapped onto them.
    enum EScrollCode : int {
        SB_LINELEFT = 0,
        SB_LINERIGHT = 1,
        SB_PAGELEFT = 2,
        SB_PAGERIGHT = 3,
        SB_THUMBPOSITION = 4,
        SB_THUMBTRACK = 5,
        SB_LEFT = 6,
        SB_RIGHT = 7,
        SB_ENDSCROLL = 8,
    };

    static constexpr int kMinQuality = 1;
    static constexpr int kMaxQuality = 100;
    static constexpr int kPageStep = 10;

    // pHost may be null (nothing is armed) and must outlive the bar.
    explicit CCtrlBar(CCtrlBarHost* pHost, QWidget* pParent = nullptr);

    void SetHost(CCtrlBarHost* pHost) { m_pHost = pHost; }

    // Shows the parameters, fills the list and frames the scroll bar. Runs
    // while the frame is being created, so it arms nothing.
    void Initialize(const JpegParams& params);
    // The parameters of the entry that has become current.
    void LoadParameters(const JpegParams& params);
    // The list is usable only while both bEnable and the remembered
    // permission hold; bRemember makes bEnable the permission.
    void EnableSampling(bool bEnable, bool bRemember);
    // One step up or down, kept within 1 to 100; arms nothing when that
    // changes nothing.
    void StepQuality(bool bUp);
    // As if typed: shown at once, applied after the usual delay.
    void SetQuality(int nQuality);

    // What the frame applies. The quality is as typed: it may lie outside 1 to 100.
    int32_t GetQuality() const { return m_params.quality; }
    int32_t GetHorizontal() const { return m_params.horizontal; }
    int32_t GetVertical() const { return m_params.vertical; }
    const JpegParams& GetParams() const { return m_params; }
    bool IsSamplingAllowed() const { return m_bSamplingAllowed; }

    // The controls, for the frame's focus ring.
    QLineEdit* GetQualityEdit() const { return m_pQualityEdit; }
    QComboBox* GetSamplingCombo() const { return m_pSamplingCombo; }
    QScrollBar* GetQualityScroll() const { return m_pQualityScroll; }
    QFrame* GetScrollFrame() const { return m_pScrollFrame; }
    QWidget* GetDialog() const { return m_pDialog; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    void createControls();
    void fitSamplingCombo();
    void OnHScroll(int nSBCode, int nPos);
    void OnSliderAction(int nAction);
    void OnQualityTextChanged(const QString& strText);
    void OnSamplingSelected(int nIndex);
    void ScheduleApply();
    void showQuality();
    void selectSampling();
    // Steps the quality by the wheel turned over pOver where that is the
    // bar's to do; true when the turn went no further.
    bool stepByWheel(const QObject* pOver, const QWheelEvent* pEvent);

    CCtrlBarHost* m_pHost;
    JpegParams m_params{1, 0, 0, 0, 0};
    bool m_bSamplingAllowed = false;
    bool m_bInitializing = false;
    bool m_bScrollPressed = false;  // a left press on the scroll bar awaits its release

    QWidget* m_pDialog = nullptr;
    QLineEdit* m_pQualityEdit = nullptr;
    QFrame* m_pScrollFrame = nullptr;
    QScrollBar* m_pQualityScroll = nullptr;
    CWheelNotches m_wheel;
    QComboBox* m_pSamplingCombo = nullptr;
};
