// Files that data, mappings and templates name are written inside the
// export's folder, never through a link to a file outside it.

#include "ExportTestSupport.h"

#include "platform/graphics/Picture.h"
#include "wzcommon/dataexport/wzExportHTML.h"
#include "wzcommon/dataexport/wzExportText.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Compared after each run; any write that reached the file would show as a difference.
const QByteArray kVictimBytes("outside the export folder: never to be changed\n");

// root/x is the file outside; the export goes to root/work/export/out.txt.
// root/work/export/link.txt points at root/x.
struct Layout {
    // The first member, because the paths below are built from it in the order of declaration. Its
    // destructor removes the whole tree.
    QTemporaryDir root;
    // The canonical form, with links in the temporary path resolved, since the folder is compared
    // as text in the expected messages.
    QString base = QDir(root.path()).canonicalPath();
    QString folder = base + QStringLiteral("/work/export");
    QString victim = base + QStringLiteral("/x");
    QString target = folder + QStringLiteral("/out.txt");
    QString badLog = base + QStringLiteral("/bad.log");

    // The folder lies two levels below base, so "../../x" from it is exactly the victim. It has to
    // exist before the link can be placed in it.
    Layout()
    {
        QDir().mkpath(folder);
        QFile f(victim);
        if (f.open(QIODevice::WriteOnly))
            f.write(kVictimBytes);
        // Closed before the link and the tests use it, so the bytes are on disk.
        f.close();
        QFile::link(victim, folder + QStringLiteral("/link.txt"));
    }
    QString in(const QString &name) const { return folder + QLatin1Char('/') + name; }
};

// The names that try to leave the folder: climbing out, absolute, and a
// link in the folder to the file outside.
QStringList escapingNames(const Layout &l)
{
    // All three lead to the same file, so one comparison of its bytes covers every name.
    return {QStringLiteral("../../x"), l.victim, QStringLiteral("link.txt")};
}

// The name serves only to tell the runs apart in a failure message.
struct Policy {
    const char *name;
    TErrorHandlingType type;
};
const Policy kPolicies[] = {{"cancel", ehtCancel},
                            {"cancel when critical", ehtCancelCritical},
                            {"ignore", ehtIgnore},
                            {"skip file", ehtSkipFile},
                            {"prompt", ehtPrompt}};

// The message quotes the name as the record gave it, not the path it resolves to.
QString refusal(const QString &name, const QString &folder)
{
    return QStringLiteral("ExpErr-00007: The file name '%1' leads outside the export folder '%2'.").arg(name, folder);
}

} // namespace

