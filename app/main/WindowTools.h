#pragma once

// What a collaborator that builds controls into the main window needs of
// it: running its handlers the window's way and giving its tool buttons the
// window's look.

#include <QImage>

#include <functional>

class QString;

namespace tabulix {

class TwzSoftButton;

class IWindowTools {
public:
    // Runs a handler; a failure is shown and the window carries on.
    virtual void Guarded(const std::function<void()> &handler) = 0;
    // Gives a tool button of the window its name and look; a glyph of the
    // style's standard icons.
    virtual void BindToolButton(TwzSoftButton *Button, const QString &Name) = 0;
    virtual QImage StandardGlyph(int Icon) const = 0;

protected:
    ~IWindowTools() = default;
};

} // namespace tabulix
