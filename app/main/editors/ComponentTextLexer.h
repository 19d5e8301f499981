#pragma once

// The highlighter of the template editor: component text, the lines
// "object Name: TClass" and "end", "Name = value" properties, strings,
// numbers and comments.

#include "wzcommon/controls/wzSynEdit.h"

// QScintilla's header uses the bare keyword the project switches off.
#define slots Q_SLOTS
#include <Qsci/qscilexercustom.h>
#undef slots

namespace tabulix {

class TComponentTextLexer : public QsciLexerCustom {
    Q_OBJECT
public:
    enum Style { Default = 0, Keyword = 1, PropertyName = 2, String = 3, Number = 4, Comment = 5, Symbol = 6 };

    explicit TComponentTextLexer(QObject *parent = nullptr);

    const char *language() const override { return "ComponentText"; }
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QFont defaultFont(int style) const override;
    void styleText(int start, int end) override;

    // The style of each character of one line, as styleText gives it.
    static QList<int> LineStyles(const QString &Line);
};

} // namespace tabulix
