#pragma once

// The Help menu's commands and context help: F1 on a control that carries a
// help context shows the help topic of that context, after a check that the
// local help pages exist and are current (otherwise the user may switch to
// the online help).

#include <QObject>
#include <QString>

#include <functional>

class QKeyEvent;
class QWidget;

namespace tabulix {

struct TMainSettings;

// The widget property holding a control's help context (an int, 0: none).
inline constexpr char kHelpContextProperty[] = "HelpContext";
void SetHelpContext(QWidget *Control, int Context);
// The help context of a control, or of the nearest of its parents in the
// same window that has one; 0 for none.
int HelpContextOf(const QWidget *Control);
// The topic of a help context; empty for a context without one.
QString HelpContextTopic(int Context);
// Code editors take F1 for themselves: their context help is on Ctrl+F1.
void SetCtrlF1ContextHelp(QWidget *Control);
// The help context a key asks for on a control: F1, or Ctrl+F1 on a control
// (or inside one) set as above; 0 for any other key or no context.
int HelpContextOfKey(const QWidget *Control, const QKeyEvent &Key);

// The local help: whether its folder exists, and the last write time of its
// newest page (0 without pages).
bool HelpFileExists(const QString &HelpFile);
double HelpFileDate(const QString &HelpFile);

class THelpCommands : public QObject {
    Q_OBJECT
public:
    // MainWindow: the window whose showing decides whether a missing help
    // folder is reported. MinHelpFileDate: the day from which the help
    // pages count as current (0: any day).
    THelpCommands(TMainSettings &Settings, QWidget *MainWindow, std::function<double()> MinHelpFileDate,
                  QObject *parent = nullptr);
    ~THelpCommands() override;

    // Makes HandleHelpCommand the application's help event, lets F1 hand a
    // control's help context to it and sets the online help's address;
    // Uninstall takes the event and the key back.
    void Install();
    void Uninstall();

    // The application's help event. The platform's own help handling never
    // runs (CallHelp false); the result is always false.
    bool HandleHelpCommand(unsigned Command, qintptr Data, bool &CallHelp);

    void NHelpContentsClick();
    void NTasksClick();
    void NFAQClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CheckHelpFile();

    TMainSettings &m_settings;
    QWidget *m_mainWindow;
    std::function<double()> m_minHelpFileDate;
    bool m_installed = false;
};

} // namespace tabulix
