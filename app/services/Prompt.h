#pragma once

// The program's message box: a small dialog sized to its text, with up to
// three answer buttons, an icon, a copy button and an optional help button.

#include "app/services/myutils.h"

#include <QDialog>

class QLabel;
class QToolButton;

namespace tabulix {

class TWZButton;

class TPromptFrm : public QDialog {
    Q_OBJECT
public:
    explicit TPromptFrm(QWidget *owner = nullptr);
    ~TPromptFrm() override;

    // Builds the box for the request, shows it modally and maps its answer.
    static int Execute(const TPromptRequest &request);
    // The box while one is open; null otherwise.
    static TPromptFrm *Current();

    // Sets up the buttons and the icon of a button set and an icon number.
    void SetButtonsAndIcon(int buttons, int icon);
    // Enter gives the second button (No, or Cancel beside OK).
    void SetSecondButtonDefault();
    // Sets the caption and the message and sizes the box to them.
    void AdjustAll(const QString &Title, const QString &Mes);
    // The dialog's answer turned into the message box's result.
    int ResultOf(int dialogResult) const;

    QString HelpTopicID;

    QLabel *Label1 = nullptr;
    QLabel *ErrImage = nullptr;
    QLabel *PromptImage = nullptr;
    QLabel *ExclamImage = nullptr;
    QLabel *InfImage = nullptr;
    QToolButton *CopyBtn = nullptr;
    QToolButton *HelpBtn = nullptr;
    TWZButton *YesBtn = nullptr;
    TWZButton *NoBtn = nullptr;
    TWZButton *CancelBtn = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void CopyText();
    void ShowHelp();
    bool IconVisible() const;
    // One sizing pass; returns the label's width when the text must start
    // lower, else 0. A fixed width keeps the width of the first pass.
    int LayoutOnce(const QString &Mes, int fixedWidth);

    bool m_okCaption = false;
};

} // namespace tabulix
