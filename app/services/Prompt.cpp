/*
 * Shows a modal message box and turns the button pressed into a message box result. A request
 * first chooses the buttons, icon and help button, then the box is measured around its text, run,
 * and its dialog code mapped to an ID value. That order matters, because the sizing looks at which
 * buttons and icon are hidden to pick the width, the text's left edge and the button places. A
 * file-level pointer names the open box and is cleared again when the box goes away.
 */
#include "app/services/Prompt.h"

#include "platform/os/Clipboard.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/foundation/wzHelpUtils.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace tabulix {

namespace {

constexpr int kMargin = 8; // left position of the icons
constexpr int kButtonTop = 105;
// Measuring and painting share these flags, so text wraps at the same places in both. There is no
// mnemonic flag among them, so an ampersand in a message is drawn as it stands.
constexpr int kTextFlags = Qt::TextWordWrap | Qt::TextExpandTabs;

TPromptFrm *g_current = nullptr;

// Draws its text exactly as the box measures it, so that nothing is cut.
class TPromptLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), kTextFlags | int(alignment()), text());
    }
};

// The height limit is far beyond any real text, so only the width shapes the result. A width below
// 1 is raised to 1.
QRect measure(const QFontMetrics &metrics, int width, const QString &text)
{
    return metrics.boundingRect(QRect(0, 0, std::max(width, 1), 1 << 20), kTextFlags, text);
}

// Icons start hidden; SetButtonsAndIcon shows at most one. They end at 41, which leaves a gap
// before text at 51.
QLabel *makeIcon(QWidget *parent, QStyle::StandardPixmap kind)
{
    auto *image = new QLabel(parent);
    image->setGeometry(kMargin, kMargin, 33, 33);
    image->setAlignment(Qt::AlignCenter);
    image->setPixmap(parent->style()->standardIcon(kind, nullptr, parent).pixmap(32, 32));
    image->hide();
    return image;
}

QPixmap copyGlyph()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.setBrush(Qt::white);
    painter.drawRect(1, 1, 9, 10);
    painter.drawRect(5, 4, 9, 10);
    return pixmap;
}

// Without focus these buttons stay out of the Tab order, and clicking one leaves the focus on the
// answer button that had it.
QToolButton *makeSmallButton(QWidget *parent, int left)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(left, kMargin, 22, 22);
    return button;
}

// The width of 92 set here is also the unit LayoutOnce builds the box's minimum width from.
TWZButton *makeButton(QWidget *parent, int left, const QString &caption, int result)
{
    auto *button = new TWZButton(parent);
    button->setGeometry(left, kButtonTop, 92, 28);
    button->setText(caption);
    button->SetModalResult(result);
    return button;
}

} // namespace

