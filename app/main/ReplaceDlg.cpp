/*
 * Builds the replace dialog by rearranging the grid of the find dialog it derives from and adding
 * a replacement row and two buttons. Both buttons go through Replace, which notes which one was
 * pressed and calls OnReplace. The handler reads the dialog back through FindText, ReplaceText and
 * Options, so Options tells of Replace All only during that call.
 */
#include "app/main/ReplaceDlg.h"

#include "app/services/myutils.h"
#include "platform/rtl/Exceptions.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tabulix {

TFindOptions FindDialogOptions(const TFindDialog &dialog)
{
    TFindOptions options;
    options.Down = dialog.Down();
    options.MatchCase = dialog.MatchCase();
    options.WholeWord = dialog.WholeWord();
    return options;
}

TReplaceDialog::TReplaceDialog(QWidget *parent) : TFindDialog(parent)
{
    setObjectName(QStringLiteral("ReplaceDlg"));
    setWindowTitle(GetLngText(519, QStringLiteral("Replace")));
    // Its Find Next searches what the main window gives it, never a preview.
    OnFind = {};

    auto *replaceLabel = new QLabel(QStringLiteral("Re&place with:"), this);
    ReplaceEdit = new QLineEdit(this);
    ReplaceEdit->setObjectName(QStringLiteral("ReplaceEdit"));
    replaceLabel->setBuddy(ReplaceEdit);
    ReplaceBtn = new QPushButton(QStringLiteral("&Replace"), this);
    ReplaceAllBtn = new QPushButton(QStringLiteral("Replace &All"), this);
    // The searched text starts empty, and the handler below runs only when it changes.
    for (QPushButton *button : {ReplaceBtn, ReplaceAllBtn})
        button->setEnabled(false);

    // The find dialog's rows move down one for the replacement, and its
    // buttons go into one column with the two of this dialog.
    auto *grid = static_cast<QGridLayout *>(layout());
    // The direction buttons move together, as the widget that holds them. This relies on the find
    // dialog's layout being a grid.
    QWidget *direction = UpBtn->parentWidget();
    for (QWidget *widget : {static_cast<QWidget *>(FindNextBtn), static_cast<QWidget *>(CancelBtn),
                            static_cast<QWidget *>(WholeWordBox), static_cast<QWidget *>(MatchCaseBox), direction})
        grid->removeWidget(widget);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(ReplaceEdit, 1, 1, 1, 2);
    grid->addWidget(WholeWordBox, 2, 0, 1, 2);
    grid->addWidget(MatchCaseBox, 3, 0, 1, 2);
    grid->addWidget(direction, 2, 2, 2, 1);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {FindNextBtn, ReplaceBtn, ReplaceAllBtn, CancelBtn})
        buttons->addWidget(button);
    buttons->addStretch();
    // The button column spans rows 0 to 4; the empty row 4 takes the spare height, so the fields
    // stay together at the top.
    grid->addLayout(buttons, 0, 3, 5, 1);
    grid->setRowStretch(4, 1);

    connect(FindEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        for (QPushButton *button : {ReplaceBtn, ReplaceAllBtn})
            button->setEnabled(!text.isEmpty());
    });
    connect(ReplaceBtn, &QPushButton::clicked, this, [this] { Replace(false); });
    connect(ReplaceAllBtn, &QPushButton::clicked, this, [this] { Replace(true); });
}

QString TReplaceDialog::ReplaceText() const
{
    return ReplaceEdit->text();
}

void TReplaceDialog::SetReplaceText(const QString &text)
{
    ReplaceEdit->setText(text);
}

TFindOptions TReplaceDialog::Options() const
{
    TFindOptions options = FindDialogOptions(*this);
    options.ReplaceAll = m_replaceAll;
    return options;
}

void TReplaceDialog::Replace(bool All)
{
    // Replace can also be called without the buttons, so the empty text is checked here too.
    if (FindText().isEmpty() || !OnReplace)
        return;
    m_replaceAll = All;
    try {
        OnReplace();
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
    }
    // Also reached after an Exception was shown, so the next Options no longer reports Replace
    // All.
    m_replaceAll = false;
}

} // namespace tabulix