// Records 1 and 3 name files inside the folder, record 2 one that leaves
// it. Every policy sees the refusal as record 2's error; the file outside
// keeps its bytes.
TEST(ExportPaths, FieldFilesThatLeaveTheFolderAreRefusedUnderEveryPolicy)
{
    // A policy gets one layout for all its bad names, so the files of the previous name are
    // removed at the start of each run.
    for (const Policy &policy : kPolicies) {
        Layout l;
        for (const QString &bad : escapingNames(l)) {
            SCOPED_TRACE(std::string(policy.name) + ": " + bad.toStdString());
            QFile::remove(l.target);
            QFile::remove(l.in(QStringLiteral("ok1.txt")));
            QFile::remove(l.in(QStringLiteral("ok3.txt")));
            // The log is compared as a whole below, so an entry left from the previous name would
            // break the check.
            QFile::remove(l.badLog);
            auto ds = memTable({{QStringLiteral("id"), ftInteger},
                                {QStringLiteral("fname"), ftString, 200},
                                {QStringLiteral("body"), ftString, 20}},
                               {{1, QStringLiteral("ok1.txt"), QStringLiteral("one")},
                                {2, bad, QStringLiteral("two")},
                                {3, QStringLiteral("ok3.txt"), QStringLiteral("three")}});
            QString raised;
            QStringList prompted;
            // Declared outside the inner block, because it is checked after the exporter is gone.
            TExportResult result;
            {
                // The logs are closed when the exporter goes.
                TWZExport2Text e;
                TFieldMappings m;
                m.AddEx(QStringLiteral("id"), QStringLiteral("id"), {}, ftUnknown, 0, 0, false, false, false, {}, {},
                        {}, {}, {}, {});
                // This mapping has no target name. Its text goes to a file of its own, named per
                // record by the expression, so for record 1 "one" is written to ok1.txt and
                // out.txt holds only the id.
                m.AddEx(QStringLiteral("body"), {}, {}, ftUnknown, 0, 0, false, false, false, {}, {}, {}, {},
                        QStringLiteral("vez_expr(dataset_field_val(1, 'fname'))"), {});
                e.SetMappings(&m);
                e.SetSrcDataset(ds.get());
                e.SetIncludeColHeaders(false);
                e.SetErrorHandlingType(policy.type);
                e.SetBadRecordLogFileName(l.badLog);
                // The two marks are replaced for each bad record, which gives lines such as
                // "2;ExpErr-00007: ...".
                e.SetBadRecordLogExpression(QStringLiteral("'<ROW_NUM>;<ERROR_MESSAGE>'"));
                // Notes each message and asks to skip the row. The count of notes shows below
                // under which policy the handler is called.
                e.OnError = [&](TWZExport *, const QString &message, TExportLevel, const QString &, bool &skipRow,
                                bool &, bool &, bool &) {
                    prompted << message;
                    skipRow = true;
                };
                e.CheckMappings();
                // A copy is passed, so that l.target stays as it is for the checks.
                QString name = l.target;
                // Only the cancel policy is expected to throw; raised stays empty under the
                // others.
                try {
                    e.ExportToFile(name);
                } catch (const EExportCancelled &x) {
                    raised = x.message();
                }
                // Read after the try block, so that a cancelled run delivers its result too.
                result = e.ExportResult();
            }
            const QString message = refusal(bad, l.folder);
            EXPECT_EQ(readFile(l.victim), kVictimBytes);
            EXPECT_TRUE(QFileInfo(l.in(QStringLiteral("link.txt"))).isSymLink());
            // Where "../../x" would land if only one of its two steps up were taken.
            EXPECT_FALSE(QFileInfo::exists(l.base + QStringLiteral("/work/x")));
            // The refusal reached the bad-record log as record 2's error.
            EXPECT_EQ(readFile(l.badLog), QByteArray("\xEF\xBB\xBF") + "2;" + message.toUtf8() + "\r\n");
            // The field files follow the export file: where it is not
            // written, neither are they.
            const bool written = policy.type != ehtCancel && policy.type != ehtSkipFile;
            EXPECT_EQ(QFileInfo::exists(l.in(QStringLiteral("ok1.txt"))), written);
            // The field files begin with a UTF-8 byte order mark, as the log does.
            if (written) {
                EXPECT_EQ(readFile(l.in(QStringLiteral("ok1.txt"))), QByteArray("\xEF\xBB\xBFone"));
            }
            switch (policy.type) {
            // The run ends at record 2, so record 3's file is never made and the export file does
            // not remain.
            case ehtCancel:
                EXPECT_EQ(raised, message);
                EXPECT_TRUE(result.Cancel);
                EXPECT_EQ(result.ErrRow, 2);
                EXPECT_FALSE(QFileInfo::exists(l.target));
                EXPECT_FALSE(QFileInfo::exists(l.in(QStringLiteral("ok3.txt"))));
                break;
            // The file is given up as under cancel, but quietly: the result says so and no
            // exception is thrown.
            case ehtSkipFile:
                EXPECT_TRUE(raised.isEmpty());
                EXPECT_TRUE(result.SkipFile);
                EXPECT_FALSE(QFileInfo::exists(l.target));
                EXPECT_FALSE(QFileInfo::exists(l.in(QStringLiteral("ok3.txt"))));
                break;
            // Only the first and last lines are pinned; what out.txt holds for record 2 between
            // them is left open.
            case ehtCancelCritical:
                // Counted and gone on with.
                EXPECT_TRUE(raised.isEmpty());
                EXPECT_TRUE(readFile(l.target).startsWith("1\r\n"));
                EXPECT_TRUE(readFile(l.target).endsWith("3\r\n"));
                EXPECT_EQ(readFile(l.in(QStringLiteral("ok3.txt"))), QByteArray("\xEF\xBB\xBFthree"));
                break;
            // Record 2 is dropped whole, its id too, and record 3 follows directly. The two
            // policies differ only in the handler, which is called once for prompt and not at all
            // for ignore.
            case ehtIgnore:
            case ehtPrompt:
                EXPECT_TRUE(raised.isEmpty());
                EXPECT_EQ(readFile(l.target), QByteArray("1\r\n3\r\n"));
                EXPECT_EQ(readFile(l.in(QStringLiteral("ok3.txt"))), QByteArray("\xEF\xBB\xBFthree"));
                EXPECT_EQ(prompted, policy.type == ehtPrompt ? QStringList{message} : QStringList());
                break;
            }
        }
    }
}

