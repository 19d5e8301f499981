/*
 * Builds and shows the modal about box. ShowAboutBox creates a TAboutFrm, whose constructor lays
 * out a fixed-size window, adds three empty tab sheets and then calls one Build method for each
 * sheet. Addresses appear as TwzLinkLabel widgets that hold only their visible text; on a click
 * LinkLabelAddress turns that text, with the current language index, into the address to open. The
 * system information is gathered once while the dialog is built and kept in m_systemInfo, which
 * feeds both the label and the Copy button.
 */
#include "app/dialogs/About.h"

#include "app/services/AppStartup.h"
#include "app/services/DialogKit.h"
#include "app/services/WebSite.h"
#include "app/services/myutils.h"
#include "platform/os/Clipboard.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/dataaccess/wzADOUtils.h"
#include "wzcommon/dataaccess/wzBDEUtils.h"
#include "wzcommon/dataaccess/wzODBC.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzFileUtils.h"
#include "wzreport/engine/wzEngineUtils.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPointer>
#include <QTabWidget>
#include <QUrl>

namespace tabulix {

namespace {

constexpr int kAboutWidth = 399;
constexpr int kAboutHeight = 371;
constexpr int kAboutMargin = 8;

const QString kAboutMaker = QStringLiteral("Korvane");

// The site as a link label shows it: without "https://" when a "www" name
// follows, so that the label opens it as the https address it came from.
QString siteLinkText()
{
    const QString site = WebSiteAddress();
    const QUrl url(site);
    if (url.scheme() == QLatin1String("https") && url.host().startsWith(QLatin1String("www.")))
        return site.mid(QStringLiteral("https://").size());
    return site;
}

QString siteHost()
{
    QString host = QUrl(WebSiteAddress()).host();
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    return host;
}

// A link to one of the project's own sites names the product, the maker or
// the site's host.
bool isOwnSite(const QString &text)
{
    // Both sides are lowered, so case does not matter. The empty host is ruled out because every
    // string contains the empty string, which would make each link count as an own one.
    const QString lower = text.toLower();
    const QString host = siteHost().toLower();
    return lower.contains(ProductName().toLower()) || lower.contains(kAboutMaker.toLower())
           || (!host.isEmpty() && lower.contains(host));
}

// Word wrap has to be on before heightForWidth is asked, so that the label gets the height of its
// wrapped text. BuildAuthorPage relies on that height to place the rows below the notice.
QLabel *aboutText(QWidget *parent, const QString &text, int left, int top, int width)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(left, top, width, label->heightForWidth(width));
    return label;
}

// Shrinks the label to its text, so that the blank space to its right is not clickable. The parent
// widget owns the label.
TwzLinkLabel *aboutLink(QWidget *parent, const QString &name, const QString &text, int left, int top)
{
    auto *link = new TwzLinkLabel(text, parent);
    link->setObjectName(name);
    link->move(left, top);
    link->adjustSize();
    return link;
}

} // namespace

// Plain text format keeps Qt from reading the address as markup. The blue is set in this label's
// own copy of the palette.
TwzLinkLabel::TwzLinkLabel(const QString &Text, QWidget *parent) : QLabel(Text, parent)
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(palette);
}

// Opens the link on release rather than press, so dragging off the label before letting go cancels
// the click. Text and language are read at that moment, not when the label was made.
void TwzLinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OpenWebAddress(LinkLabelAddress(text(), AppEnvironment().LanguageIndex));
}

// The order of the tests matters: the e-mail test comes first because a support address also
// contains the site's host and would otherwise get the language suffix.
QString LinkLabelAddress(const QString &Text, int LanguageIndex)
{
    const QString text = Text.trimmed();
    if (text.contains(u'@'))
        return QStringLiteral("mailto:") + text;
    QString address = text;
    if (LanguageIndex != 0 && isOwnSite(text)) {
        if (!address.endsWith(u'/'))
            address += u'/';
        if (LanguageIndex == 1)
            address += QStringLiteral("ua");
    }
    // Runs after the suffix step and leaves a text that already starts with a scheme as it is.
    if (address.startsWith(QLatin1String("www"), Qt::CaseInsensitive))
        address.prepend(QStringLiteral("https://"));
    return address;
}

