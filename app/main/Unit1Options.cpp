// The main window's two options dialogs: the environment options and the
// code editors' options, and what it applies of them.

#include "app/dialogs/EditorProp.h"
#include "app/dialogs/Options.h"
#include "app/main/Unit1.h"
#include "wzcommon/controls/wzSynEdit.h"

namespace tabulix {

bool TForm1::ShowEnvironmentOptions()
{
    return ShowEnvironmentOptionsDialog(this);
}

void TForm1::ShowEditorOptions()
{
    ShowEditorOptionsDialog(this, DSMemo, SynSQL, [this](TEditorPropFrm &dialog) {
        // The SQL editor's highlighter holds the font the settings keep.
        const QFont font = dialog.SampleFont();
        Settings.CodeEditor.FontName = font.family();
        Settings.CodeEditor.FontSize = font.pointSize();
        ApplyEditorSettings(&font);
    });
}

} // namespace tabulix