// A link in a field file's place that stays inside the folder is replaced
// by the file, and the file it pointed to keeps its bytes; the export file
// itself, a link to the file outside, is replaced the same way.
TEST(ExportPaths, LinksInATargetsPlaceAreReplaced)
{
    Layout l;
    {
        // In a block of its own, so that the file is closed before the link to it is used.
        QFile kept(l.in(QStringLiteral("kept.txt")));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write("kept");
    }
    ASSERT_TRUE(QFile::link(l.in(QStringLiteral("kept.txt")), l.in(QStringLiteral("inner-link.txt"))));
    // Here the export file's own place is taken by a link that leads outside.
    ASSERT_TRUE(QFile::link(l.victim, l.target));
    auto ds = memTable({{QStringLiteral("id"), ftInteger}, {QStringLiteral("body"), ftString, 20}},
                       {{1, QStringLiteral("new text")}});
    TWZExport2Text e;
    TFieldMappings m;
    m.AddEx(QStringLiteral("id"), QStringLiteral("id"), {}, ftUnknown, 0, 0, false, false, false, {}, {}, {}, {}, {},
            {});
    // The file name is fixed text this time, not an expression.
    m.AddEx(QStringLiteral("body"), {}, {}, ftUnknown, 0, 0, false, false, false, {}, {}, {}, {},
            QStringLiteral("inner-link.txt"), {});
    e.SetMappings(&m);
    e.SetIncludeColHeaders(false);
    // Something already stands at the target, so the export runs in the mode that replaces it.
    e.SetExportMode(emReplaceInsert);
    e.SetSrcDataset(ds.get());
    e.CheckMappings();
    QString name = l.target;
    e.ExportToFile(name);
    ASSERT_FALSE(e.ExportResult().Fail) << e.ExportResult().ErrorMessage.toStdString();
    // Checked apart from the content, because text written through the link would read the same
    // here. The link must be gone and kept.txt unchanged.
    EXPECT_FALSE(QFileInfo(l.in(QStringLiteral("inner-link.txt"))).isSymLink());
    EXPECT_EQ(readFile(l.in(QStringLiteral("inner-link.txt"))), QByteArray("\xEF\xBB\xBFnew text"));
    EXPECT_EQ(readFile(l.in(QStringLiteral("kept.txt"))), QByteArray("kept"));
    // The same pair of checks for the export file: a plain file now, with the file outside
    // untouched.
    EXPECT_FALSE(QFileInfo(l.target).isSymLink());
    EXPECT_EQ(readFile(l.target), QByteArray("1\r\n"));
    EXPECT_EQ(readFile(l.victim), kVictimBytes);
}

