// The editor of long texts and pictures: pictures of every kind loaded and
// shown stretched or at their size, the proposed name and the kinds written
// on save, failed writes and loads, the folders of the file dialogs, the
// text mode's load, save and keys, its layout on resizing, and what the
// callers get back.
#include "app/designer/editors/propedit.h"
#include "platform/graphics/Picture.h"
#include "platform/os/UserPrompt.h"
#include "platform/rtl/Encoding.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzDialogs.h"

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Side of the square test picture. It is small against the control, so a stretched picture and one
// at its own size differ at the probed points.
constexpr int kSide = 32;

// Answers the file dialogs with the queued names in turn (an empty name
// cancels) and keeps what each request asked.
struct FileAnswers {
    // Names are taken from the front, one per request. An empty queue counts as a cancel, so a
    // test that queues nothing can still inspect what was asked.
    QStringList queue;
    QList<FileRequest> requests;
    // The lambda holds this object's address, so the struct must stay where it was built. Being
    // declared last, the handler is set up after both lists and destroyed before them.
    ScopedFileRequestHandler handler{[this](const FileRequest &request) -> std::optional<QString> {
        // Recorded before the answer is chosen, so cancelled requests are counted too.
        requests << request;
        if (queue.isEmpty())
            return QString();
        return queue.takeFirst();
    }};
};

// Gives each test its own folder, a pair of file dialogs and the queued answers, and collects
// errors instead of showing them. The editors are locals of the test bodies, so the dialogs they
// point to outlive them.
class PropertyEditorGui : public DialogGuiTest {
protected:
    void SetUp() override
    {
        DialogGuiTest::SetUp();
        m_previousErrors = SetControlErrorHandler([this](const QString &message) { errors << message; });
    }
    // The lambda set in SetUp captures this fixture, which ends with its test, so the earlier
    // handler has to be put back.
    void TearDown() override { SetControlErrorHandler(m_previousErrors); }

    // A picture mode editor on the given dialogs, shown.
    std::unique_ptr<TPropEdFrm> pictureEditor()
    {
        // Both helpers pass the same two dialogs, so a folder chosen in one editor carries over to
        // the next one a test opens.
        auto editor = std::make_unique<TPropEdFrm>(nullptr, TSharedFileDialogs{&open, &save});
        // Hiding the memo is what sets this editor apart from the text one. It is done before
        // showing, and PictureMode() is then expected to be true.
        editor->Memo1->hide();
        showActive(editor.get());
        return editor;
    }
    std::unique_ptr<TPropEdFrm> textEditor()
    {
        auto editor = std::make_unique<TPropEdFrm>(nullptr, TSharedFileDialogs{&open, &save});
        editor->Image1->hide();
        editor->StretchCheck->hide();
        editor->Bevel1->hide();
        showActive(editor.get());
        return editor;
    }

    QTemporaryDir dir;
    TWZOpenDialog open;
    TWZSaveDialog save;
    FileAnswers files;
    // Failures that reached the application's error handling.
    QStringList errors;

private:
    TControlErrorHandler m_previousErrors;
};

// The same fixture under a second suite name, so that the test needing `file` and `identify` can
// be selected or left out by name.
class PropertyEditorInterop : public PropertyEditorGui {};

