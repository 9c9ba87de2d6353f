#include "frame/ctrl_bar.h"

#include "app/template_dialog.h"
#include "frame/sampling_combo.h"
#include "platform/message_box.h"
#include "resources/accessible_table.h"
#include "resources/command_table.h"
#include "resources/string_table.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdint>

namespace {

// Dialog 102 in dialog units, its controls in template order.
constexpr int kDialogWidth = 221;
constexpr int kDialogHeight = 18;

struct BarItem {
    const char* pszText;  // UTF-8; null for controls without text
    int x, y, cx, cy;
};

enum EItem {
    ITEM_QUALITY_LABEL,
    ITEM_QUALITY_EDIT,
    ITEM_LOW_LABEL,
    ITEM_SCROLL_FRAME,
    ITEM_QUALITY_SCROLL,
    ITEM_HIGH_LABEL,
    ITEM_SAMPLE_LABEL,
    ITEM_SAMPLING_COMBO,
    ITEM_COUNT
};

const BarItem kTemplate[ITEM_COUNT] = {
    {"保存画質", 6, 5, 28, 8},
    {nullptr, 35, 2, 19, 14},  // 1001
    {"低", 60, 5, 9, 8},
    {nullptr, 87, 4, 48, 12},  // 1004, moved around the scroll bar at initialisation
    {nullptr, 70, 3, 58, 11},  // 1003
    {"高", 131, 5, 8, 8},
    {"サンプル", 144, 5, 27, 8},
    {nullptr, 171, 2, 45, 150},  // 1039; the height is that of the dropped list
};

QRect itemRect(const CDialogUnits& units, const BarItem& item)
{
    return units.Rect(item.x, item.y, item.cx, item.cy);
}

// +1 for the keys that step the quality up, -1 for those that step it down, else 0.
int stepOfKey(const QKeyEvent* pKey)
{
    const bool bKeypad = pKey->modifiers().testFlag(Qt::KeypadModifier);
    switch (pKey->key()) {
    case Qt::Key_Up:
        return 1;
    case Qt::Key_Down:
        return -1;
    case Qt::Key_Plus:
        return bKeypad ? 1 : 0;
    case Qt::Key_Minus:
        return bKeypad ? -1 : 0;
    default:
        return 0;
    }
}

int clampQuality(int64_t n)
{
    return int(std::clamp<int64_t>(n, CCtrlBar::kMinQuality, CCtrlBar::kMaxQuality));
}

}  // namespace

CCtrlBar::CCtrlBar(CCtrlBarHost* pHost, QWidget* pParent)
    : QToolBar(pParent),
      m_pHost(pHost)
{
    setObjectName(QStringLiteral("CtrlBar"));
    setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    // The bar cannot be hidden: keep it out of the main window's bar menu.
    toggleViewAction()->setVisible(false);
    createControls();
}

