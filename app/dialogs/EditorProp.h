#pragma once

// The code editors' options: their font and background colour, the colours
// and text attributes of the SQL syntax elements and of the error line, and
// the switches of SQL completion. The dialog works on copies of the settings,
// shows every change at once in a read-only sample and writes the copies
// back on OK.

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QList>

#include <functional>

class QCheckBox;
class QGroupBox;
class QListWidget;
class QTabWidget;
class QsciLexerSQL;

namespace tabulix {

class TWZButton;
class TWZColorCombo;
class TwzSQLLexer;
class TwzSynEdit;

// One of the sixteen colour panels: its colour and a caption ("FG", "BG" or
// none); a mouse press hands its button on.
class TEditorColorPanel : public QWidget {
    Q_OBJECT
public:
    TEditorColorPanel(QWidget *parent, int colorIndex);
    int ColorIndex() const { return m_colorIndex; }
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    std::function<void(Qt::MouseButton)> OnPress;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_colorIndex;
    QString m_caption;
};

class TEditorPropFrm : public QDialog {
    Q_OBJECT
public:
    // The sample starts with the font and background of the SQL editor; the
    // dialog's highlighter with the properties of the SQL editor's one.
    TEditorPropFrm(QWidget *owner, const TwzSynEdit *sqlEditor, const QsciLexerSQL *sqlLexer);

    // Palette indexes (-1: the editor's own colour) and style codes.
    int aCodeEditDefaultFGColor = -1;
    int aCodeEditDefaultBGColor = -1;
    int aCodeEditErrLineFGColor = -1;
    int aCodeEditErrLineBGColor = -1;
    int aCodeEditStrFGColor = -1;
    int aCodeEditStrBGColor = -1;
    int aCodeEditStrStyle = 0;
    int aCodeEditCommentFGColor = -1;
    int aCodeEditCommentBGColor = -1;
    int aCodeEditCommentStyle = 0;
    int aCodeEditNumFGColor = -1;
    int aCodeEditNumBGColor = -1;
    int aCodeEditNumStyle = 0;
    int aCodeEditIdentFGColor = -1;
    int aCodeEditIdentBGColor = -1;
    int aCodeEditIdentStyle = 0;
    int aCodeEditKeyFGColor = -1;
    int aCodeEditKeyBGColor = -1;
    int aCodeEditKeyStyle = 0;
    int aCodeEditTblFGColor = -1;
    int aCodeEditTblBGColor = -1;
    int aCodeEditTblStyle = 0;

    QTabWidget *PageControl = nullptr;
    TWZColorCombo *ColorCombo = nullptr;
    TWZButton *FontBtn = nullptr;
    QListWidget *AttrList = nullptr;
    QList<TEditorColorPanel *> ColorPanels;
    QGroupBox *AttrGroup = nullptr;
    QCheckBox *BoldCheck = nullptr;
    QCheckBox *ItalicCheck = nullptr;
    QCheckBox *UnderlineCheck = nullptr;
    QCheckBox *DefFGCheck = nullptr;
    QCheckBox *DefBGCheck = nullptr;
    TwzSynEdit *Sample = nullptr;
    TwzSQLLexer *SynSQL = nullptr;
    QCheckBox *SQLCompletionCheck = nullptr;
    QCheckBox *TableNamesCheck = nullptr;
    QCheckBox *FieldNamesCheck = nullptr;
    TWZButton *OKBtn = nullptr;
    TWZButton *CancelBtn = nullptr;
    TWZButton *HelpBtn = nullptr;

    QFont SampleFont() const { return m_sampleFont; }
    QColor SampleBackground() const { return m_samplePaper; }
    // The sample's font colour: the editors' text colour.
    QColor SampleTextColor() const;

    // Entry n of the colour list: the window colour (0) or palette colour n - 1.
    void ChooseBackground(int entry);
    void ChooseFont();
    void PanelPressed(int colorIndex, Qt::MouseButton button);
    void RefreshMarks();
    void Recolor();
    void OKClick();

private:
    // The chosen attribute's fields; style is null for the error line.
    struct Attribute {
        int *fg;
        int *bg;
        int *style;
        int defaultFG;
    };
    Attribute Current();
    bool ErrorLineChosen() const;
    void StyleChanged();
    void DefaultFGChanged();
    void DefaultBGChanged();
    void CompletionChanged();
    void BuildFontPage(QWidget *page);
    void BuildCodePage(QWidget *page);

    QFont m_sampleFont;
    QColor m_samplePaper;
    QColor m_windowColor;
};

// Shows the dialog modally over the SQL editor's settings; on OK the
// settings take the dialog's values and `apply` runs with the dialog before
// it goes. True when OK was chosen.
bool ShowEditorOptionsDialog(QWidget *Owner, const TwzSynEdit *SqlEditor, const QsciLexerSQL *SqlLexer,
                             const std::function<void(TEditorPropFrm &)> &apply);

} // namespace tabulix
