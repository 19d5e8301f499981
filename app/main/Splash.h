#pragma once

// The window shown while the program starts: logo, version and the status of
// the start-up step under way.

#include <QWidget>

#include <functional>

class QLabel;

namespace tabulix {

class TSplashFrm : public QWidget {
    Q_OBJECT
public:
    explicit TSplashFrm(const QString &versionText, QWidget *parent = nullptr);

    // Sets the status line and repaints at once.
    void SetStatus(const QString &status);
    QString Status() const;

    QLabel *Image1 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *LblStatus = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The splash of the start-up under way; null when none is shown.
TSplashFrm *CurrentSplash();
void SetCurrentSplash(TSplashFrm *splash);
// Sets the status of the current splash, if any.
void SetSplashStatus(const QString &status);
// Told about every status any splash shows (start-up is followed through it);
// returns the previous observer.
using TSplashStatusObserver = std::function<void(const QString &status)>;
TSplashStatusObserver SetSplashStatusObserver(TSplashStatusObserver observer);

} // namespace tabulix