// The BDE line keeps its "?" both when no DLL path is found and when the path names a file that
// does not exist.
QString SystemInfoText()
{
    QString bde = QStringLiteral("?");
    if (const QString dll = GetBdeDllPath(); !dll.isEmpty() && QFileInfo::exists(dll))
        bde = GetFileVersionString(dll);
    return QStringLiteral("ADO:  ") + FormatVersionNumber(GetMdacVersionNumber()) + QStringLiteral("\r\nBDE:  ") + bde
           + QStringLiteral("\r\nODBC: ") + ODBCDriverManagerVersion();
}

// The order of construction counts: the tab control gets its geometry and sheets before the Build
// methods run, because they read its width and put their labels on the sheets.
TAboutFrm::TAboutFrm(QWidget *owner) : QDialog(VisibleOwner(owner), kDialogFlags)
{
    setObjectName(QStringLiteral("AboutFrm"));
    setModal(true);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(kAboutWidth, kAboutHeight);
    setWindowTitle(StripAccelerator(GetLngText(319, QStringLiteral("About..."))));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(kAboutMargin + 4, kAboutMargin + 4, 32, 32);
    // Without the picture the place stays empty; nothing is reported.
    if (const QImage icon = LoadResourceBitmap(QStringLiteral("MAINICON")); !icon.isNull())
        Image1->setPixmap(QPixmap::fromImage(icon));

    QFont titleFont(QStringLiteral("Tahoma"));
    titleFont.setPixelSize(19);
    titleFont.setBold(true);
    TitleLabel = new QLabel(this);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    TitleLabel->setTextFormat(Qt::PlainText);
    TitleLabel->setFont(titleFont);
    // The bitness is that of the running program, not of the system: a pointer size of 8 bytes
    // gives "64-bit", 4 bytes gives "32-bit".
    TitleLabel->setText(ProductName() + u' ' + ProgramFileVersion() + u' ' + QString::number(QT_POINTER_SIZE * 8)
                        + QStringLiteral("-bit"));
    TitleLabel->setGeometry(56, kAboutMargin + 2, kAboutWidth - 56 - kAboutMargin, 24);

    EngineLabel = new QLabel(this);
    EngineLabel->setObjectName(QStringLiteral("EngineLabel"));
    EngineLabel->setTextFormat(Qt::PlainText);
    EngineLabel->setText(GetLngText(40018, QStringLiteral("Report engine version")) + QStringLiteral(": ")
                         + CurrentEngineVersion);
    EngineLabel->setGeometry(56, 36, kAboutWidth - 56 - kAboutMargin, 16);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(kAboutMargin, 62, kAboutWidth - 2 * kAboutMargin, 259);
    // The sheets start without a parent; addTab hands them to the tab control, which then owns
    // them.
    AuthorSheet = new QWidget;
    AuthorSheet->setObjectName(QStringLiteral("AuthorSheet"));
    ThanksSheet = new QWidget;
    ThanksSheet->setObjectName(QStringLiteral("ThanksSheet"));
    SysInfoSheet = new QWidget;
    SysInfoSheet->setObjectName(QStringLiteral("SysInfoSheet"));
    PageControl1->addTab(AuthorSheet, QStringLiteral("Author"));
    PageControl1->addTab(ThanksSheet, QStringLiteral("Special thanks to"));
    PageControl1->addTab(SysInfoSheet, QStringLiteral("System info"));
    BuildAuthorPage();
    BuildThanksPage();
    BuildSysInfoPage();

    // Works out to left 399 - 88 - 8 = 303 and top 371 - 28 - 8 - 4 = 331, ten pixels below the
    // tab control, which ends at 62 + 259 = 321.
    OKBtn = MakeDialogButton(this, QStringLiteral("OK"), mrOk, kAboutWidth - 88 - kAboutMargin,
                             kAboutHeight - 28 - kAboutMargin - 4);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->SetCancel(true);
    ApplyFormStyle(this);
}