// The picture files of a template: a folder or file name of the template
// that leaves the export folder is refused as the record's error.
TEST(ExportPaths, TemplatePicturesStayInTheExportFolder)
{
    struct Case {
        const char *name;
        QString folder, file;
    };
    // The odd size of 4 by 3 can be recognised in the page, where the template leaves width and
    // height at -1.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QByteArray png = TPicture(image).toData(gkPNG);
    for (const TErrorHandlingType policy : {ehtCancel, ehtIgnore, ehtSkipFile}) {
        Layout l;
        // Made beforehand, because the link to the outside file has to lie in it.
        ASSERT_TRUE(QDir().mkpath(l.in(QStringLiteral("img"))));
        ASSERT_TRUE(QFile::link(l.victim, l.in(QStringLiteral("img/link.png"))));
        // Each pair leads to base/x by another way. From img the file name needs three steps up,
        // one more than the folder, and the last pair looks harmless as text and leaves only
        // through the link.
        const Case cases[] = {
            {"folder climbs out", QStringLiteral("../.."), QStringLiteral("x")},
            {"absolute folder", l.base, QStringLiteral("x")},
            {"file name climbs out", QStringLiteral("img"), QStringLiteral("../../../x")},
            {"absolute file name", QString(), l.victim},
            {"file name is a link to outside", QStringLiteral("img"), QStringLiteral("link.png")},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(int(policy)) + " " + c.name);
            QFile::remove(l.target);
            QFile::remove(l.badLog);
            QFile::remove(l.in(QStringLiteral("img/first.png")));
            const QString html = l.in(QStringLiteral("out.html"));
            // Removed so that the page found after a run is known to come from that run.
            QFile::remove(html);
            const QString tpl = l.base + QStringLiteral("/template.html");
            {
                // The block closes the file before the exporter reads it. The template has one
                // loop over the records, with the picture call between brackets, so the page shows
                // which records produced output.
                QFile f(tpl);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                // Record 1 writes a picture inside the folder, record 2 names
                // the case's folder and file.
                f.write(QStringLiteral(
                            "<!-- vez_loop_start(1, 'each_row_in_dataset', 0, 0) -->"
                            "[<!-- vez_make_img_tag(1, 'photo', 'png', dataset_field_val(1, 'folder'), '', "
                            "dataset_field_val(1, 'file'), '', -1, -1) -->]"
                            "<!-- vez_loop_end -->")
                            .toUtf8());
            }
            // Good records stand on both sides of the bad one, to show what happens to the picture
            // already made and to the record still to come.
            auto ds = memTable({{QStringLiteral("id"), ftInteger},
                                {QStringLiteral("photo"), ftBlob},
                                {QStringLiteral("folder"), ftString, 200},
                                {QStringLiteral("file"), ftString, 200}},
                               {{1, png, QStringLiteral("img"), QStringLiteral("first.png")},
                                {2, png, c.folder, c.file},
                                {3, png, QStringLiteral("img"), QStringLiteral("third.png")}});
            QString raised;
            {
                // No mappings are set: the calls in the template alone decide which fields are
                // read. The block ends the exporter before its log is read.
                TWZExport2HTML e;
                e.SetSrcDataset(ds.get());
                e.SetTemplate(tpl);
                e.SetErrorHandlingType(policy);
                e.SetBadRecordLogFileName(l.badLog);
                e.SetBadRecordLogExpression(QStringLiteral("'<ROW_NUM>;<ERROR_MESSAGE>'"));
                QString name = html;
                try {
                    e.ExportToFile(name);
                } catch (const EExportCancelled &x) {
                    raised = x.message();
                }
            }
            EXPECT_EQ(readFile(l.victim), kVictimBytes);
            EXPECT_TRUE(QFileInfo(l.in(QStringLiteral("img/link.png"))).isSymLink());
            // Record 1's picture follows the page: there when the run ends,
            // gone with it when the run is cancelled or the file skipped.
            EXPECT_EQ(QFileInfo::exists(l.in(QStringLiteral("img/first.png"))), policy == ehtIgnore);
            // Only the start and the end are compared. The name between them is put together from
            // folder and file, and its exact form is left open.
            const QByteArray log = readFile(l.badLog);
            EXPECT_TRUE(log.startsWith("\xEF\xBB\xBF" "2;ExpErr-00007: The file name '")) << log.constData();
            EXPECT_TRUE(log.endsWith(QStringLiteral("' leads outside the export folder '%1'.\r\n").arg(l.folder).toUtf8()))
                << log.constData();
            if (policy == ehtIgnore) {
                // Record 2 leaves nothing behind, not even its brackets. Width and height are the
                // real size of the image, and the empty alternative text adds no attribute.
                EXPECT_EQ(readFile(html), QByteArray("[<img src=\"img/first.png\" width=\"4\" height=\"3\">]"
                                                     "[<img src=\"img/third.png\" width=\"4\" height=\"3\">]"));
            } else {
                EXPECT_FALSE(QFileInfo::exists(html));
                // Both policies leave no page, but only cancel reports it with an exception.
                EXPECT_EQ(policy == ehtCancel, !raised.isEmpty());
            }
        }
    }
}
