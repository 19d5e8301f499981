/*
 * Shows a modal message window with OK and a site button stacked at its right edge.
 * ShowUpdateDialog builds it, passes on caption, text and address, and turns the result into a yes
 * or no. SetInfo holds the sizing rule, so the constructor runs it once with empty strings and a
 * later call with real text lays the window out again.
 */
#include "app/dialogs/UpdateFrm.h"

#include "app/services/DialogKit.h"
#include "app/services/WebSite.h"
#include "app/services/myutils.h"
#include "platform/graphics/Colors.h"
#include "wzcommon/controls/wzButton.h"

#include <QLabel>
#include <QPointer>

#include <algorithm>

namespace tabulix {

namespace {

constexpr int kUpdateFrmWidth = 463;
constexpr int kUpdateFrmHeight = 223;
constexpr int kUpdateFrmMargin = 8;
constexpr int kUpdateFrmButtonWidth = 88;
constexpr int kUpdateFrmButtonHeight = 28;

} // namespace

TUpdateFrm::TUpdateFrm(QWidget *owner) : QDialog(VisibleOwner(owner), kDialogFlags)
{
    setObjectName(QStringLiteral("UpdateFrm"));
    setModal(true);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setAutoFillBackground(true);
    SetBackgroundColor(this, clBtnHighlight);
    setWindowTitle(GetLngText(2601, QStringLiteral("Software Update")));
    setFixedSize(kUpdateFrmWidth, kUpdateFrmHeight);

    Label1 = MakeMessageLabel(this, QStringLiteral("Label1"));
    Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label1->move(kUpdateFrmMargin, kUpdateFrmMargin);

    const int buttonLeft = kUpdateFrmWidth - kUpdateFrmMargin - kUpdateFrmButtonWidth;
    BtnOk = MakeDialogButton(this, QStringLiteral("OK"), mrOk, buttonLeft, kUpdateFrmMargin);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnOk->SetCancel(true);
    BtnSite = MakeDialogButton(this, GetLngText(545, QStringLiteral("Visit Site")), mrNone, buttonLeft,
                               2 * kUpdateFrmMargin + kUpdateFrmButtonHeight);
    BtnSite->setObjectName(QStringLiteral("BtnSite"));
    connect(BtnSite, &QPushButton::clicked, this, [this] {
        if (!m_url.isEmpty())
            URLGo(m_url);
    });
    setTabOrder(BtnOk, BtnSite);
    ApplyFormStyle(this);
    SetInfo(QString(), QString());
}

void TUpdateFrm::SetInfo(const QString &Text, const QString &Url)
{
    m_url = Url;
    Label1->setText(Text);
    // The five margins leave a gap before the buttons: 463 - 88 - 40 = 335, so the label ends at
    // 343 while the buttons start at 367.
    const int labelWidth = kUpdateFrmWidth - kUpdateFrmButtonWidth - 5 * kUpdateFrmMargin;
    const int labelHeight = std::max(Label1->heightForWidth(labelWidth), Label1->fontMetrics().height());
    Label1->resize(labelWidth, labelHeight);
    // 223 is the least height: a label 300 high gives 300 + 16 = 316, a one-line label leaves 223.
    // A shorter text set later shrinks the window again.
    setFixedSize(kUpdateFrmWidth, std::max(kUpdateFrmHeight, labelHeight + 2 * kUpdateFrmMargin));
}

void TUpdateFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
    // The news comes from the background: the window comes to the front.
    raise();
    activateWindow();
}

bool ShowUpdateDialog(QWidget *Owner, const QString &Caption, const QString &Text, const QString &Url)
{
    const int answer = ExecuteDialog(
        QStringLiteral("SoftwareUpdate"),
        [&] {
            // exec runs its own event loop, in which the owner may go and take the dialog with it.
            // The QPointer then turns null, and the answer is IDCANCEL whatever exec returned.
            QPointer<TUpdateFrm> dialog = new TUpdateFrm(Owner);
            TDialogDeleter guard(dialog);
            if (!Caption.isEmpty())
                dialog->setWindowTitle(Caption);
            dialog->SetInfo(Text, Url);
            const int result = dialog->exec();
            return dialog && result == mrOk ? int(IDOK) : int(IDCANCEL);
        },
        Text);
    return answer == IDOK;
}

} // namespace tabulix