// Left half red, right half blue.
QImage halves()
{
    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Columns 0 to 15 stay red and 16 to 31 turn blue.
    for (int y = 0; y < kSide; ++y)
        for (int x = kSide / 2; x < kSide; ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    return image;
}

// Writes the test picture in the kind its extension names and returns the path. GIF and ICO go
// through the project's own encoders, the others through QImage. A failed write marks the test as
// failed but still returns the path.
QString writeFixture(const QString &folder, const QString &name)
{
    const QString path = folder + QLatin1Char('/') + name;
    const QString ext = name.section(QLatin1Char('.'), -1).toLower();
    QByteArray bytes;
    if (ext == "gif")
        bytes = encodeGif(halves());
    else if (ext == "ico")
        bytes = TPicture(halves()).toData(gkIcon);
    else {
        // The quality matters for JPEG, whose lossy colours must still pass reddish() and
        // bluish().
        EXPECT_TRUE(halves().save(path, ext.toLatin1().constData(), 95)) << path.toStdString();
        return path;
    }
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The destructor of QFile flushes and closes the file on return, so the caller finds it
    // complete.
    file.write(bytes);
    return path;
}

// The limits leave room for JPEG loss and scaling: (254, 0, 0) passes, while an even blend such as
// (128, 0, 128) is neither reddish nor bluish.
bool reddish(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}

bool bluish(QRgb c)
{
    return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60;
}

// The colour drawn at a point of the picture control.
QRgb shownAt(TPropEdFrm &editor, int x, int y)
{
    // Grabs the whole editor and shifts the point by the control's position. This relies on Image1
    // being a direct child of the editor, because geometry() is relative to the parent.
    const QImage shot = grabImage(&editor);
    const QPoint at = editor.Image1->geometry().topLeft() + QPoint(x, y);
    return shot.pixel(at) & 0xFFFFFF;
}

// Runs a program and returns its output without the final line break, so that callers can compare
// it exactly. A failed run is reported here without ending the test.
QString runOutput(const QString &program, const QStringList &arguments)
{
    const ProgramRun run = runWithTimeLimit(program, arguments, 60000);
    EXPECT_TRUE(run.succeeded()) << program.toStdString() << ": " << run.err.toStdString();
    return QString::fromUtf8(run.out).trimmed();
}

} // namespace

TEST_F(PropertyEditorGui, PicturesOfEveryKindShowStretchedOrAtTheirSize)
{
    auto editor = pictureEditor();
    EXPECT_TRUE(editor->PictureMode());
    EXPECT_TRUE(editor->StretchCheck->isChecked());
    const int w = editor->Image1->width();
    const int h = editor->Image1->height();
    // The probes below depend on this. With more than 64 pixels each way, a 32 pixel picture
    // cannot reach the far corners, and x = 28 lies in the red half when stretched.
    ASSERT_GT(w, 2 * kSide);
    ASSERT_GT(h, 2 * kSide);
    // Each pass ends with stretching switched off, so the kinds after the first are loaded into an
    // unstretched control and then stretched.
    for (const QString &name : QStringList{"p.png", "p.jpg", "p.gif", "p.bmp", "p.ico"}) {
        SCOPED_TRACE(name.toStdString());
        files.queue = {writeFixture(dir.path(), name)};
        QTest::mouseClick(editor->LoadBtn, Qt::LeftButton);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(' ').toStdString();
        ASSERT_EQ(editor->Image1->Picture().size(), QSize(kSide, kSide));
        EXPECT_EQ(files.requests.last().title, "Load Picture");
        EXPECT_TRUE(files.requests.last().filter.contains("*.bmp;*.ico;*.emf;*.wmf;*.jpg;*.jpeg;*.gif;*.png"));

        // Stretched, the right half fills the control's right side.
        if (!editor->StretchCheck->isChecked())
            QTest::mouseClick(editor->StretchCheck, Qt::LeftButton);
        EXPECT_TRUE(reddish(shownAt(*editor, 4, h - 4)));
        EXPECT_TRUE(bluish(shownAt(*editor, w - 4, h - 4)));
        if (name == "p.png")
            keepArtefact(grabImage(editor.get()), "designer", "property-editor-picture");

        // At its own size it stays in the top left corner.
        QTest::mouseClick(editor->StretchCheck, Qt::LeftButton);
        EXPECT_FALSE(editor->Image1->Stretch());
        EXPECT_TRUE(reddish(shownAt(*editor, 4, 4)));
        // x = 28 is blue at the picture's own size, but would still be red if it were stretched.
        EXPECT_TRUE(bluish(shownAt(*editor, kSide - 4, 4)));
        // The picture ends at pixel 31, so neither of its colours may appear near the far edges.
        EXPECT_FALSE(bluish(shownAt(*editor, w - 4, h - 4)));
        EXPECT_FALSE(reddish(shownAt(*editor, 4, h - 4)));
    }
    QTest::mouseClick(editor->ClearBtn, Qt::LeftButton);
    EXPECT_TRUE(editor->Image1->Picture().isNull());
}

