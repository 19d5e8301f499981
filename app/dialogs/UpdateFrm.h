#pragma once

// The Software Update window: what a newer version brings, with a button
// that opens its page on the web site.

#include <QDialog>
#include <QString>

class QLabel;

namespace tabulix {

class TWZButton;

class TUpdateFrm : public QDialog {
    Q_OBJECT
public:
    explicit TUpdateFrm(QWidget *owner = nullptr);

    // The text (always plain: nothing of a downloaded page is interpreted)
    // and the page Visit Site opens. The label takes the width left beside
    // the buttons, and the window grows when the text needs more height.
    void SetInfo(const QString &Text, const QString &Url);
    QString Url() const { return m_url; }

    QLabel *Label1 = nullptr;
    TWZButton *BtnOk = nullptr;
    TWZButton *BtnSite = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_url;
};

// Shows the window modally with the text, the caption when one is given and
// the page of Visit Site; true when it was closed with OK.
bool ShowUpdateDialog(QWidget *Owner, const QString &Caption, const QString &Text, const QString &Url);

} // namespace tabulix
