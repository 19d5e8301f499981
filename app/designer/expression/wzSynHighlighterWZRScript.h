#pragma once

// The highlighter of the report expression language and of print scripts:
// identifiers (letters, digits and "_"), numbers, strings between single
// quotes, comments in braces and from "//" to the end of the line, blanks
// and symbols. An identifier found in the keyword list takes the keyword
// style; the list's symbol entries ("^", "<>", ...) never reach that test,
// since symbols are not identifiers.

#define signals Q_SIGNALS
#define slots Q_SLOTS
#include <Qsci/qscilexercustom.h>
#undef signals
#undef slots

#include <QSet>
#include <QString>

namespace tabulix {

class TSynWZRScriptSyn : public QsciLexerCustom {
    Q_OBJECT
public:
    // The token kinds, which are the editor's style numbers.
    enum TTokenKind { tkDefault, tkComment, tkIdentifier, tkKey, tkNumber, tkSpace, tkString, tkSymbol };

    // The keyword list of the language as the application starts it: its
    // operators, built-in functions and print-script targets.
    static const QString &DefaultKeyWords();

    explicit TSynWZRScriptSyn(QObject *parent = nullptr);

    // Keywords as one comma text; an empty entry (a trailing comma) is kept
    // but matches nothing.
    QString KeyWords() const { return m_keyWordsText; }
    void SetKeyWords(const QString &commaText);
    bool CaseSensitive() const { return m_caseSensitive; }
    void SetCaseSensitive(bool on);
    bool IsKeyword(const QString &word) const;

    // Styles the whole text again, after the keywords changed.
    void Restyle();

    const char *language() const override;
    QString description(int style) const override;
    int braceStyle() const override { return tkSymbol; }
    const char *wordCharacters() const override;
    void styleText(int start, int end) override;

    QFont defaultFont(int style) const override;

private:
    // Styles one line; `inComment` says whether a brace comment is open at
    // its start and comes back true when one is open at its end.
    void styleLine(const QString &line, bool &inComment);
    void rebuildKeywordSet();

    QString m_keyWordsText;
    QSet<QString> m_keyWords;
    bool m_caseSensitive = false;
};

} // namespace tabulix
