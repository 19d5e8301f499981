/*
 * Puts up the start-up window and carries the text of the current step to it. SetSplashStatus
 * looks up the registered window and hands it the text; SetStatus then fills the label, tells the
 * observer and paints, in that order. With no window registered the text is dropped and the
 * observer hears nothing. The registered pointer does not own the window, so it has to be set back
 * to null before the window is destroyed.
 */
#include "app/main/Splash.h"

#include "platform/graphics/Colors.h"
#include "wzcommon/controls/wzControlKit.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include <utility>

namespace tabulix {

namespace {

TSplashFrm *g_splash = nullptr;

TSplashStatusObserver &statusObserver()
{
    // Constructed on first use, so an observer can be set whatever the order of static
    // initialisation.
    static TSplashStatusObserver observer;
    return observer;
}

// The product logo: the name over a band of table rows.
QPixmap productLogo()
{
    QPixmap logo(201, 49);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor navy(0, 0, 128);
    // The bands start at y 6, 16, 26 and 36 and are 8 high, which leaves gaps of two pixels.
    for (int row = 0; row < 4; ++row) {
        painter.fillRect(QRect(2, 6 + row * 10, 40, 8), row % 2 ? QColor(0x87, 0xCE, 0xEB) : navy);
    }
    QFont font(QStringLiteral("DejaVu Sans"), 22, QFont::Bold);
    painter.setFont(font);
    painter.setPen(navy);
    painter.drawText(QRect(50, 0, 151, 49), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Tabulix"));
    return logo;
}

} // namespace

TSplashFrm::TSplashFrm(const QString &versionText, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(344, 238);
    setAutoFillBackground(true);
    SetBackgroundColor(this, clBtnFace);

    Image1 = new QLabel(this);
    Image1->setGeometry(71, 8, 201, 49);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(productLogo());

    Label6 = new QLabel(versionText, this);
    Label6->setFont(QFont(QStringLiteral("Impact"), 18, QFont::Bold));
    Label6->move(182, 50);
    Label6->adjustSize();
    // A long version text still fits inside the frame.
    if (Label6->geometry().right() > width() - 8)
        Label6->move(width() - 8 - Label6->width(), 50);

    LblStatus = new QLabel(this);
    LblStatus->setGeometry(8, 138, width() - 16, QFontMetrics(font()).height() + 2);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    raise();
}

void TSplashFrm::SetStatus(const QString &status)
{
    LblStatus->setText(status);
    if (const TSplashStatusObserver &observer = statusObserver())
        observer(status);
    // A queued update would wait for the event loop, which start-up does not reach between its
    // steps.
    if (isVisible())
        repaint();
}

QString TSplashFrm::Status() const
{
    return LblStatus->text();
}

void TSplashFrm::paintEvent(QPaintEvent *)
{
    // A navy frame three pixels wide along the client edge.
    QPainter painter(this);
    painter.setPen(QColor(0, 0, 128));
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence the -1.
    QRect frame = rect().adjusted(0, 0, -1, -1);
    for (int i = 0; i < 3; ++i) {
        painter.drawRect(frame);
        frame.adjust(1, 1, -1, -1);
    }
}

TSplashFrm *CurrentSplash()
{
    return g_splash;
}

void SetCurrentSplash(TSplashFrm *splash)
{
    g_splash = splash;
}

TSplashStatusObserver SetSplashStatusObserver(TSplashStatusObserver observer)
{
    // Handing back the old observer lets a temporary one restore it afterwards.
    return std::exchange(statusObserver(), std::move(observer));
}

void SetSplashStatus(const QString &status)
{
    if (g_splash)
        g_splash->SetStatus(status);
}

} // namespace tabulix
