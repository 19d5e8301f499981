#pragma once

// The designer's modal steps: while one of its dialogs, messages, file
// choosers or its preview runs, the main window's deactivation handler has
// run, so that the floating tool windows stand below the step's window; the
// activation handler runs once the last step has ended, also when a step
// fails. Steps nest: a message inside a file chooser's step is one step.

#include <QList>
#include <QObject>

#include <functional>

class QWidget;

namespace tabulix {

struct TDesignerMainServices;

class TDesignerModalSteps : public QObject {
    Q_OBJECT
public:
    // Watches the modal windows that open while the designer is shown.
    TDesignerModalSteps(QWidget &designer, const TDesignerMainServices &main);
    ~TDesignerModalSteps() override;

    // Runs a step of the designer's own between the two handlers.
    void Run(const std::function<void()> &step);
    // A modal step runs now.
    bool Running() const { return m_depth > 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Enter();
    void Leave();
    // A watched modal window has closed or gone.
    void Release(const QObject *window);

    QWidget &m_designer;
    const TDesignerMainServices &m_main;
    int m_depth = 0;
    // The modal windows open now; only compared, never used.
    QList<const QObject *> m_windows;
};

} // namespace tabulix
