/*
 * Takes images from their four sources, embedded, database field, file and file icon, through
 * template streaming, page records and drawing. The fixture puts objects on a band of the report
 * and files into a private folder. Results are judged by the inked area: pictures get sizes that
 * differ from their object, so the size and place of the ink tell which picture was drawn and how.
 * Embedded pictures stay in the object, while data and file pictures are loaded for a drawing or
 * measurement and dropped again. The last tests cover classes that only keep their properties,
 * class registration, and clean-up on deletion.
 */
#include "DataTestSupport.h"
#include "DrawingTestSupport.h"
#include "tests/support/TestSupport.h"

#include "platform/classes/ComponentStream.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Exceptions.h"
#include "wzreport/engine/wzImage.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzLegacyObjects.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Left half red, right half blue.
QImage twoColours(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, x < w / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return image;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // The highest quality keeps JPEG colours close enough for nearColour; an exact comparison
    // would still fail.
    writer.setQuality(100);
    EXPECT_TRUE(writer.write(image)) << format;
    return bytes;
}

QImage solid(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// An icon file holding the images given, each as Qt writes a one-image icon.
QByteArray iconFile(const QList<QImage> &images)
{
    // Six bytes of header: a zero word, type 1 for icons, and the number of images.
    QByteArray header(6, '\0');
    qToLittleEndian<quint16>(1, header.data() + 2);
    qToLittleEndian<quint16>(quint16(images.size()), header.data() + 4);
    QByteArray entries;
    QByteArray data;
    // Image data begins behind the header and one 16-byte entry for each image, so at 6 + 32 = 38
    // for two.
    const int dataStart = 6 + 16 * int(images.size());
    for (const QImage &image : images) {
        const QByteArray single = encoded(image, "ico");
        QByteArray entry = single.mid(6, 16);
        const quint32 size = qFromLittleEndian<quint32>(single.constData() + 6 + 8);
        const quint32 offset = qFromLittleEndian<quint32>(single.constData() + 6 + 12);
        // The offset copied with the entry is right only for the one-image file. It is replaced by
        // the place the data gets here, so this has to happen before the data is appended.
        qToLittleEndian<quint32>(quint32(dataStart + data.size()), entry.data() + 12);
        entries += entry;
        data += single.mid(offset, size);
    }
    return header + entries + data;
}

// Each channel may be off by less than 40, which allows for lossy JPEG but still tells red from
// blue.
bool nearColour(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40
        && std::abs(qBlue(a) - qBlue(b)) < 40;
}

class ImageTest : public DrawingTest {
protected:
    // Creates the object under band 4 and returns a reference; the tests do not delete it.
    template <class T = TWZImage>
    T &image(int w = 100, int h = 100)
    {
        auto *i = new T(report.Bands[4]);
        i->SetWidthPix(w);
        i->SetHeightPix(h);
        return *i;
    }
    // The file is closed when the function returns, so its bytes are complete before anyone opens
    // the returned path.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(home.dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    PrivateHome home;
};

TEST_F(ImageTest, PropertiesSettersAndTheirStreamedForm)
{
    TWZImage &i = image();
    EXPECT_EQ(i.Name(), QStringLiteral("Image1"));
    // Neither the size nor the two halves are symmetrical, so a swapped or mirrored picture would
    // not compare equal.
    const QImage picture = twoColours(120, 80);
    i.AssignPicture(&picture);
    EXPECT_EQ(i.Source(), QStringLiteral("(120 x 80)"));
    EXPECT_TRUE(report.Modified());

    // Stretch and AutoSize exclude each other, also through undo commands.
    {
        // With the recorder in place and the builder loaded, the setters go out as undo commands.
        // The one set last wins, and AutoSize is left on for the copy checked below.
        RecordingCommands commands;
        report.LoadBuilder();
        i.SetAutoSize(true);
        i.SetStretch(true);
        EXPECT_TRUE(i.Stretch());
        EXPECT_FALSE(i.AutoSize());
        i.SetAutoSize(true);
        EXPECT_FALSE(i.Stretch());
        i.SetImageType(itJPEG);
        ASSERT_FALSE(commands.calls.isEmpty());
        EXPECT_EQ(commands.calls.last().kind, pckImageType);
        EXPECT_EQ(i.ImageType(), itJPEG);
        report.UnloadBuilder();
    }

    const QString text = WriteComponentText(&i);
    EXPECT_TRUE(text.contains(QStringLiteral("Bitmap.Data = {"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ImageType = itJPEG"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("SourceType = 0"))) << text.toStdString();
    TWZImage copy(report.Bands[5]);
    ReadComponentText(text, &copy);
    // The loaded picture may have another pixel format, so both sides are brought to RGB32 before
    // comparing.
    EXPECT_EQ(copy.Bitmap()->Image().convertToFormat(QImage::Format_RGB32), picture);
    EXPECT_EQ(copy.Source(), QStringLiteral("(120 x 80)"));
    EXPECT_TRUE(copy.AutoSize());

    // The binary template form carries the same picture.
    QBuffer binary;
    binary.open(QIODevice::ReadWrite);
    WriteComponent(binary, &i);
    binary.seek(0);
    TWZImage fromBinary(report.Bands[6]);
    ReadComponent(binary, &fromBinary);
    EXPECT_EQ(fromBinary.Bitmap()->Image().convertToFormat(QImage::Format_RGB32), picture);

    // Assign copies the picture but not where it comes from.
    TWZFileImage file(report.Bands[5]);
    file.Assign(&i);
    // The source type belongs to the class: 0 embedded, 1 data, 2 file, 3 file icon. The assigned
    // picture does not turn the file image into an embedded one.
    EXPECT_EQ(file.SourceType(), 2);
    EXPECT_EQ(file.Bitmap()->Width(), 120);

    QImage empty;
    i.AssignPicture(&empty);
    EXPECT_EQ(i.Source(), QString());
    EXPECT_TRUE(i.Bitmap()->Empty());
    EXPECT_FALSE(WriteComponentText(&i).contains(QStringLiteral("Bitmap")));

    // What each subclass leaves out.
    TWZDBImage data(report.Bands[5]);
    TWZFileIcon icon(report.Bands[5]);
    EXPECT_EQ(data.SourceType(), 1);
    EXPECT_EQ(icon.SourceType(), 3);
    EXPECT_EQ(icon.IconIndex(), -1);
    // Given a picture on purpose, to show that a data image does not save it; the same holds for
    // the file image, which still has the one it was assigned.
    data.Bitmap()->SetImage(picture);
    icon.SetTransparent(true);
    const QString dataText = WriteComponentText(&data);
    EXPECT_FALSE(dataText.contains(QStringLiteral("Bitmap"))) << dataText.toStdString();
    EXPECT_TRUE(dataText.contains(QStringLiteral("SourceType = 1")));
    for (const char *absent : {"SourceType", "Transparent", "IconIndex", "Bitmap"})
        EXPECT_FALSE(WriteComponentText(&icon).contains(QLatin1String(absent))) << absent;
    for (const char *absent : {"SourceType", "Bitmap"})
        EXPECT_FALSE(WriteComponentText(&file).contains(QLatin1String(absent))) << absent;
}

TEST_F(ImageTest, DamagedEmbeddedPicturesLoadEmptyAndSaveUnchanged)
{
    // A count beyond the data, and bytes that are no picture.
    for (const char *data : {"FF000000424D", "04000000DEADBEEF"}) {
        const QString text = QStringLiteral("object Image9: TWZImage\n  Bitmap.Data = {%1}\n  SourceType = 0\nend\n")
                                 .arg(QLatin1String(data));
        TWZImage i(report.Bands[4]);
        ReadComponentText(text, &i);
        EXPECT_TRUE(i.Bitmap()->Empty()) << data;
        // The bytes are kept although no picture came of them, so saving a template does not lose
        // data that could not be read.
        EXPECT_TRUE(WriteComponentText(&i).contains(QLatin1String(data))) << data;
    }
}

TEST_F(ImageTest, PicturesAreCroppedCentredOrStretched)
{
    // Twice as wide as the object, so an unscaled drawing shows only the red columns 0 to 99.
    // Centring before cropping would show columns 50 to 149 and turn the right edge blue;
    // stretching halves the width and puts blue from 50 on.
    const QImage picture = twoColours(200, 100);
    struct Case {
        const char *what;
        bool stretch, center, autoSize;
        QRgb left, right;
    };
    const Case cases[] = {
        {"cropped to the left half", false, false, false, qRgb(255, 0, 0), qRgb(255, 0, 0)},
        {"cropped first, then centred", false, true, false, qRgb(255, 0, 0), qRgb(255, 0, 0)},
        {"stretched", true, false, false, qRgb(255, 0, 0), qRgb(0, 0, 255)},
    };
    for (const Case &c : cases) {
        TWZImage &i = image();
        i.AssignPicture(&picture);
        i.SetStretch(c.stretch);
        i.SetCenter(c.center);
        const QImage out = draw(i);
        EXPECT_EQ(out.pixel(2, 50), c.left) << c.what;
        EXPECT_EQ(out.pixel(97, 50), c.right) << c.what;
    }

    // A small picture centred; transparency leaves out the bottom-left colour.
    TWZImage &small = image();
    // Centred at (100 - 20) / 2 = 40, the black pixel lands on (50, 50). The bottom-left pixel is
    // green, so transparency removes all but the black one.
    QImage dot = solid(20, 20, qRgb(0, 255, 0));
    dot.setPixel(10, 10, qRgb(0, 0, 0));
    small.AssignPicture(&dot);
    small.SetCenter(true);
    EXPECT_EQ(inkBounds(draw(small)), QRect(40, 40, 20, 20));
    small.SetTransparent(true);
    EXPECT_EQ(inked(draw(small)), QList<QPoint>{QPoint(50, 50)});
}

TEST_F(ImageTest, AutoSizeFitsThePictureAndTheFrame)
{
    TWZImage &i = image(10, 10);
    const QImage picture = twoColours(64, 48);
    i.AssignPicture(&picture);
    i.SetFrame(wzFrameLeft | wzFrameBottom);
    i.SetPenWidth(3);
    // Without AutoSize the bounds come back unchanged, whatever the size of the picture.
    EXPECT_EQ(i.AdjustBounds(nullptr, false), i.ClientRect());
    i.SetAutoSize(true);
    const QRect r = i.AdjustBounds(nullptr, true);
    // One framed side in each direction adds the pen width once: 64 + 3 = 67 and 48 + 3 = 51.
    EXPECT_EQ(r.size(), QSize(67, 51));
    EXPECT_EQ(QSize(i.WidthPix(), i.HeightPix()), QSize(67, 51));
    EXPECT_FALSE(i.Bitmap()->Empty()); // an embedded picture stays

    // A file picture is loaded for the measure and dropped again.
    TWZFileImage &f = image<TWZFileImage>(10, 10);
    f.SetSource(writeFile("p.png", encoded(picture, "png")));
    f.SetAutoSize(true);
    // Measuring has to load the file, but neither the object state nor the emptiness of the bitmap
    // may differ afterwards.
    f.SetObjectState(osDesign);
    EXPECT_EQ(f.AdjustBounds(nullptr, true).size(), QSize(64, 48));
    EXPECT_EQ(f.ObjectState(), osDesign);
    EXPECT_TRUE(f.Bitmap()->Empty());
}

TEST_F(ImageTest, DataImagesOverASQLiteTable)
{
    const QByteArray jpeg = encoded(solid(40, 30, qRgb(0, 0, 255)), "jpeg");
    const QByteArray png = encoded(solid(40, 30, qRgb(255, 0, 0)), "png");
    // Eight bytes stand in front of the PNG, so its signature is not at the start of the field and
    // has to be found behind them.
    const QByteArray ole = QByteArray("\x01\x00\x00\x01\x00\x00\x00\x00", 8) + png;
    SqliteFixture db(home.dir.filePath("pictures.sqlite"));
    db.exec("create table t(id integer, pic blob)");
    // One row for each case: a plain JPEG, a wrapped PNG, a byte that is no picture, and an empty
    // field.
    db.insertBlobs("insert into t values (?, ?)", {{1, jpeg}, {2, ole}, {3, QByteArray("x")}, {4, QByteArray()}});
    openSQLiteReportData(report, db.path(), QStringLiteral("select id, pic from t order by id"));

    TWZDBImage &i = image<TWZDBImage>(50, 50);
    i.SetSource(QStringLiteral("pic"));
    QStringList seen;
    TwzReportDataOptions &data = *report.DataOptions();
    data.DatasetFirst();
    // Moves on after each drawing. A picture kept from row 2 would show up in the last two rows,
    // which must stay blank.
    for (int row = 0; row < 4; ++row, data.DatasetNext()) {
        const QImage out = draw(i);
        const QRect ink = inkBounds(out);
        seen << QStringLiteral("%1x%2").arg(ink.width()).arg(ink.height());
        if (row < 2) {
            EXPECT_TRUE(nearColour(out.pixel(5, 5), row == 0 ? qRgb(0, 0, 255) : qRgb(255, 0, 0))) << row;
        }
        EXPECT_TRUE(i.Bitmap()->Empty()) << "data pictures are loaded afresh";
    }
    EXPECT_EQ(seen, (QStringList{"40x30", "40x30", "0x0", "0x0"}));

    // A kind asked for that the bytes are not, and nothing in design.
    data.DatasetFirst();
    // The first row holds a JPEG. A fixed type is not replaced by detection, so nothing is drawn.
    i.SetImageType(itPNG);
    EXPECT_TRUE(inked(draw(i)).isEmpty());
    i.SetImageType(itAutoDetect);
    EXPECT_TRUE(inked(draw(i, osDesign)).size() < 50 * 4); // design marks only

    i.SetSource(QStringLiteral("nosuchfield"));
    // An unreadable picture is passed over in silence, but a field that does not exist is an
    // error.
    EXPECT_FALSE(errorOf([&] { draw(i); }).isEmpty());
}

TEST_F(ImageTest, FileImagesReadRegularFilesFromTheTemplateFolder)
{
    writeFile("logo.png", encoded(solid(30, 20, qRgb(0, 128, 0)), "png"));
    // Qt reads GIF but does not write it, so the bytes come from a helper and not from encoded().
    writeFile("logo.gif", encodeGif(solid(30, 20, qRgb(0, 128, 0))));
    // Relative names such as logo.png are looked up in the folder of this file, which itself need
    // not exist.
    report.SetTemplateFileName(home.dir.filePath("report.wzr"));
    TWZFileImage &f = image<TWZFileImage>(50, 50);
    struct Case {
        const char *source;
        TWZImageType type;
        QSize shown;
    };
    // The key is the expression without its equals sign.
    expressions.values[QStringLiteral("'logo' + '.png'")] = QStringLiteral("logo.png");
    // /dev/zero can be opened but has no end, so reading it whole would never finish. It must be
    // refused with a fixed type as well as with detection. No case here may throw; a file that
    // cannot be used just leaves the object blank.
    const Case cases[] = {
        {" logo.png ", itAutoDetect, QSize(30, 20)},
        {"='logo' + '.png'", itAutoDetect, QSize(30, 20)},
        {"logo.gif", itGIF, QSize(30, 20)},
        {"logo.gif", itJPEG, QSize(0, 0)},
        {"missing.png", itAutoDetect, QSize(0, 0)},
        {"/dev/zero", itAutoDetect, QSize(0, 0)},
        {"/dev/zero", itBitmap, QSize(0, 0)},
        {"", itAutoDetect, QSize(0, 0)},
    };
    for (const Case &c : cases) {
        f.SetSource(QString::fromLatin1(c.source));
        f.SetImageType(c.type);
        EXPECT_EQ(inkBounds(draw(f)).size(), c.shown) << c.source;
    }
    f.SetSource(home.dir.path());
    EXPECT_TRUE(inked(draw(f)).isEmpty());
}

TEST_F(ImageTest, FileIconsFromTheIconThemeAndIconFiles)
{
    // The two images differ in size as well as colour, so the inked size tells which index was
    // taken.
    const QString ico = writeFile("two.ico", iconFile({solid(16, 16, qRgb(255, 0, 0)), solid(24, 24, qRgb(0, 0, 255))}));
    const QString text = writeFile("notes.txt", "hello");
    TWZFileIcon &icon = image<TWZFileIcon>(64, 64);
    const auto shown = [&](const QString &source, int index) {
        icon.SetSource(source);
        icon.SetIconIndex(index);
        return inkBounds(draw(icon)).size();
    };
    EXPECT_EQ(shown(ico, 0), QSize(16, 16));
    EXPECT_EQ(shown(ico, 1), QSize(24, 24));
    // The object still has index 1 from the call before, the blue image.
    EXPECT_TRUE(nearColour(draw(icon).pixel(5, 5), qRgb(0, 0, 255)));
    // The theme's icon of the file's type: small below -1, the usual size
    // at -1, and also for an index of a file that is no icon file.
    const QSize small = shown(text, -2);
    // The size at index -1 is compared with the later result and not fixed to a number, since it
    // depends on the icon theme.
    const QSize usual = shown(text, -1);
    EXPECT_GT(small.width(), 0);
    EXPECT_LE(small.width(), 16);
    EXPECT_GT(usual.width(), 16);
    EXPECT_EQ(shown(text, 0), usual);
    EXPECT_GT(shown(home.dir.path(), -1).width(), 16); // a folder
    // Exists but is no regular file, so it gets no icon, just like a file that is gone.
    EXPECT_EQ(shown(QStringLiteral("/dev/null"), -1), QSize(0, 0));
    EXPECT_EQ(shown(home.dir.filePath("gone.txt"), -1), QSize(0, 0));
}

TEST_F(ImageTest, PageRecordsCarryTheBitmap)
{
    TWZImage &i = image(80, 60);
    const QImage picture = twoColours(40, 30);
    i.AssignPicture(&picture);
    i.SetCenter(true);
    i.SetTransparent(true);
    const qint64 at = write(i, 104, QRect(5, 5, 80, 60));

    QRect rect;
    auto read = DrawingTest::read<TWZImage>(at, osReading, nullptr, &rect);
    EXPECT_EQ(rect, QRect(5, 5, 80, 60));
    EXPECT_TRUE(read->Center());
    EXPECT_TRUE(read->Transparent());
    EXPECT_FALSE(read->Stretch());
    EXPECT_EQ(read->Bitmap()->Image().convertToFormat(QImage::Format_RGB32), picture);
    // The bitmap is the last thing in the record, so a wrong length would leave the position off
    // the end.
    EXPECT_EQ(stream.pos(), stream.size());

    QImage page = whiteImage(100, 100);
    TCanvas canvas(&page);
    DrawingTest::read<TWZImage>(at, osDrawing, &canvas);
    // Centred; transparent, so the red of the bottom-left corner is left out.
    EXPECT_EQ(inkBounds(page), QRect(5 + 20 + 20, 5 + 15, 20, 30));

    // An image without a picture ends its record after the flags.
    TWZImage &none = image();
    const qint64 emptyAt = write(none, 104, QRect(0, 0, 10, 10));
    DrawingTest::read<TWZImage>(emptyAt);
    EXPECT_EQ(stream.pos(), stream.size());

    // A record of an engine before version 3: no auto-size flag, and
    // texts counted in bytes.
    const QByteArray bmp = TPicture(picture).toData(gkBitmap);
    const auto writeOld = [&](qint32 pictureKind) {
        // Reading has moved the position, so each old record is put at the end of the stream.
        stream.seek(stream.size());
        const qint64 start = stream.pos();
        TWZPageRecordWriter w(stream);
        w.WriteInt32(104);
        w.WriteBool(true);
        w.WriteRect(QRect(0, 0, 50, 40));
        // The last 0 is the byte count of an empty link, so no text follows it.
        for (qint32 value : {0, 0, 0, 0, 1, 0, 0}) // brush, frame, pen, pen style and width, link type, link
            w.WriteInt32(value);
        w.WriteBool(false);
        w.WriteBool(true);
        w.WriteBool(false);
        w.WriteInt32(1);
        // Kind 0 is read as a bitmap. With kind 1 the picture stays empty although the same bytes
        // follow.
        w.WriteInt32(pictureKind);
        w.WriteBytes(bmp);
        return start;
    };
    const qint64 oldAt = writeOld(0);
    const qint64 otherKindAt = writeOld(1);
    report.SetStatic(true);
    report.ReportOptions()->SetEngineVersion(QStringLiteral("2.5.0.0"));
    auto old = DrawingTest::read<TWZImage>(oldAt);
    EXPECT_TRUE(old->Center());
    EXPECT_FALSE(old->AutoSize());
    EXPECT_EQ(old->Bitmap()->Image().convertToFormat(QImage::Format_RGB32), picture);
    EXPECT_EQ(stream.pos(), otherKindAt);
    EXPECT_TRUE(DrawingTest::read<TWZImage>(otherKindAt)->Bitmap()->Empty());
    report.SetStatic(false);

    // A bitmap length beyond the stream is a damaged record.
    QByteArray bytes = stream.data();
    // Finds the embedded bitmap by its BMP signature; the file length stands two bytes further on,
    // in little-endian order.
    const qsizetype bm = bytes.indexOf("BM", at);
    ASSERT_GT(bm, 0);
    qToLittleEndian<quint32>(0x7FFFFFF0u, bytes.data() + bm + 2);
    stream.buffer() = bytes;
    EXPECT_EQ(errorOf([&] { DrawingTest::read<TWZImage>(at); }), QStringLiteral("WZR-00004: Invalid report structure."));
}

TEST_F(ImageTest, KeptClassesLoadAndPrintBackgroundAndFrameOnly)
{
    const QString text = QStringLiteral(
        "object Barcode1: TWZDBBarcode\n  ShowText = True\n  Text = 'CUSTNO'\n  BarType = 3\n  Angle = 90\n"
        "  BackgroundColor = '#00FF00'\n  LeftMM = 1\n  TopMM = 1\n  WidthMM = 10\n  HeightMM = 10\nend\n");
    TWZDBBarcode barcode(report.Bands[4]);
    ReadComponentText(text, &barcode);
    EXPECT_TRUE(barcode.ShowText());
    EXPECT_EQ(barcode.Text(), QStringLiteral("CUSTNO"));
    EXPECT_EQ(barcode.BarType(), 3);
    EXPECT_EQ(barcode.Angle(), 90);
    // A second report shows that the saved text alone carries the properties.
    TWZReport other;
    TWZDBBarcode copy(other.Bands[4]);
    ReadComponentText(WriteComponentText(&barcode), &copy);
    EXPECT_EQ(copy.Text(), QStringLiteral("CUSTNO"));
    EXPECT_EQ(copy.BarType(), 3);
    const QImage out = draw(barcode);
    // With text and bars left out, the middle of the object shows the plain background.
    EXPECT_EQ(out.pixel(out.width() / 2, out.height() / 2), qRgb(0, 255, 0));

    for (TWZPrintable *kept : std::initializer_list<TWZPrintable *>{
             new TWZChart(report.Bands[4]), new TWZDBChart(report.Bands[4]), new TWZRichText(report.Bands[4]),
             new TWZDBRichText(report.Bands[4])}) {
        kept->SetWidthPix(20);
        kept->SetHeightPix(20);
        kept->SetBackgroundColor(QStringLiteral("#0000FF"));
        EXPECT_EQ(draw(*kept).pixel(10, 10), qRgb(0, 0, 255)) << kept->ClassName().toStdString();
    }
}

TEST_F(ImageTest, ClassesRegisterInTemplateOrder)
{
    RegisterReportClasses();
    // The fixture registered the model classes already; the connection
    // attributes come first in a program.
    const QStringList expected = {"TwzReportDataOptions", "TwzReportReportOptions", "TwzReportPageOptions",
                                  "TWZBand", "TWZLabel", "TWZDBText", "TWZFileText", "TWZExpression", "TWZImage",
                                  "TWZDBImage", "TWZFileImage", "TWZFileIcon", "TWZShape", "TWZCheckbox",
                                  "TWZDBCheckbox", "TWZBarcode", "TWZDBBarcode", "TWZChart", "TWZDBChart",
                                  "TWZRichText", "TWZDBRichText", "TWZReport"};
    QStringList registered;
    // Other registered names are skipped, so only the relative order of the expected ones is
    // compared.
    for (const QString &name : RegisteredClassNames())
        if (expected.contains(name))
            registered << name;
    EXPECT_EQ(registered.join(' ').toStdString(), expected.join(' ').toStdString());
    EXPECT_NE(GetClass(QStringLiteral("TConnectionAttrs")), nullptr);
    // The common base class is not registered, so a template cannot create it by name.
    EXPECT_EQ(GetClass(QStringLiteral("TWZPrintable")), nullptr);
}

TEST_F(ImageTest, DeletedObjectsLeaveTheSecondPassLists)
{
    auto *label = new TWZLabel(report.Bands[4]);
    auto *kept = new TWZLabel(report.Bands[4]);
    report.DoublePassComponents() << label << kept;
    report.DoublePassAnchors() << TDoublePassAnchor{10, label} << TDoublePassAnchor{20, kept};
    // Both lists hold plain pointers. If the destructor did not take the label out, the second
    // pass would use an object that is gone.
    delete label;
    EXPECT_EQ(report.DoublePassComponents(), QList<TWZPrintable *>{kept});
    ASSERT_EQ(report.DoublePassAnchors().size(), 1);
    EXPECT_EQ(report.DoublePassAnchors().first().Component, kept);
}

// The bitmap inside a page record is a BMP file an independent reader takes.
class ImageInterop : public ImageTest {};

TEST_F(ImageInterop, RecordBitmapIsABmpFile)
{
    TWZImage &i = image(80, 60);
    const QImage picture = twoColours(40, 30);
    i.AssignPicture(&picture);
    const qint64 at = write(i, 104, QRect(0, 0, 80, 60));
    const QByteArray bytes = stream.data();
    const qsizetype bm = bytes.indexOf("BM", at);
    ASSERT_GT(bm, 0);
    const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + bm + 2);
    // The length in the BMP header has to lead exactly to the end of the stream, since the picture
    // closes the record.
    EXPECT_EQ(bm + qsizetype(length), bytes.size());
    const QString path = writeFile("record.bmp", bytes.mid(bm, length));
    // Needs the identify program of ImageMagick; without it the ASSERT below ends the test as
    // failed, not skipped.
    const test::ProgramRun identify = test::runWithTimeLimit(
        QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h"), path}, 60000);
    ASSERT_TRUE(identify.succeeded()) << "exit " << identify.exitCode << ": " << identify.err.toStdString();
    // BMP3: the file header and the common information header.
    EXPECT_EQ(QString::fromLatin1(identify.out).trimmed().toStdString(), "BMP3 40 30");
}

} // namespace
