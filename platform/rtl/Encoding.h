#pragma once

// Text encodings: UTF-8, UTF-16 in both byte orders, 7-bit ASCII and the
// 8-bit code pages that stand in for the ANSI and OEM pages (Windows-1252
// and CP437 unless configured otherwise). Instances are process-wide
// singletons that are never freed; callers hold plain pointers.

#include <QByteArray>
#include <QString>

#include <string>

namespace tabulix {

class TEncoding {
public:
    virtual ~TEncoding();
    TEncoding(const TEncoding &) = delete;
    TEncoding &operator=(const TEncoding &) = delete;

    static const TEncoding *UTF8();             // 65001
    static const TEncoding *Unicode();          // 1200, UTF-16 little-endian
    static const TEncoding *BigEndianUnicode(); // 1201
    static const TEncoding *ASCII();            // 20127, 7-bit
    static const TEncoding *ANSI();             // the configured ANSI page (1252 by default)
    static const TEncoding *OEM();              // the configured OEM page (437 by default)

    // The encoding of a Windows code page number. 1252, 437, 65001, 1200,
    // 1201 and 20127 are built in; other single-byte pages come from the C
    // library's converters when it has them. Raises ENotSupported otherwise.
    static const TEncoding *GetEncoding(int codePage);
    // Whether GetEncoding(codePage) would succeed.
    static bool IsCodePageSupported(int codePage);

    // Choose the pages behind ANSI() and OEM(). An unsupported page leaves
    // the default (1252 resp. 437) in force and returns false, so that text
    // is still read and written with a known table rather than failing.
    static bool SetANSICodePage(int codePage);
    static bool SetOEMCodePage(int codePage);
    static int ANSICodePage();
    static int OEMCodePage();

    // The encoding whose byte-order mark starts `bytes` (UTF-8, UTF-16LE,
    // UTF-16BE), with the mark's length in *preambleLength; nullptr and 0
    // when there is none.
    static const TEncoding *DetectBOM(const QByteArray &bytes, int *preambleLength = nullptr);

    // Decodes `bytes`: a byte-order mark chooses the encoding and is
    // dropped; without one `defaultEncoding` is used (ANSI() when null).
    // The encoding used is stored in *used when given.
    static QString DecodeText(const QByteArray &bytes, const TEncoding *defaultEncoding = nullptr,
                              const TEncoding **used = nullptr);

    virtual QByteArray GetBytes(const QString &text) const = 0;
    // Appends what GetBytes gives for the text.
    virtual void AppendBytes(const QString &text, std::string &out) const;
    virtual QString GetString(const QByteArray &bytes) const = 0;
    // The byte-order mark written before text in this encoding; empty for
    // the 8-bit pages.
    virtual QByteArray GetPreamble() const;

    int CodePage() const { return m_codePage; }
    const QString &Name() const { return m_name; }
    bool IsSingleByte() const { return m_singleByte; }

protected:
    TEncoding(int codePage, QString name, bool singleByte);

private:
    int m_codePage;
    QString m_name;
    bool m_singleByte;
};

} // namespace tabulix
