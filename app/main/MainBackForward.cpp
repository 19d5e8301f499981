/*
 * Moves through the list of registered repositories relative to its current index. The constructor
 * binds Back and Forward to GoTo and gives both buttons one shared drop-down menu, which is
 * refilled for its direction each time it opens. GoTo works on an index and hands the window the
 * repository's name. It does not refresh commands or hints, so UpdateStatus has to run after the
 * current repository has changed.
 */
#include "app/main/MainBackForward.h"

#include "app/main/MainCommands.h"
#include "app/services/myutils.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzMenus.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/foundation/wzFileUtils.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QAction>

namespace tabulix {

namespace {

// The pictures of the drop-down items: a folder of files, a database.
constexpr int kFolderImage = 38;
constexpr int kDatabaseImage = 23;

} // namespace

MainBackForward::MainBackForward(TwzReportRepositoryList &repositories, MainCommands &commands,
                                 IRepositoryNavigation &window, THost host)
    : m_repositories(repositories), m_commands(commands), m_window(window), m_host(host)
{
    using C = MainCommands::TCommand;
    // Bind asserts that the action exists, so both commands must have been added before this
    // object is made.
    m_commands.Bind(C::NBack, [this] { GoTo(m_repositories.ItemIndex() - 1); });
    m_commands.Bind(C::NForward, [this] { GoTo(m_repositories.ItemIndex() + 1); });

    m_foldersPopup = new TwzPopupMenu(m_host.Window);
    m_foldersPopup->setObjectName(QStringLiteral("FoldersPopup"));
    m_foldersPopup->setStyle(MenuStyle());
    for (const bool back : {true, false}) {
        auto *button = qobject_cast<TwzPopupButton *>(back ? m_host.BackButton : m_host.ForwardButton);
        // A missing button or one without a drop-down is skipped; the bound commands work without
        // it.
        if (!button)
            continue;
        // A click goes back or forward; only the arrow opens the list.
        button->SetSeparateDropDown(true);
        button->SetDropDownComponent(m_foldersPopup);
        button->OnPopup = [this, back](QObject *, bool &) { FillFoldersPopup(back); };
    }
}

void MainBackForward::GoTo(int Index)
{
    m_window.LeaveRepository();
    // From index 0 Back asks for -1, and from the last item Forward asks for Count; both end here.
    if (Index < 0 || Index >= m_repositories.Count())
        return;
    m_window.OpenRepository(m_repositories.GetItem(Index)->Name());
}

void MainBackForward::UpdateStatus()
{
    using C = MainCommands::TCommand;
    const int current = m_repositories.ItemIndex();
    const int last = m_repositories.Count() - 1;
    // The enabled flag also proves the target valid. With three items and current 1, the targets
    // are 0 and 2; with an empty list and current -1, last is -1 too and both sides are off.
    const struct {
        C command;
        TwzSoftButton *button;
        int textId;
        const char *text;
        bool enabled;
        int target;
    } sides[] = {{C::NBack, m_host.BackButton, 307, "Back", current > 0, current - 1},
                 {C::NForward, m_host.ForwardButton, 308, "Forward", current < last, current + 1}};
    for (const auto &side : sides) {
        m_commands.Command(side.command)->setEnabled(side.enabled);
        QString hint = GetLngText(side.textId, QString::fromLatin1(side.text));
        if (side.enabled) {
            const TwzReportRepository *repo = m_repositories.GetItem(side.target);
            hint += QStringLiteral(" - ") + repo->Name() + QStringLiteral("|") + repo->DBConnectionInfoName();
        }
        if (side.button)
            SetHint(side.button, hint);
    }
}

void MainBackForward::FillFoldersPopup(bool Back)
{
    m_foldersPopup->clear();
    const int current = m_repositories.ItemIndex();
    const int step = Back ? -1 : 1;
    // Lists the nearest repository first: from index 3 of 5, Back gives 2, 1, 0 and Forward gives
    // 4.
    for (int i = current + step; i >= 0 && i < m_repositories.Count(); i += step) {
        const TwzReportRepository *repo = m_repositories.GetItem(i);
        auto *item = new TwzMenuItem(RemoveTrailingBackslash(repo->Name()), m_foldersPopup);
        const int image = repo->IsFolder() ? kFolderImage : kDatabaseImage;
        item->SetImageIndex(image);
        item->SetBitmap(ControlImage(image));
        SetHint(item, RemoveTrailingBackslash(repo->DBConnectionInfoName()));
        item->setData(i);
        // The index is captured by value and stays right only while the list is unchanged, which
        // refilling at each opening provides for.
        QObject::connect(item, &QAction::triggered, m_foldersPopup, [this, i] { CallHandler([this, i] { GoTo(i); }); });
        m_foldersPopup->addAction(item);
    }
}

} // namespace tabulix
