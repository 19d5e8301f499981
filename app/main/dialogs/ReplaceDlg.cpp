/*
 * Builds the modeless replace dialog and hands its button presses to two callbacks, OnFind and
 * OnReplace. The dialog does no searching itself: a handler reads FindText, ReplaceText and
 * Options back from it while it runs. Find and Replace therefore set m_replaceAll before they call
 * Run, which also turns an Exception into an error message.
 */
#include "app/main/dialogs/ReplaceDlg.h"

#include "app/main/myutils.h"
#include "app/main/preview/FindDialog.h"
#include "platform/rtl/Exceptions.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tabulix {

// ReplaceAll keeps its default of false, since the find dialog replaces nothing.
TFindOptions FindDialogOptions(const TFindDialog &dialog)
{
    TFindOptions options;
    options.Down = dialog.Down();
    options.MatchCase = dialog.MatchCase();
    options.WholeWord = dialog.WholeWord();
    return options;
}

TReplaceDialog::TReplaceDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ReplaceDlg"));
    setWindowTitle(GetLngText(519, QStringLiteral("Replace")));
    setModal(false);

    auto *findLabel = new QLabel(QStringLiteral("Fi&nd what:"), this);
    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    findLabel->setBuddy(FindEdit);
    auto *replaceLabel = new QLabel(QStringLiteral("Re&place with:"), this);
    ReplaceEdit = new QLineEdit(this);
    ReplaceEdit->setObjectName(QStringLiteral("ReplaceEdit"));
    replaceLabel->setBuddy(ReplaceEdit);
    MatchCaseBox = new QCheckBox(QStringLiteral("Match &case"), this);
    WholeWordBox = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    auto *direction = new QGroupBox(QStringLiteral("Direction"), this);
    // Both radio buttons have the group box as parent, which makes them exclusive, so Options
    // needs to read DownBtn alone.
    UpBtn = new QRadioButton(QStringLiteral("&Up"), direction);
    DownBtn = new QRadioButton(QStringLiteral("&Down"), direction);
    DownBtn->setChecked(true);
    auto *directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(UpBtn);
    directionLayout->addWidget(DownBtn);

    FindNextBtn = new QPushButton(QStringLiteral("&Find Next"), this);
    FindNextBtn->setDefault(true);
    ReplaceBtn = new QPushButton(QStringLiteral("&Replace"), this);
    ReplaceAllBtn = new QPushButton(QStringLiteral("Replace &All"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    // The find text starts empty and textChanged has not fired yet, so the starting state is set
    // here by hand.
    for (QPushButton *button : {FindNextBtn, ReplaceBtn, ReplaceAllBtn})
        button->setEnabled(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(FindEdit, 0, 1, 1, 2);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(ReplaceEdit, 1, 1, 1, 2);
    grid->addWidget(WholeWordBox, 2, 0, 1, 2);
    grid->addWidget(MatchCaseBox, 3, 0, 1, 2);
    grid->addWidget(direction, 2, 2, 2, 1);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {FindNextBtn, ReplaceBtn, ReplaceAllBtn, CancelBtn})
        buttons->addWidget(button);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 3, 5, 1);
    grid->setRowStretch(4, 1);

    // textChanged also fires for setText, so a text given through SetFindText enables the buttons
    // just as typing does.
    connect(FindEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        for (QPushButton *button : {FindNextBtn, ReplaceBtn, ReplaceAllBtn})
            button->setEnabled(!text.isEmpty());
    });
    connect(FindNextBtn, &QPushButton::clicked, this, &TReplaceDialog::Find);
    connect(ReplaceBtn, &QPushButton::clicked, this, [this] { Replace(false); });
    connect(ReplaceAllBtn, &QPushButton::clicked, this, [this] { Replace(true); });
    // Cancel hides the dialog without destroying it, so the texts and options are still there when
    // it is shown again.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::hide);
}

QString TReplaceDialog::FindText() const
{
    return FindEdit->text();
}

void TReplaceDialog::SetFindText(const QString &text)
{
    FindEdit->setText(text);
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
    TFindOptions options;
    options.Down = DownBtn->isChecked();
    options.MatchCase = MatchCaseBox->isChecked();
    options.WholeWord = WholeWordBox->isChecked();
    options.ReplaceAll = m_replaceAll;
    return options;
}

void TReplaceDialog::Find()
{
    // Find is public and can be called without its button, so the disabled state of the button is
    // not enough to keep an empty text out.
    if (FindText().isEmpty())
        return;
    m_replaceAll = false;
    Run(OnFind);
}

void TReplaceDialog::Replace(bool All)
{
    if (FindText().isEmpty())
        return;
    // Set before the handler runs, because the handler learns through Options whether to replace
    // one match or all. After a normal return it is cleared again, so Options reports ReplaceAll
    // as true only during a Replace All run.
    m_replaceAll = All;
    Run(OnReplace);
    m_replaceAll = false;
}

void TReplaceDialog::Run(const std::function<void()> &handler)
{
    // An unset std::function would throw when called, so a button without a handler does nothing.
    if (!handler)
        return;
    try {
        handler();
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
    }
}

} // namespace tabulix