TEST_F(PropertyEditorGui, FailedLoadsAreReportedAndKeepThePicture)
{
    auto editor = pictureEditor();
    files.queue = {writeFixture(dir.path(), "good.png")};
    QTest::mouseClick(editor->LoadBtn, Qt::LeftButton);
    // Kept as the reference: after each failed load the control must still hold an equal image.
    const QImage shown = editor->Image1->Picture();
    ASSERT_FALSE(shown.isNull());

    QByteArray damaged;
    {
        QFile good(dir.filePath("good.png"));
        ASSERT_TRUE(good.open(QIODevice::ReadOnly));
        // 60 bytes cover the PNG signature (8) and the header chunk (25), so the file still looks
        // like a PNG with a known size, but it breaks off before its end.
        damaged = good.readAll().left(60);
    }
    QFile file(dir.filePath("damaged.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();
    QFile meta(dir.filePath("drawing.emf"));
    ASSERT_TRUE(meta.open(QIODevice::WriteOnly));
    // A metafile from the project's own encoder. Loading it is expected to fail like the damaged
    // file, although the open dialog's filter lists *.emf.
    meta.write(encodeEnhancedMetafile(halves()));
    meta.close();

    for (const QString &name : QStringList{"damaged.png", "drawing.emf", "missing.bmp"}) {
        // Cleared in each pass, so the count below means exactly one report per failed load. After
        // the loop the list holds the report for missing.bmp, the last name.
        errors.clear();
        files.queue = {dir.filePath(name)};
        QTest::mouseClick(editor->LoadBtn, Qt::LeftButton);
        ASSERT_EQ(errors.size(), 1) << name.toStdString();
        EXPECT_FALSE(errors[0].isEmpty());
        EXPECT_EQ(editor->Image1->Picture(), shown) << name.toStdString();
        EXPECT_TRUE(editor->isVisible());
    }
    EXPECT_TRUE(errors[0].contains("missing.bmp")) << errors[0].toStdString();
}

TEST_F(PropertyEditorGui, SavingProposesAFreeNameAndSkipsAnEmptyPicture)
{
    auto editor = pictureEditor();
    QTest::mouseClick(editor->SaveBtn, Qt::LeftButton);
    EXPECT_TRUE(files.requests.isEmpty()) << "an empty picture opens no dialog";

    editor->Image1->SetPicture(halves());
    // Points the dialog at the test's folder, where Picture.bmp is created below to occupy the
    // first proposal.
    save.InitialDir = dir.path();
    // Nothing is queued, so the request is recorded and then cancelled, and no file is written.
    // The second save therefore differs just by the file created in between.
    QTest::mouseClick(editor->SaveBtn, Qt::LeftButton);
    ASSERT_EQ(files.requests.size(), 1);
    EXPECT_EQ(files.requests[0].fileName, "Picture");
    EXPECT_EQ(files.requests[0].title, "Save Picture");
    EXPECT_EQ(files.requests[0].directory, dir.path());
    EXPECT_EQ(files.requests[0].filter,
              "Bitmap images (*.bmp)|*.bmp|PNG images (*.png)|*.png|JPEG images (*.jpg, *.jpeg)|*.jpg;*.jpeg|"
              "GIF images (*.gif)|*.gif|Metafiles (*.emf, *.wmf)|*.emf;*.wmf");
    EXPECT_EQ(save.DefaultExt, "bmp");

    // An empty file is enough, as the name being taken is what moves the proposal from "Picture"
    // to "Picture1".
    QFile taken(dir.filePath("Picture.bmp"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    QTest::mouseClick(editor->SaveBtn, Qt::LeftButton);
    ASSERT_EQ(files.requests.size(), 2);
    EXPECT_EQ(files.requests[1].fileName, "Picture1");
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(PropertyEditorGui, FailedWritesShowTheirErrorAndKeepTheDialogOpen)
{
    auto editor = pictureEditor();
    editor->Image1->SetPicture(halves());
    // A plain file standing where a folder is needed makes plain/x.png impossible to create,
    // whatever rights the test runs with.
    QFile notAFolder(dir.filePath("plain"));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    // Two ways to fail: a kind that is expected not to be written, and a path that cannot be
    // opened.
    for (const QString &target : QStringList{dir.filePath("x.wmf"), dir.filePath("plain/x.png")}) {
        prompts.clear();
        files.queue = {target};
        QTest::mouseClick(editor->SaveBtn, Qt::LeftButton);
        ASSERT_EQ(prompts.size(), 1) << target.toStdString();
        EXPECT_TRUE(prompts[0].Message.startsWith("Cannot write the file.\nMessage:\n\n"))
            << prompts[0].Message.toStdString();
        // Some text must follow the fixed heading, so the cause of the failure is not lost.
        EXPECT_GT(prompts[0].Message.size(), QString("Cannot write the file.\nMessage:\n\n").size());
        EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
        EXPECT_EQ(prompts[0].Buttons, MB_OK);
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_TRUE(editor->isVisible());
        // A failed write is shown as a prompt and must not reach the control error handler as
        // well, unlike a failed load.
        EXPECT_TRUE(errors.isEmpty()) << "no second message";
    }
    EXPECT_TRUE(prompts[0].Message.contains("plain/x.png")) << prompts[0].Message.toStdString();
}

TEST_F(PropertyEditorInterop, SavedPicturesAreOfTheKindTheirNamesSay)
{
    auto editor = pictureEditor();
    editor->Image1->SetPicture(halves());
    // The upper case in x.PNG checks that the kind is found whatever the case of the extension.
    const struct {
        QString name;
        QString fileSays;     // in the output of `file`
        QString identifySays; // format named by `identify`; empty: not read
    } cases[] = {
        {"x.PNG", "PNG image data", "PNG"},         {"x.jpg", "JPEG image data", "JPEG"},
        {"x.gif", "GIF image data", "GIF"},         {"x.bmp", "PC bitmap", "BMP3"},
        {"x.emf", "Windows Enhanced Metafile", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = dir.filePath(c.name);
        files.queue = {path};
        QTest::mouseClick(editor->SaveBtn, Qt::LeftButton);
        EXPECT_TRUE(prompts.isEmpty());
        ASSERT_TRUE(QFile::exists(path));
        // With -b the path is left out of the output, so a match cannot come from the file name.
        EXPECT_TRUE(runOutput("file", {"-b", path}).contains(c.fileSays));
        if (!c.identifySays.isEmpty()) {
            // %2 is filled in twice, for width and height, giving for example "PNG 32 32".
            EXPECT_EQ(runOutput("identify", {"-format", "%m %w %h", path}),
                      QString("%1 %2 %2").arg(c.identifySays).arg(kSide));
        }
    }
}

TEST_F(PropertyEditorGui, FileDialogsStartWhereTheLastFileWasChosen)
{
    QDir(dir.path()).mkpath("texts");
    const QString folder = dir.filePath("texts");
    const QString source = folder + "/note.txt";
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("note\n");
    file.close();

    auto editor = textEditor();
    // The first name answers the load, and the empty one cancels the save, which is enough to see
    // where the save dialog would start.
    files.queue = {source, ""};
    QTest::mouseClick(editor->LoadBtn, Qt::LeftButton);
    EXPECT_EQ(files.requests[0].fileName, "") << "the open dialog starts without a name";
    QTest::mouseClick(editor->SaveBtn, Qt::LeftButton);
    ASSERT_EQ(files.requests.size(), 2);
    EXPECT_EQ(files.requests[1].directory, folder);
    EXPECT_EQ(open.InitialDir, folder);

    // In picture mode too, and a saved file moves both dialogs.
    auto pictures = pictureEditor();
    pictures->Image1->SetPicture(halves());
    files.queue = {dir.filePath("out.png")};
    QTest::mouseClick(pictures->SaveBtn, Qt::LeftButton);
    // Still the folder of the loaded text: the cancelled save did not move it, and the new editor
    // shares the dialogs. The request is recorded before the answer takes effect.
    EXPECT_EQ(files.requests.last().directory, folder);
    EXPECT_EQ(open.InitialDir, dir.path());
    EXPECT_EQ(save.InitialDir, dir.path());
}

TEST_F(PropertyEditorGui, TextLoadsSavesAndClears)
{
    const QString cyrillic = QString::fromUtf8("Звіт за березень\nСума: 12,5 €");
    // Three encodings: UTF-8 without a mark, text behind a preamble, and single-byte text that is
    // not valid UTF-8, where 0xE9 must become é. The expected texts also show that a final line
    // break is dropped and CRLF becomes one newline.
    const struct {
        const char *name;
        QByteArray bytes;
        QString text;
    } sources[] = {
        {"utf8.txt", cyrillic.toUtf8() + "\n", cyrillic},
        {"bom.txt", TEncoding::Unicode()->GetPreamble() + TEncoding::Unicode()->GetBytes(cyrillic), cyrillic},
        {"ansi.txt", QByteArray("Caf\xe9\r\nna\xefve\r\n"), QString::fromUtf8("Café\nnaïve")},
    };
    auto editor = textEditor();
    EXPECT_FALSE(editor->PictureMode());
    for (const auto &s : sources) {
        const QString path = dir.filePath(s.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(s.bytes);
        file.close();
        files.queue = {path};
        QTest::mouseClick(editor->LoadBtn, Qt::LeftButton);
        EXPECT_EQ(editor->Memo1->toPlainText(), s.text) << s.name;
    }
    EXPECT_EQ(files.requests.last().title, "Load Text");
    EXPECT_EQ(files.requests.last().filter, "Text files (*.txt)|*.txt|All files (*.*)|*.*");

    // Ctrl+A takes the whole text.
    editor->Memo1->setPlainText(cyrillic);
    editor->Memo1->setFocus();
    // Starts with nothing selected, so the selection checked below comes from Ctrl+A alone.
    editor->Memo1->moveCursor(QTextCursor::Start);
    QTest::keyClick(editor->Memo1, Qt::Key_A, Qt::ControlModifier);
    // Qt separates the lines of a selection with U+2029 instead of a newline, hence the
    // replacement.
    EXPECT_EQ(editor->Memo1->textCursor().selectedText().replace(QChar(0x2029), '\n'), cyrillic);
    keepArtefact(grabImage(editor.get()), "designer", "property-editor-text");

    // Saved as UTF-8 that another program reads back as typed.
    const QString saved = dir.filePath("saved.txt");
    files.queue = {saved};
    QTest::mouseClick(editor->SaveBtn, Qt::LeftButton);
    EXPECT_EQ(files.requests.last().title, "Save Text");
    EXPECT_EQ(save.DefaultExt, "txt");
    EXPECT_EQ(files.requests.last().fileName, "");
    // Python's strict decoding fails on invalid UTF-8, and writing to the buffer avoids the
    // console's encoding. Text mode turns CRLF into a newline, so the kind of line break in the
    // file is not checked.
    const ProgramRun run = runWithTimeLimit(
        "/usr/bin/python3",
        {"-c",
         "import sys; sys.stdout.buffer.write(open(sys.argv[1], encoding='utf-8').read()"
         ".encode('utf-8'))",
         saved},
        60000);
    ASSERT_TRUE(run.succeeded()) << run.err.toStdString();
    // The saved file ends with a line break that the memo does not contain, the counterpart of the
    // one dropped on loading.
    EXPECT_EQ(QString::fromUtf8(run.out), cyrillic + "\n");

    QTest::mouseClick(editor->ClearBtn, Qt::LeftButton);
    EXPECT_TRUE(editor->Memo1->toPlainText().isEmpty());
}

TEST_F(PropertyEditorGui, F1FromEveryControlShowsTheReportBuildersTopic)
{
    HelpRecorder help;
    auto text = textEditor();
    text->Memo1->setFocus();
    QTest::keyClick(text->Memo1, Qt::Key_F1);
    text->OKBtn->setFocus();
    QTest::keyClick(text->OKBtn, Qt::Key_F1);
    auto picture = pictureEditor();
    picture->StretchCheck->setFocus();
    QTest::keyClick(picture->StretchCheck, Qt::Key_F1);
    picture->LoadBtn->setFocus();
    QTest::keyClick(picture->LoadBtn, Qt::Key_F1);
    // Four key presses, two in each mode, must give four topics: none lost and none reported
    // twice.
    EXPECT_EQ(help.topics, QStringList(4, QStringLiteral("report-builder")));
    EXPECT_TRUE(text->isVisible());
    EXPECT_TRUE(picture->isVisible());
}

TEST_F(PropertyEditorGui, ResizingKeepsTheButtonsMarginAndAMinimumSize)
{
    for (const bool picture : {true, false}) {
        auto editor = picture ? pictureEditor() : textEditor();
        EXPECT_EQ(editor->width(), 416);
        editor->resize(600, 400);
        // Lets pending layout events run before positions are read.
        QCoreApplication::processEvents();
        // geometry().right() is the last pixel inside the button, hence the extra 1. The right
        // margin must equal the top margin of the first button, taken from LoadBtn's y.
        for (TWZButton *b : {editor->LoadBtn, editor->SaveBtn, editor->ClearBtn, editor->OKBtn, editor->CancelBtn})
            EXPECT_EQ(600 - b->geometry().right() - 1, editor->LoadBtn->y()) << b->objectName().toStdString();
        EXPECT_EQ(editor->OKBtn->y(), 132);
        // The content follows every edge.
        QWidget *content = picture ? static_cast<QWidget *>(editor->Image1) : editor->Memo1;
        // For a picture this puts the last row at 386, since 400 - 386 - 1 = 13.
        EXPECT_EQ(400 - content->geometry().bottom() - 1, picture ? 13 : 9);
        EXPECT_EQ(600 - content->geometry().right() - 1, picture ? 126 : 123);
        keepArtefact(grabImage(editor.get()), "designer",
                     picture ? "property-editor-picture-wide" : "property-editor-text-wide");

        // Far below the minimum, so the editor must stop at its smallest size in both directions.
        editor->resize(100, 100);
        QCoreApplication::processEvents();
        EXPECT_EQ(editor->size(), QSize(TPropEdFrm::MinWidth, TPropEdFrm::MinHeight));
    }
}

TEST_F(PropertyEditorGui, CallersGetTheContentOnlyOnOk)
{
    for (const bool ok : {false, true}) {
        QString text = "old";
        // Set up before the call, because EditTextProperty returns its result once the editor has
        // closed. The lambda plays the user meanwhile.
        whenShown<TPropEdFrm>([ok](TPropEdFrm *editor) {
            EXPECT_FALSE(editor->PictureMode());
            EXPECT_EQ(editor->Memo1->toPlainText(), "old");
            editor->Memo1->setPlainText("new\nlines");
            QTest::mouseClick(ok ? editor->OKBtn : editor->CancelBtn, Qt::LeftButton);
        });
        EXPECT_EQ(EditTextProperty(nullptr, "Description", text), ok);
        // The memo was changed in both passes, so on Cancel the caller's text must still be "old".
        EXPECT_EQ(text, ok ? "new\nlines" : "old");
    }
    QImage picture = halves();
    whenShown<TPropEdFrm>([](TPropEdFrm *editor) {
        EXPECT_TRUE(editor->PictureMode());
        EXPECT_FALSE(editor->Memo1->isVisible());
        QTest::mouseClick(editor->ClearBtn, Qt::LeftButton);
        QTest::mouseClick(editor->OKBtn, Qt::LeftButton);
    });
    // An emptied picture confirmed with OK is a result, not a cancel: the call returns true and
    // the caller's image becomes null.
    EXPECT_TRUE(EditPictureProperty(nullptr, "Picture", picture));
    EXPECT_TRUE(picture.isNull());
}
