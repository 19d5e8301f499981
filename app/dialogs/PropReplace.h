#pragma once

// The obsolete-functions dialog: before an old template is loaded, every
// property whose expression uses obsolete functions shows its current text
// and an editable proposal; Apply takes the proposals, Ignore keeps the
// texts, Cancel loads nothing.

#include "wzreport/engine/wzReport.h"

#include <QDialog>
#include <QList>

#include <functional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QWidget;

namespace tabulix {

class TWZButton;

// Opens the expression editor on a text over Owner; true when it returned
// OK with the new text in Text. Read-only editors only show it.
using TExpressionEditor = std::function<bool(QWidget *Owner, TWZReport *Report, QString &Text, bool ReadOnly)>;

class TPropReplaceFrm : public QDialog {
    Q_OBJECT
public:
    explicit TPropReplaceFrm(QWidget *owner = nullptr);

    // The bold label of a property: the owner, "." and the property's text.
    static QString PropertyCaption(const TWZReport *Report, const TPropertyChangeParam &Change);

    // One block per entry, the current text read-only and the proposal
    // editable; without an editor there are no ellipsis buttons.
    void Setup(TWZReport *Report, const TPropertyChangeParams &Changes, TExpressionEditor Editor);
    // The proposals as edited, in the order of the entries.
    QStringList Proposals() const;

    struct TBlock {
        QLabel *Caption = nullptr;
        QLineEdit *Current = nullptr;
        TWZButton *CurrentBtn = nullptr;
        QLineEdit *Proposed = nullptr;
        TWZButton *ProposedBtn = nullptr;
        QWidget *Line = nullptr;
    };
    QList<TBlock> Blocks;

    TWZReport *Report = nullptr;
    QWidget *PnlTop = nullptr;
    QLabel *Label1 = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    QWidget *PnlBottom = nullptr;
    TWZButton *OKBtn = nullptr;
    TWZButton *CancelBtn = nullptr;
    TWZButton *IgnoreBtn = nullptr;
    TWZButton *HelpBtn = nullptr;

    // The bottom-right corner where the size grip is drawn.
    QRect SizeGripRect() const;
    // The margin of the blocks and buttons: the top of Apply in its panel.
    int Margin() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void EditExpression(QLineEdit *Edit, bool ReadOnly);
    // Places the buttons and widens the edits to the window; the edits end
    // RightMargins margins before the scroll box's right edge.
    void ArrangeControls(int RightMargins);

    TExpressionEditor m_editor;
    bool m_resized = false;
};

// Shows the proposals over Owner. True when applied (the proposed texts
// then as edited) or ignored (Ignore set); false on Cancel. The prompt seam
// answers as "ObsoleteFunctions": IDOK applies the proposals unchanged,
// IDIGNORE ignores them, anything else cancels.
bool ShowObsoleteFunctionsDialog(TWZReport *Report, TPropertyChangeParams &PropertyChangeParams, bool &Ignore,
                                 QWidget *Owner, TExpressionEditor Editor = {});

} // namespace tabulix
