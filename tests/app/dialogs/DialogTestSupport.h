#pragma once

// What the dialog tests share: a home of their own with default settings,
// the messages the dialogs show recorded and answered, and a way to act on
// a modal dialog once its own event loop runs.

#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "tests/app/services/AppTestSupport.h"
#include "wzcommon/foundation/wzHelpUtils.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QList>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace tabulix::test {

class DialogGuiTest : public GuiTest {
protected:
    TemporaryHome home;
    // Messages of the message box; the dialogs themselves are left to run
    // unless dialogAnswer answers in their place.
    QList<TPromptRequest> prompts;
    QList<TPromptRequest> dialogs;
    int answer = IDOK;
    std::optional<int> dialogAnswer;
    TScopedPromptHandler handler{[this](const TPromptRequest &request) -> std::optional<int> {
        if (!request.Dialog.isEmpty()) {
            dialogs << request;
            return dialogAnswer;
        }
        prompts << request;
        return answer;
    }};
    void SetUp() override { MainSettings() = TMainSettings(); }
};

// A prompt handler that lets the named dialogs run and records everything
// else, answered as Esc would.
inline TPromptHandler lettingRun(const QStringList &dialogs, QList<TPromptRequest> &recorded)
{
    return [dialogs, &recorded](const TPromptRequest &request) -> std::optional<int> {
        if (dialogs.contains(request.Dialog))
            return std::nullopt;
        recorded << request;
        return EscapeAnswer(request.Buttons);
    };
}

// The help topics shown while it lives, by their page names without ".htm".
class HelpRecorder {
public:
    HelpRecorder()
    {
        SetOnlineHelp(true);
        SetOnlineHelpBaseAddress(QStringLiteral("https://help.example.org/"));
        SetHelpOpener([this](const QUrl &url) {
            topics << url.fileName().chopped(4);
            return true;
        });
    }
    ~HelpRecorder()
    {
        SetHelpOpener({});
        SetOnlineHelpBaseAddress(QString());
        SetOnlineHelp(false);
    }
    HelpRecorder(const HelpRecorder &) = delete;
    HelpRecorder &operator=(const HelpRecorder &) = delete;
    QStringList topics;
};

// Picks an item of a drop-down list as the user does: the list drops down
// and the item is clicked.
inline void chooseInList(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }));
    const QModelIndex row = view->model()->index(index, combo->modelColumn());
    view->scrollTo(row);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
    ASSERT_EQ(combo->currentIndex(), index);
}

// Runs `act` on the modal dialog of type T as soon as it shows; the test
// fails when none shows within a few seconds.
template <typename T>
void whenShown(std::function<void(T *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            dialog->activateWindow();
            QApplication::setActiveWindow(dialog);
            (void)QTest::qWaitForWindowActive(dialog);
            act(dialog);
        } else if (++*tries > 200) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no dialog showed";
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    timer->start();
}

} // namespace tabulix::test
