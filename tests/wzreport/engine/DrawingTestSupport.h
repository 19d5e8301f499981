#pragma once

// Page streams and pictures for the drawing tests: records written the way
// page formatting writes them (kind code, then the object's record), read
// back the way page drawing reads them, and pictures to compare.

#include "ReportTestSupport.h"

#include "platform/graphics/Canvas.h"
#include "wzreport/engine/wzDrawing.h"

#include <QBuffer>
#include <QImage>

#include <memory>

namespace tabulix::test {

class DrawingTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        stream.open(QIODevice::ReadWrite);
        report.SetStream(&stream);
        report.SetExpressions(&expressions);
    }

    // Writes the kind code and the object's record at the end of the
    // stream; returns where the kind code starts.
    qint64 write(TWZPrintable &object, qint32 kind, QRect rect, bool visible = true)
    {
        stream.seek(stream.size());
        const qint64 at = stream.pos();
        TWZPageRecordWriter(stream).WriteInt32(kind);
        object.SetObjectState(osWriting);
        object.Draw(nullptr, rect, visible);
        return at;
    }

    // Reads the record at `at` into a fresh object of class T in `state`.
    template <class T>
    std::unique_ptr<T> read(qint64 at, TWZObjectState state = osReading, TCanvas *canvas = nullptr,
                            QRect *rect = nullptr, bool *visible = nullptr)
    {
        stream.seek(at + 4);
        auto object = std::make_unique<T>(&report);
        object->SetObjectState(state);
        QRect r;
        bool v = true;
        object->Draw(canvas, r, v);
        if (rect)
            *rect = r;
        if (visible)
            *visible = v;
        return object;
    }

    qint32 kindAt(qint64 at)
    {
        const qint64 saved = stream.pos();
        stream.seek(at);
        const qint32 kind = TWZPageRecordReader(stream, 4).ReadInt32();
        stream.seek(saved);
        return kind;
    }

    // The object drawn in `state` on a white picture of its size.
    QImage draw(TWZPrintable &o, TWZObjectState state = osLiteDrawing)
    {
        QImage image = whiteImage(o.WidthPix(), o.HeightPix());
        TCanvas canvas(&image);
        o.SetObjectState(state);
        QRect r(0, 0, o.WidthPix(), o.HeightPix());
        bool visible = true;
        o.Draw(&canvas, r, visible);
        return image;
    }

    static QImage whiteImage(int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }

    // The pixels that are not white.
    static QList<QPoint> inked(const QImage &image)
    {
        QList<QPoint> points;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    points << QPoint(x, y);
        return points;
    }

    static QRect inkBounds(const QImage &image)
    {
        QRect bounds;
        for (const QPoint &p : inked(image))
            bounds |= QRect(p, QSize(1, 1));
        return bounds;
    }

    QBuffer stream;
    ScriptedExpressions expressions;
    TWZReport report;
};

} // namespace tabulix::test