void CCtrlBar::createControls()
{
    m_pDialog = new QWidget(this);
    const QFont font = DialogFont();
    m_pDialog->setFont(font);
    const CDialogUnits units(font);
    m_pDialog->setFixedSize(units.X(kDialogWidth), units.Y(kDialogHeight));

    // A translated label longer than the Japanese one the template was laid
    // out for widens, moving what follows it to the right; so does the bar.
    int nShift = 0;
    auto place = [&](EItem eItem) { return itemRect(units, kTemplate[eItem]).translated(nShift, 0); };
    auto makeLabel = [&](EItem eItem) {
        const QString strText = tr(kTemplate[eItem].pszText);
        auto* pLabel = new QLabel(strText, m_pDialog);
        pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        pLabel->setGeometry(place(eItem));
        const int nGrow = pLabel->sizeHint().width() - pLabel->width();
        if (strText != QString::fromUtf8(kTemplate[eItem].pszText) && nGrow > 0) {
            pLabel->resize(pLabel->width() + nGrow, pLabel->height());
            nShift += nGrow;
        }
        return pLabel;
    };
    auto setPrompt = [](QWidget* pWidget, unsigned nStringId) {
        pWidget->setStatusTip(CommandPrompt(nStringId));
        pWidget->setToolTip(CommandToolTip(nStringId));
    };

    // Created in template order; later siblings lie on top, so the scroll bar
    // and not its frame takes the mouse.
    makeLabel(ITEM_QUALITY_LABEL);

    m_pQualityEdit = new QLineEdit(m_pDialog);
    m_pQualityEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pQualityEdit->setGeometry(place(ITEM_QUALITY_EDIT));
    setPrompt(m_pQualityEdit, IDC_QUALITY_EDIT);

    makeLabel(ITEM_LOW_LABEL);

    m_pScrollFrame = new QFrame(m_pDialog);
    // A 2-pixel sunken edge: it fits the 2-pixel margin around the scroll bar.
    m_pScrollFrame->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    m_pScrollFrame->setGeometry(place(ITEM_SCROLL_FRAME));
    setPrompt(m_pScrollFrame, IDC_QUALITY_FRAME);

    m_pQualityScroll = new QScrollBar(Qt::Horizontal, m_pDialog);
    m_pQualityScroll->setGeometry(place(ITEM_QUALITY_SCROLL));
    m_pQualityScroll->setFocusPolicy(Qt::NoFocus);
    // Its "scroll here" would move the thumb and leave the quality behind.
    m_pQualityScroll->setContextMenuPolicy(Qt::PreventContextMenu);
    m_pQualityScroll->setSingleStep(1);
    m_pQualityScroll->setPageStep(kPageStep);
    // Pointing at the scroll bar shows the texts of the frame around it.
    setPrompt(m_pQualityScroll, IDC_QUALITY_FRAME);

    makeLabel(ITEM_HIGH_LABEL);
    QLabel* pSampleLabel = makeLabel(ITEM_SAMPLE_LABEL);

    m_pSamplingCombo = new QComboBox(m_pDialog);
    // Its size hint then follows the items it holds.
    m_pSamplingCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const QRect rcCombo = place(ITEM_SAMPLING_COMBO);
    // The closed list takes the height its font needs, as a drop-down list does.
    m_pSamplingCombo->setGeometry(rcCombo.x(), rcCombo.y(), rcCombo.width(), m_pSamplingCombo->sizeHint().height());
    setPrompt(m_pSamplingCombo, IDC_SAMPLING_COMBO);

    SetAccessibleTexts(m_pQualityEdit, ACC_QUALITY_EDIT);
    SetAccessibleTexts(m_pQualityScroll, ACC_QUALITY_SCROLL);
    SetAccessibleTexts(m_pSamplingCombo, ACC_SAMPLING_COMBO);
    // Under AT-SPI Qt names a list by its choice; the label it is the buddy of
    // names it for a screen reader.
    pSampleLabel->setBuddy(m_pSamplingCombo);
    pSampleLabel->setAccessibleName(AccessibleName(ACC_SAMPLING_COMBO));
    m_pDialog->setFixedWidth(m_pDialog->width() + nShift);
    addWidget(m_pDialog);

    connect(m_pQualityScroll, &QAbstractSlider::actionTriggered, this, &CCtrlBar::OnSliderAction);
    connect(m_pQualityScroll, &QAbstractSlider::sliderReleased, this,
            [this] { OnHScroll(SB_THUMBPOSITION, m_pQualityScroll->sliderPosition()); });
    connect(m_pQualityEdit, &QLineEdit::textChanged, this, &CCtrlBar::OnQualityTextChanged);
    // Only a choice of the user's; selecting from the program arms nothing.
    connect(m_pSamplingCombo, &QComboBox::activated, this, &CCtrlBar::OnSamplingSelected);

    // Every control, so that a wheel turned over any of them reaches the bar
    // even where it would not be passed on to the parent.
    m_pDialog->installEventFilter(this);
    for (QWidget* pChild : m_pDialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        pChild->installEventFilter(this);
}

void CCtrlBar::Initialize(const JpegParams& params)
{
    m_bInitializing = true;
    m_params = params;
    m_pQualityScroll->setRange(kMinQuality, kMaxQuality);
    m_pQualityScroll->setValue(m_params.quality);
    m_pScrollFrame->setGeometry(m_pQualityScroll->geometry().adjusted(-2, -2, 2, 2));
    m_pSamplingCombo->clear();
    FillSamplingCombo(m_pSamplingCombo);
    fitSamplingCombo();
    selectSampling();
    showQuality();
    m_bInitializing = false;
}

void CCtrlBar::fitSamplingCombo()
{
    // Qt's lists give their arrow more room than the template allows for; the
    // list and the bar grow rather than cut the mode names short.
    const int nGrow = m_pSamplingCombo->sizeHint().width() - m_pSamplingCombo->width();
    if (nGrow <= 0)
        return;
    m_pSamplingCombo->resize(m_pSamplingCombo->width() + nGrow, m_pSamplingCombo->height());
    m_pDialog->setFixedWidth(m_pDialog->width() + nGrow);
}

void CCtrlBar::LoadParameters(const JpegParams& params)
{
    m_params = params;
    showQuality();
    m_pQualityScroll->setValue(m_params.quality);
    selectSampling();
    EnableSampling(m_params.grayscale == 0, false);
    ScheduleApply();
}

void CCtrlBar::EnableSampling(bool bEnable, bool bRemember)
{
    if (bRemember)
        m_bSamplingAllowed = bEnable;
    m_pSamplingCombo->setEnabled(bEnable && m_bSamplingAllowed);
}

void CCtrlBar::StepQuality(bool bUp)
{
    SetQuality(m_params.quality + (bUp ? 1 : -1));
}

void CCtrlBar::SetQuality(int nQuality)
{
    nQuality = clampQuality(nQuality);
    if (nQuality == m_params.quality)
        return;
    m_params.quality = nQuality;
    showQuality();
    m_pQualityScroll->setValue(nQuality);
    ScheduleApply();
}

void CCtrlBar::OnSliderAction(int nAction)
{
    switch (nAction) {
    case QAbstractSlider::SliderSingleStepSub:
        OnHScroll(SB_LINELEFT, 0);
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        OnHScroll(SB_LINERIGHT, 0);
        break;
    case QAbstractSlider::SliderPageStepSub:
        OnHScroll(SB_PAGELEFT, 0);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        OnHScroll(SB_PAGERIGHT, 0);
        break;
    case QAbstractSlider::SliderMove:
        // Qt has moved the thumb already; the move is the track.
        OnHScroll(SB_THUMBTRACK, m_pQualityScroll->sliderPosition());
        break;
    case QAbstractSlider::SliderToMinimum:
        OnHScroll(SB_LEFT, 0);
        break;
    case QAbstractSlider::SliderToMaximum:
        OnHScroll(SB_RIGHT, 0);
        break;
    default:
        break;
    }
}

void CCtrlBar::OnHScroll(int nSBCode, int nPos)
{
    int64_t nQuality = m_params.quality;
    switch (nSBCode) {
    case SB_LINELEFT:
        nQuality -= 1;
        break;
    case SB_LINERIGHT:
        nQuality += 1;
        break;
    case SB_PAGELEFT:
        nQuality -= kPageStep;
        break;
    case SB_PAGERIGHT:
        nQuality += kPageStep;
        break;
    case SB_THUMBTRACK:
        nQuality = nPos;
        break;
    case SB_LEFT:
        nQuality = kMinQuality;
        break;
    case SB_RIGHT:
        nQuality = kMaxQuality;
        break;
    default:  // SB_THUMBPOSITION, SB_ENDSCROLL
        break;
    }
    m_params.quality = clampQuality(nQuality);
    // Inside a slider action this also overrides the position Qt chose.
    m_pQualityScroll->setValue(m_params.quality);
    showQuality();
    ScheduleApply();
    if (nSBCode == SB_THUMBPOSITION)
        setFocus();
}

void CCtrlBar::OnQualityTextChanged(const QString& strText)
{
    int32_t nQuality = 0;
    if (!ParseDialogInt(strText, nQuality)) {
        VlmMessageBox(IDS_PARSE_INT, MB_OK | MB_ICONEXCLAMATION);
        m_pQualityEdit->setFocus();
        m_pQualityEdit->selectAll();
        return;
    }
    // Not clamped: the compression limits it; the thumb stops at the end of its range.
    m_params.quality = nQuality;
    m_pQualityScroll->setValue(nQuality);
    ScheduleApply();
}

void CCtrlBar::OnSamplingSelected(int nIndex)
{
    if (nIndex < 0)
        return;
    const SamplingPair pair = samplingPairFromItemData(m_pSamplingCombo->itemData(nIndex).toUInt());
    m_params.horizontal = pair.nHorizontal;
    m_params.vertical = pair.nVertical;
    ScheduleApply();
}

void CCtrlBar::ScheduleApply()
{
    // During initialisation the frame is still being made: there is nothing to arm yet.
    if (m_pHost && !m_bInitializing)
        m_pHost->ScheduleApply();
}

void CCtrlBar::showQuality()
{
    m_pQualityEdit->setText(QString::number(m_params.quality));
}

void CCtrlBar::selectSampling()
{
    // A pair the list lacks selects nothing rather than leave another mode showing.
    const int nIndex = FindSamplingMode(m_params.horizontal, m_params.vertical);
    m_pSamplingCombo->setCurrentIndex(nIndex < m_pSamplingCombo->count() ? nIndex : -1);
}

bool CCtrlBar::stepByWheel(const QObject* pOver, const QWheelEvent* pEvent)
{
    // The scroll bar steps as the edit box does, never by its own amounts.
    if (m_pQualityEdit->hasFocus() || pOver == m_pQualityScroll) {
        if (const int nStep = m_wheel.Add(*pEvent))
            StepQuality(nStep > 0);
        return true;
    }
    // A stray turn over the list would choose another mode and start a job.
    return pOver == m_pSamplingCombo && !m_pSamplingCombo->hasFocus();
}

bool CCtrlBar::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    switch (pEvent->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        // Before any shortcut: the stepping keys belong to the edit box.
        if (pWatched == m_pQualityEdit) {
            const int nStep = stepOfKey(static_cast<const QKeyEvent*>(pEvent));
            if (nStep == 0)
                break;
            if (pEvent->type() == QEvent::KeyPress)
                StepQuality(nStep > 0);
            pEvent->accept();
            return true;
        }
        break;
    case QEvent::Wheel:
        // Before the scroll bar and the list, which would take it for themselves.
        if (stepByWheel(pWatched, static_cast<const QWheelEvent*>(pEvent))) {
            pEvent->accept();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
        if (pWatched == m_pQualityScroll && static_cast<const QMouseEvent*>(pEvent)->button() == Qt::LeftButton)
            m_bScrollPressed = true;
        break;
    case QEvent::MouseButtonRelease:
        // The end of a scroll; it does what a thumb release does, so coming
        // before that release's code changes nothing.
        if (pWatched == m_pQualityScroll && m_bScrollPressed
            && static_cast<const QMouseEvent*>(pEvent)->button() == Qt::LeftButton) {
            m_bScrollPressed = false;
            OnHScroll(SB_ENDSCROLL, m_pQualityScroll->sliderPosition());
        }
        break;
    default:
        break;
    }
    return QToolBar::eventFilter(pWatched, pEvent);
}

void CCtrlBar::wheelEvent(QWheelEvent* pEvent)
{
    // The bar's own area: its handle and margins.
    if (stepByWheel(this, pEvent)) {
        pEvent->accept();
        return;
    }
    QToolBar::wheelEvent(pEvent);
}

void CCtrlBar::closeEvent(QCloseEvent* pEvent)
{
    // Floating, the bar is a window of its own; it has no close box and stays.
    if (isFloating()) {
        pEvent->ignore();
        return;
    }
    QToolBar::closeEvent(pEvent);
}