// Stacks the rows with a running top, since the height of the wrapped notice depends on the
// product name and the font. The usable width is 383 - 24 = 359.
void TAboutFrm::BuildAuthorPage()
{
    const int width = PageControl1->width() - 2 * 12;
    QLabel *notice = aboutText(
        AuthorSheet,
        ProductName() + QStringLiteral(" is free software by ") + kAboutMaker
            + QStringLiteral(", 2025-2026. You may share and change it under the GNU General Public License, version 3 "
                             "or later. It comes without any warranty."),
        12, 12, width);
    notice->setObjectName(QStringLiteral("NoticeLabel"));
    int top = notice->geometry().bottom() + 14;
    QLabel *mail = aboutText(AuthorSheet, QStringLiteral("Email:"), 12, top, 60);
    mail->setObjectName(QStringLiteral("EmailLabel"));
    // The "@" in the text is what makes a click open it as a mailto address.
    aboutLink(AuthorSheet, QStringLiteral("EmailLink"), QStringLiteral("support@") + siteHost(), 76, top);
    top += 20;
    QLabel *web = aboutText(AuthorSheet, QStringLiteral("Web:"), 12, top, 60);
    web->setObjectName(QStringLiteral("WebLabel"));
    aboutLink(AuthorSheet, QStringLiteral("WebLink"), siteLinkText(), 76, top);
    top += 34;
    aboutText(AuthorSheet, QStringLiteral("Licence:"), 12, top, width);
    aboutLink(AuthorSheet, QStringLiteral("LicenceLink"), QStringLiteral("www.gnu.org/licenses/gpl-3.0.html"), 12,
              top + 16);
    top += 42;
    aboutText(AuthorSheet, QStringLiteral("Documentation:"), 12, top, width);
    // Built from the same link text as the Web row, so it counts as an own site whenever the host
    // is known and follows the interface language.
    aboutLink(AuthorSheet, QStringLiteral("DocumentationLink"),
              siteLinkText() + QStringLiteral("/documentation/tabulix"), 12, top + 16);
}

// Uses fixed positions, each link 18 pixels below its caption, so a caption has to fit on one
// line.
void TAboutFrm::BuildThanksPage()
{
    const int width = PageControl1->width() - 2 * 12;
    aboutText(ThanksSheet, QStringLiteral("The Qt developers, for the framework the program is built on:"), 12, 12,
              width);
    aboutLink(ThanksSheet, QStringLiteral("QtLink"), QStringLiteral("www.qt.io"), 12, 30);
    aboutText(ThanksSheet, QStringLiteral("The QScintilla developers, for the code editors:"), 12, 62, width);
    aboutLink(ThanksSheet, QStringLiteral("QScintillaLink"),
              QStringLiteral("www.riverbankcomputing.com/software/qscintilla/"), 12, 80);
}

// Takes the versions once, so the label and the clipboard agree for as long as the dialog lives.
void TAboutFrm::BuildSysInfoPage()
{
    m_systemInfo = SystemInfoText();
    SysInfoLabel = new QLabel(SysInfoSheet);
    SysInfoLabel->setObjectName(QStringLiteral("SysInfoLabel"));
    SysInfoLabel->setTextFormat(Qt::PlainText);
    SysInfoLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setPixelSize(11);
    SysInfoLabel->setFont(fixed);
    // The label shows the lines; Copy hands on their CR LF form.
    SysInfoLabel->setText(QString(m_systemInfo).remove(u'\r'));
    SysInfoLabel->setGeometry(12, 12, PageControl1->width() - 24, 60);
    SysInfoLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Carries mrNone because copying is no answer to the dialog; the work is done by the clicked
    // connection below.
    CopyBtn = MakeDialogButton(SysInfoSheet, GetLngText(514, QStringLiteral("Copy")), mrNone, 12, 84);
    CopyBtn->setObjectName(QStringLiteral("CopyBtn"));
    connect(CopyBtn, &QPushButton::clicked, this, [this] { CopyBtnClick(); });
}

void TAboutFrm::CopyBtnClick()
{
    setClipboardText(m_systemInfo);
}

// Centring happens here, so ShowAboutBox has no positioning step of its own.
void TAboutFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}

// The result of exec is ignored, as closing the box either way means the same. The QPointer turns
// null if the dialog is destroyed by its parent while exec is still running.
void ShowAboutBox(QWidget *Owner)
{
    ExecuteDialog(QStringLiteral("About"), [&] {
        QPointer<TAboutFrm> dialog = new TAboutFrm(Owner);
        TDialogDeleter guard(dialog);
        dialog->exec();
        return int(IDOK);
    });
}

} // namespace tabulix