// An owner that is missing or not visible is dropped, and the box then has no parent. The
// positions given here are provisional, since LayoutOnce moves the buttons and the label.
TPromptFrm::TPromptFrm(QWidget *owner)
    : QDialog(owner && owner->isVisible() ? owner : nullptr,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setModal(true);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setAutoFillBackground(true);
    SetBackgroundColor(this, clBtnHighlight);
    resize(353, 143);

    ErrImage = makeIcon(this, QStyle::SP_MessageBoxCritical);
    PromptImage = makeIcon(this, QStyle::SP_MessageBoxQuestion);
    ExclamImage = makeIcon(this, QStyle::SP_MessageBoxWarning);
    InfImage = makeIcon(this, QStyle::SP_MessageBoxInformation);

    Label1 = new TPromptLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label1->move(51, kMargin);

    CopyBtn = makeSmallButton(this, 323);
    CopyBtn->setIcon(copyGlyph());
    CopyBtn->setToolTip(GetLngText(514, QStringLiteral("Copy")));
    connect(CopyBtn, &QToolButton::clicked, this, [this] { CallHandler([this] { CopyText(); }); });

    HelpBtn = makeSmallButton(this, 301);
    HelpBtn->setText(QStringLiteral("?"));
    HelpBtn->setToolTip(GetLngText(2, QStringLiteral("&Help")).remove(u'&'));
    connect(HelpBtn, &QToolButton::clicked, this, [this] { CallHandler([this] { ShowHelp(); }); });

    // The starting state is a Yes/No box with No as the cancel button. SetButtonsAndIcon changes
    // only what differs from this.
    YesBtn = makeButton(this, 70, GetLngText(5, QStringLiteral("&Yes")), mrYes);
    NoBtn = makeButton(this, 190, GetLngText(6, QStringLiteral("&No")), mrNo);
    NoBtn->SetCancel(true);
    CancelBtn = makeButton(this, 296, GetLngText(1, QStringLiteral("Cancel")), mrCancel);
    CancelBtn->hide();
    YesBtn->setObjectName(QStringLiteral("YesBtn"));
    NoBtn->setObjectName(QStringLiteral("NoBtn"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CopyBtn->setObjectName(QStringLiteral("CopyBtn"));
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    ApplyFormStyle(this);
}

// Also covers a box destroyed from elsewhere, for instance together with its owner, so Current
// never returns a dead pointer.
TPromptFrm::~TPromptFrm()
{
    if (g_current == this)
        g_current = nullptr;
}

TPromptFrm *TPromptFrm::Current()
{
    return g_current;
}

// Expects a freshly built box: no case restores what another one hid or renamed. Both numbers are
// compared whole, so a button value with other flags mixed in falls to the default case and gives
// a lone OK.
void TPromptFrm::SetButtonsAndIcon(int buttons, int icon)
{
    switch (buttons) {
    case MB_OKCANCEL:
        YesBtn->setText(QStringLiteral("OK"));
        NoBtn->hide();
        NoBtn->SetCancel(false);
        // Cancel takes over No's place as the second button.
        CancelBtn->setGeometry(NoBtn->geometry());
        CancelBtn->SetCancel(true);
        CancelBtn->show();
        break;
    case MB_YESNOCANCEL:
        NoBtn->SetCancel(false);
        CancelBtn->SetCancel(true);
        CancelBtn->show();
        break;
    case MB_YESNO: break;
    default:
        YesBtn->setText(QStringLiteral("OK"));
        NoBtn->SetCancel(false);
        NoBtn->hide();
        // With a single button, OK is the cancel button too.
        YesBtn->SetCancel(true);
        break;
    }
    // The same button serves as OK and as Yes, and both end with mrYes; ResultOf needs this flag
    // to tell them apart.
    m_okCaption = YesBtn->text() == QLatin1String("OK");
    YesBtn->setDefault(true);
    YesBtn->setFocus();

    ErrImage->setVisible(icon == MB_ICONSTOP);
    PromptImage->setVisible(icon == MB_ICONQUESTION);
    ExclamImage->setVisible(icon == MB_ICONEXCLAMATION);
    InfImage->setVisible(icon == MB_ICONINFORMATION);
}

// Must follow SetButtonsAndIcon, which makes the first button the default. A box with one button
// is left unchanged.
void TPromptFrm::SetSecondButtonDefault()
{
    TWZButton *second = !NoBtn->isHidden() ? NoBtn : !CancelBtn->isHidden() ? CancelBtn : nullptr;
    if (!second)
        return;
    YesBtn->setDefault(false);
    second->setDefault(true);
    second->setFocus();
}

// Asks isHidden, not isVisible, because the box is sized before it is shown and its children do
// not yet count as visible.
bool TPromptFrm::IconVisible() const
{
    return !ErrImage->isHidden() || !PromptImage->isHidden() || !ExclamImage->isHidden() || !InfImage->isHidden();
}

void TPromptFrm::AdjustAll(const QString &Title, const QString &Mes)
{
    setWindowTitle(Title);
    // Text that would run under the small buttons starts two lines lower.
    if (const int width = LayoutOnce(Mes, 0))
        LayoutOnce(QStringLiteral("\n\n") + Mes, width);
}

// Sizes and places everything for the text. Measuring uses the box's font while the label paints
// with its own, so the label has to keep the inherited font or its text will not fit.
int TPromptFrm::LayoutOnce(const QString &Mes, int fixedWidth)
{
    const QFontMetrics metrics(font());
    const int m = kMargin;
    const int w = NoBtn->width();
    const int h = metrics.height();
    const int labelLeft = IconVisible() ? 51 : m;

    const bool three = !YesBtn->isHidden() && !NoBtn->isHidden() && !CancelBtn->isHidden();
    // The narrowest client width: 4 * 92 = 368 with three buttons, otherwise 3 * 92 = 276.
    const int a = (three ? 4 : 3) * w;

    int labelWidth = 0;
    int labelHeight = 0;
    if (fixedWidth > 0) {
        // The second pass only moves the text down; it keeps the width.
        labelWidth = fixedWidth;
        labelHeight = measure(metrics, labelWidth, Mes).height();
    } else {
        // The label first takes the screen's width less its margins, then
        // the width of its text.
        const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
        const int maxWidth = std::max(screenWidth - 2 * labelLeft, 1);
        const QRect box = measure(metrics, maxWidth, Mes);
        labelWidth = std::min(box.width(), maxWidth);
        labelHeight = box.height();

        // Text wider than 496.8 pixels, or 662.4 with three buttons, is folded into a narrower
        // block.
        const double wide = 1.8 * a;
        if (labelWidth > wide) {
            if (labelHeight <= h) {
                labelWidth = int(std::lround(wide));
                const int wrapped = measure(metrics, labelWidth, Mes).height();
                // One long line gets spare height: with a line height of 13 and a wrapped height
                // of 26 it becomes int(13 + 46.8) = 59.
                labelHeight = int(h + 1.8 * wrapped);
            } else {
                const int blank = metrics.horizontalAdvance(u' ');
                double widths = 0;
                int rows = 0;
                // Several lines are narrowed to their average row width plus 10, but not below the
                // minimum. An empty line counts as one space. Lines of 600, 300 and 3 pixels in a
                // 600 label make 903 / 3 + 10 = 311, and the longest line then wraps, so the
                // height is measured again.
                for (const QString &line : Mes.split(u'\n')) {
                    const int lineWidth = std::max(metrics.horizontalAdvance(line), blank);
                    widths += lineWidth;
                    rows += lineWidth > labelWidth ? lineWidth / labelWidth + 1 : 1;
                }
                labelWidth = std::max(a, int(std::lround(widths / std::max(rows, 1))) + 10);
                labelHeight = measure(metrics, labelWidth, Mes).height();
            }
        }
    }

    const int clientWidth = std::max(a, labelLeft + labelWidth + m);
    int clientHeight = 143;
    int buttonTop = kButtonTop;
    // The box grows once the label is taller than 81. A height of 100 adds 19, giving a client
    // height of 162 and buttons at 124.
    if (3 * m + labelHeight > buttonTop) {
        const int grow = 3 * m + labelHeight - buttonTop;
        clientHeight += grow;
        buttonTop += grow;
    }

    const int centre = clientWidth / 2;
    const int gap = 3 * m;
    // Three buttons at the minimum width of 368 stand at 22, 138 and 254. Two buttons at 276 stand
    // at 22 and 162, leaving the middle free.
    if (three) {
        NoBtn->move(centre - w / 2, buttonTop);
        YesBtn->move(NoBtn->x() - gap - w, buttonTop);
        CancelBtn->move(NoBtn->x() + w + gap, buttonTop);
    } else if (!NoBtn->isHidden() || !CancelBtn->isHidden()) {
        YesBtn->move(centre - gap - w, buttonTop);
        TWZButton *other = NoBtn->isHidden() ? CancelBtn : NoBtn;
        other->move(centre + gap, buttonTop);
    } else {
        YesBtn->move(centre - w / 2, buttonTop);
    }

    // Centres the label in the space above the buttons. For a tall label this comes to about 12,
    // beside the small buttons, which reach down to 30.
    const int labelTop = buttonTop / 2 - labelHeight / 2;
    Label1->setText(Mes);
    Label1->setGeometry(labelLeft, labelTop, labelWidth, labelHeight);

    CopyBtn->move(clientWidth - m - CopyBtn->width(), m);
    HelpBtn->move(CopyBtn->x() - HelpBtn->width(), m);
    setFixedSize(clientWidth, clientHeight);

    const int smallLeft = HelpBtn->isHidden() ? CopyBtn->x() : HelpBtn->x();
    const int room = smallLeft - labelLeft;
    const QString firstLine = Mes.section(u'\n', 0, 0);
    // Asks for a second pass when the first line would run under the small buttons. A fixed width
    // rules this out, so there are never more than two passes.
    if (fixedWidth <= 0 && labelTop < CopyBtn->y() + CopyBtn->height() && metrics.horizontalAdvance(firstLine) > room)
        return labelWidth;

    // A short single line is centred across the whole box instead of starting at the text's left
    // edge.
    if (labelHeight <= h && labelWidth < room)
        Label1->move((clientWidth - labelWidth) / 2, labelTop);
    return 0;
}

// Closing the window rejects the dialog and so gives IDCANCEL, even for a box that shows no Cancel
// button. Any code other than a cancel or mrYes counts as No.
int TPromptFrm::ResultOf(int dialogResult) const
{
    if (dialogResult == mrCancel || dialogResult == QDialog::Rejected)
        return IDCANCEL;
    if (dialogResult != mrYes)
        return IDNO;
    return m_okCaption ? IDOK : IDYES;
}

void TPromptFrm::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        CopyText();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        ShowHelp();
        return;
    }
    // The dialog's own Escape would give an answer without a button; only a
    // cancel button answers Escape.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void TPromptFrm::CopyText()
{
    // Trimming also removes the two line breaks AdjustAll may have put before the message.
    setClipboardText(Label1->text().trimmed());
}

void TPromptFrm::ShowHelp()
{
    if (!HelpTopicID.isEmpty())
        ShowHelpCommand(HelpTopicID);
}

int TPromptFrm::Execute(const TPromptRequest &request)
{
    // The box can be destroyed while exec runs, for example with the active window that owns it.
    // The guarded pointer then becomes null, the answer is IDCANCEL and the delete below does
    // nothing.
    QPointer<TPromptFrm> box = new TPromptFrm(QApplication::activeWindow());
    g_current = box;
    int dialogResult = QDialog::Rejected;
    try {
        box->SetButtonsAndIcon(request.Buttons, request.Icon);
        if (request.DefaultButton == 2)
            box->SetSecondButtonDefault();
        box->HelpTopicID = request.HelpTopic.trimmed();
        // Has to come before AdjustAll, because a hidden help button leaves more room for the
        // first line.
        box->HelpBtn->setVisible(!box->HelpTopicID.isEmpty());
        box->AdjustAll(request.Caption, request.Message);
        box->raise();
        box->activateWindow();
        dialogResult = box->exec();
    } catch (...) {
        delete box.data();
        g_current = nullptr;
        throw;
    }
    const int result = box ? box->ResultOf(dialogResult) : IDCANCEL;
    delete box.data();
    g_current = nullptr;
    return result;
}

} // namespace tabulix
