#pragma once

// The about box: the program's name, version and bitness, the report
// engine's version, the project's notice and addresses, the credits, and the
// versions of the data-access layers for support requests.

#include <QDialog>
#include <QLabel>
#include <QString>

class QTabWidget;

namespace tabulix {

class TWZButton;

// A label showing an address in blue with the hand cursor; a click opens it
// (LinkLabelAddress).
class TwzLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit TwzLinkLabel(const QString &Text, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// What a link label's text opens under an interface language: "mailto:" in
// front of an e-mail address, "https://" in front of a text beginning with
// "www"; a link to the project's own site gets a "/" and, for Ukrainian (1),
// "ua" after it in any language but English (0).
QString LinkLabelAddress(const QString &Text, int LanguageIndex);

// Three lines, separated by CR LF: "ADO:  ", "BDE:  " and "ODBC: ", each
// followed by the version found ("?" for none; nothing after "ODBC: " while
// the driver manager is not loaded).
QString SystemInfoText();

class TAboutFrm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutFrm(QWidget *owner = nullptr);

    // Puts the system information on the clipboard.
    void CopyBtnClick();
    // The text Copy puts on the clipboard.
    QString SystemInfo() const { return m_systemInfo; }

    QLabel *Image1 = nullptr;
    QLabel *TitleLabel = nullptr;
    QLabel *EngineLabel = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *AuthorSheet = nullptr;
    QWidget *ThanksSheet = nullptr;
    QWidget *SysInfoSheet = nullptr;
    QLabel *SysInfoLabel = nullptr;
    TWZButton *CopyBtn = nullptr;
    TWZButton *OKBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildAuthorPage();
    void BuildThanksPage();
    void BuildSysInfoPage();

    QString m_systemInfo;
};

// Shows the about box modally over the owner.
void ShowAboutBox(QWidget *Owner);

} // namespace tabulix
