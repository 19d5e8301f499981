// The package of the ODS writer: its folder, the parts written at the start
// and at the end, the font faces and the zipping.

#include "wzcommon/documents/wzOds.h"

#include "platform/graphics/FontFamilies.h"
#include "platform/os/FolderZipper.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/DiskFloor.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "wzcommon/documents/WZXml.h"
#include "wzcommon/documents/wzFormatMaskParser.h"
#include "wzcommon/documents/wzPartBytes.h"
#include "wzcommon/documents/wzSheetText.h"
#include "wzcommon/foundation/wzFileUtils.h"

#include <QDir>
#include <QFileInfo>

namespace tabulix {

namespace {

using partbytes::attr;
using partbytes::num;
using partbytes::text;

// The same bytes go into the mimetype file and into the manifest's entry for "/". OpenDocument
// wants the two to agree, so both take them from here.
const QByteArray mediaType = "application/vnd.oasis.opendocument.spreadsheet";
// Heads each XML part written through writePart, and content.xml, which writeContentPart writes by
// itself. The mimetype file must go without it, as that file may hold nothing but the media type.
const QByteArray odsDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// The namespaces of styles.xml and content.xml: the prefixes the parts use
// and the others an OpenDocument reader customarily finds declared.
const QByteArray documentNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
    " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
    " xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\""
    " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
    " xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
    " xmlns:chart=\"urn:oasis:names:tc:opendocument:xmlns:chart:1.0\""
    " xmlns:dr3d=\"urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0\""
    " xmlns:math=\"http://www.w3.org/1998/Math/MathML\""
    " xmlns:form=\"urn:oasis:names:tc:opendocument:xmlns:form:1.0\""
    " xmlns:script=\"urn:oasis:names:tc:opendocument:xmlns:script:1.0\""
    " xmlns:ooo=\"http://openoffice.org/2004/office\""
    " xmlns:ooow=\"http://openoffice.org/2004/writer\""
    " xmlns:oooc=\"http://openoffice.org/2004/calc\""
    " xmlns:dom=\"http://www.w3.org/2001/xml-events\""
    " xmlns:xforms=\"http://www.w3.org/2002/xforms\""
    " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    " xmlns:rpt=\"http://openoffice.org/2005/report\""
    " xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\""
    " xmlns:xhtml=\"http://www.w3.org/1999/xhtml\""
    " xmlns:grddl=\"http://www.w3.org/2003/g/data-view#\""
    " xmlns:tableooo=\"http://openoffice.org/2009/table\""
    " xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\""
    " xmlns:loext=\"urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0\""
    " xmlns:field=\"urn:openoffice:names:experimental:ooo-ms-interop:xmlns:field:1.0\""
    " xmlns:css3t=\"http://www.w3.org/TR/css3-text/\""
    " office:version=\"1.3\"";

// "#RRGGBB" in capitals, system colours resolved; clNone gives "#FFFFFF".
QByteArray odsColorText(TColor color)
{
    // Resolved first because the channel macros only make sense on a plain RGB value, not on a
    // system colour index.
    const TColor c = ColorToRGB(color);
    // Masks to one byte and pads to two digits, so that a channel of 10 gives "0A" and not "A".
    // Without the padding the text would be shorter than the six digits a colour needs.
    const auto hex = [](int v) { return QByteArray::number(v & 0xFF, 16).rightJustified(2, '0').toUpper(); };
    return '#' + hex(GetRValue(c)) + hex(GetGValue(c)) + hex(GetBValue(c));
}

// Wraps one setting as a config item. The value is inserted as it comes, so a caller passing free
// text must escape it first, as writeSettings does for the name of the active sheet with text().
QByteArray configItem(const char *name, const char *type, const QByteArray &value)
{
    return QByteArray("<config:config-item config:name=\"") + name + "\" config:type=\"" + type + "\">" + value
           + "</config:config-item>";
}

// Booleans are written as the words "true" and "false", the form the config item type "boolean"
// expects, not as 1 and 0.
QByteArray boolItem(const char *name, bool value)
{
    return configItem(name, "boolean", value ? "true" : "false");
}

QByteArray intItem(const char *name, int value)
{
    return configItem(name, "int", num(value));
}

// The type is only a label in the markup: the int is not narrowed or checked here, so callers must
// pass values that fit 16 bits.
QByteArray shortItem(const char *name, int value)
{
    return configItem(name, "short", num(value));
}

// These four items stand both in the entry of each sheet and in the view as a whole, so
// writeSettings takes them from one place and the two stay alike.
QByteArray legacyItems()
{
    return boolItem("AnchoredTextOverflowLegacy", false) + boolItem("LegacySingleLineFontwork", false)
           + boolItem("ConnectorUseSnapRect", false) + boolItem("IgnoreBreakAfterMultilineField", false);
}

// Maps the system's font family class to the words OpenDocument allows for
// style:font-family-generic. A class without a case of its own ends as "system", so the result is
// never null or empty.
const char *genericName(TFontGenericFamily f)
{
    switch (f) {
    case ffRoman: return "roman";
    case ffSwiss: return "swiss";
    case ffModern: return "modern";
    case ffScript: return "script";
    case ffDecorative: return "decorative";
    default: return "system";
    }
}

// Builds the value of one fo:border attribute as width, style and colour. Width value 1 with style
// value 1 in pure red gives "1.4pt solid #FF0000". A side without a line is just "none", with no
// width or colour.
QByteArray borderSide(const TOdsBorder &b)
{
    if (b.Style == ocbsNone)
        return "none";
    // Both tables are indexed by the numeric value of the enums, so their order must follow the
    // order of the enum values. A new enum value needs a new entry and a wider clamp, otherwise it
    // is written as the last entry.
    static const char *const widths[] = {"0.74pt", "1.4pt", "2.1pt"};
    static const char *const styles[] = {"none", "solid", "dashed", "dotted", "double"};
    // The clamps keep a value outside the enum from reading past the tables: a width of 7 is
    // written as 2.1pt, a negative one as 0.74pt.
    return QByteArray(widths[std::clamp(int(b.Width), 0, 2)]) + ' ' + styles[std::clamp(int(b.Style), 0, 4)] + ' '
           + odsColorText(b.Color);
}

// A sheet name in a cell address: quoted when it holds anything but
// letters, digits and "_", as a point separates sheet and cell.
QByteArray sheetInAddress(const QString &name)
{
    // Quoted first and escaped second: the quoting has to judge the real characters of the name,
    // while the escaping only serves the attribute the address is put into. A name such as A&B
    // would otherwise be judged with its entity in it.
    return attr(QuotedSheetName(name, false));
}

} // namespace

// Writes one XML part of the package, given its path relative to the package folder. The
// declaration is added here, so the markup must begin with its root element: XML allows one
// declaration only, at the very start.
void TwzOdsDocument::writePart(const QString &relative, const QByteArray &markup)
{
    FPackage.writeFile(relative, odsDeclaration, markup);
}

// Opens the package folder and puts in what does not depend on the sheets. It can succeed once per
// document. WriteFooter relies on the folder and on the creation time taken here.
void TwzOdsDocument::WriteHeader()
{
    if (FHeaderWritten)
        throw EInvalidOperation(QStringLiteral("The spreadsheet header has already been written."));
    // Must come before the other calls on FPackage, which write below the folder it opens.
    FPackage.open(TempFolder, QStringLiteral("wzods"));
    // The media type stands alone in this file, with no declaration and no line end, since readers
    // compare its bytes.
    FPackage.writeFile(QStringLiteral("mimetype"), mediaType, {});
    for (const char *sub :
         {"Thumbnails", "Configurations2/accelerator", "Configurations2/floater", "Configurations2/images/Bitmaps",
          "Configurations2/menubar", "Configurations2/popupmenu", "Configurations2/progressbar",
          "Configurations2/statusbar", "Configurations2/toolbar", "Configurations2/toolpanel"})
        FPackage.makeFolder(QString::fromLatin1(sub));
    // An empty file on purpose: writeManifest lists it with an empty media type. Dropping it here
    // means dropping that entry too.
    FPackage.writeFile(QStringLiteral("Configurations2/accelerator/current.xml"), {}, {});
    // The list starts with one row height of 0.178 inch. writeContentPart names row styles by
    // position, so as long as this entry stays first it becomes "ro1".
    FRowSettings = {TOdsRowSetting{0.178f}};
    // Kept until the end, when writeMeta writes it as the creation date, apart from the
    // modification time that WriteFooter takes.
    FCreated = Now();
    // Set last, so that an exception while the folder or its first files are made leaves the
    // header marked as not written.
    FHeaderWritten = true;
}

// Fills FFontFaces with the faces that styles.xml and content.xml both declare. It has to run
// before either part is written, as fontFaceDecls only reads the list. The list is assigned anew
// at the start, so calling it again gives no duplicates.
void TwzOdsDocument::collectFontFaces()
{
    // These five are always declared because the fixed styles in writeStyles name them: Arial,
    // Arial Unicode MS and Tahoma in the default cell style, Microsoft YaHei and Lucida Sans in
    // the style "Default". Changing a font there means changing it here.
    FFontFaces = {{QStringLiteral("Arial"), QStringLiteral("swiss"), QStringLiteral("variable")},
                  {QStringLiteral("Arial Unicode MS"), QStringLiteral("system"), QStringLiteral("variable")},
                  {QStringLiteral("Lucida Sans"), QStringLiteral("system"), QStringLiteral("variable")},
                  {QStringLiteral("Microsoft YaHei"), QStringLiteral("system"), QStringLiteral("variable")},
                  {QStringLiteral("Tahoma"), QStringLiteral("system"), QStringLiteral("variable")}};
    for (const TOdsFontStyle &f : std::as_const(FFonts)) {
        // A font without a name leaves the choice to the parent style. cellStyleMarkup writes no
        // font name for it either, so there is nothing to declare.
        if (f.Name.isEmpty())
            continue;
        // Checked against the list as it grows, so that it catches the five fixed faces as well as
        // fonts added by earlier turns of the loop. Names that differ only in case count as one
        // face, and the spelling met first is kept.
        const bool known = std::any_of(FFontFaces.cbegin(), FFontFaces.cend(), [&](const TOdsFontFace &face) {
            return face.Name.compare(f.Name, Qt::CaseInsensitive) == 0;
        });
        if (known)
            continue;
        // Generic family and pitch start empty and stay so if the lookup fails, which tells
        // fontFaceDecls to leave both attributes out.
        TOdsFontFace face{f.Name, QString(), QString()};
        TFontFamilyInfo info;
        // Only the lookup is limited to the first 31 characters. The face keeps its full name,
        // because cell styles refer to it by that name.
        if (FindFontFamily(f.Name.left(31), info)) {
            face.Generic = QString::fromLatin1(genericName(info.Generic));
            face.Pitch = info.FixedPitch ? QStringLiteral("fixed") : QStringLiteral("variable");
        }
        FFontFaces.append(face);
    }
    // Sorting makes the order of the declarations independent of the order in which fonts came
    // into use. The comparison goes by character codes and not by the user's locale, and no two
    // names are equal under it, so the result is the same on every machine.
    std::stable_sort(FFontFaces.begin(), FFontFaces.end(), [](const TOdsFontFace &a, const TOdsFontFace &b) {
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
}

// Turns FFontFaces into the declaration block. Both styles.xml and content.xml need their own
// copy, since a style can only refer to a face declared in the same part.
QByteArray TwzOdsDocument::fontFaceDecls() const
{
    QByteArray x = "<office:font-face-decls>";
    for (const TOdsFontFace &f : FFontFaces) {
        const QByteArray name = attr(f.Name);
        // svg:font-family follows the CSS rules for family names, so a name with a space or a
        // hyphen is put in apostrophes. Lucida Sans becomes "&apos;Lucida Sans&apos;" while Arial
        // stays bare. The entities are added after attr() has run, or their ampersands would be
        // escaped again. style:name never gets the apostrophes, as it is the key the styles look
        // up.
        const bool quoted = f.Name.contains(u' ') || f.Name.contains(u'-');
        x += "<style:font-face style:name=\"" + name + "\" svg:font-family=\""
             + (quoted ? "&apos;" + name + "&apos;" : name) + '"';
        // A family the system does not know has no generic family or pitch:
        // the attributes are left out rather than written empty.
        if (!f.Generic.isEmpty())
            x += " style:font-family-generic=\"" + attr(f.Generic) + '"';
        if (!f.Pitch.isEmpty())
            x += " style:font-pitch=\"" + attr(f.Pitch) + '"';
        x += "/>";
    }
    x += "</office:font-face-decls>";
    return x;
}

// Writes styles.xml: the named styles, two page layouts and two master pages. Nearly everything is
// fixed text. What varies are the font faces, which collectFontFaces must have gathered, and the
// date and time in the header of the "Report" page.
void TwzOdsDocument::writeStyles()
{
    const FormatSettings &fs = DefaultFormatSettings();
    // The clock is read once, so the date and the time in the header belong to the same moment
    // even when the code runs across midnight.
    const TDateTime now = Now();
    const TDateTime today = DateOf(now);
    QByteArray x = "<office:document-styles" + documentNamespaces + '>';
    x += fontFaceDecls();
    // N104 formats negative amounts itself, in red with a leading minus, and its style:map hands
    // values of zero or more to N104P0. So 1234.5 shows as $1,234.50 and -1234.5 as a red
    // -$1,234.50. N104P0 is volatile, which asks readers to keep it although no cell names it. The
    // cell styles inherit by name: Heading1 from Heading, Heading from Default, Result2 from
    // Result.
    x += "<office:styles>"
         "<style:default-style style:family=\"table-cell\">"
         "<style:paragraph-properties style:tab-stop-distance=\"0.5in\"/>"
         "<style:text-properties style:font-name=\"Arial\" fo:language=\"en\" fo:country=\"US\""
         " style:font-name-asian=\"Arial Unicode MS\" style:language-asian=\"zh\" style:country-asian=\"CN\""
         " style:font-name-complex=\"Tahoma\" style:language-complex=\"hi\" style:country-complex=\"IN\"/>"
         "</style:default-style>"
         "<number:number-style style:name=\"N0\"><number:number number:min-integer-digits=\"1\"/>"
         "</number:number-style>"
         "<number:currency-style style:name=\"N104P0\" style:volatile=\"true\">"
         "<number:currency-symbol number:language=\"en\" number:country=\"US\">$</number:currency-symbol>"
         "<number:number number:decimal-places=\"2\" number:min-decimal-places=\"2\" number:min-integer-digits=\"1\""
         " number:grouping=\"true\"/></number:currency-style>"
         "<number:currency-style style:name=\"N104\"><style:text-properties fo:color=\"#ff0000\"/>"
         "<number:text>-</number:text>"
         "<number:currency-symbol number:language=\"en\" number:country=\"US\">$</number:currency-symbol>"
         "<number:number number:decimal-places=\"2\" number:min-decimal-places=\"2\" number:min-integer-digits=\"1\""
         " number:grouping=\"true\"/>"
         "<style:map style:condition=\"value()&gt;=0\" style:apply-style-name=\"N104P0\"/></number:currency-style>"
         "<style:style style:name=\"Default\" style:family=\"table-cell\">"
         "<style:text-properties style:font-name-asian=\"Microsoft YaHei\" style:font-name-complex=\"Lucida Sans\"/>"
         "</style:style>"
         "<style:style style:name=\"Result\" style:family=\"table-cell\" style:parent-style-name=\"Default\">"
         "<style:text-properties fo:font-style=\"italic\" style:text-underline-style=\"solid\""
         " style:text-underline-width=\"auto\" style:text-underline-color=\"font-color\" fo:font-weight=\"bold\"/>"
         "</style:style>"
         "<style:style style:name=\"Result2\" style:family=\"table-cell\" style:parent-style-name=\"Result\""
         " style:data-style-name=\"N104\"/>"
         "<style:style style:name=\"Heading\" style:family=\"table-cell\" style:parent-style-name=\"Default\">"
         "<style:table-cell-properties style:text-align-source=\"fix\" style:repeat-content=\"false\"/>"
         "<style:paragraph-properties fo:text-align=\"center\"/>"
         "<style:text-properties fo:font-size=\"16pt\" fo:font-style=\"italic\" fo:font-weight=\"bold\"/>"
         "</style:style>"
         "<style:style style:name=\"Heading1\" style:family=\"table-cell\" style:parent-style-name=\"Heading\">"
         "<style:table-cell-properties style:rotation-angle=\"90\"/></style:style>"
         "</office:styles>";
    // A template for both page layouts. The mark %1 stands once in the header and once in the
    // footer, and replace() changes both, so the two get the same frame.
    const QByteArray headerFooter =
        "<style:header-style><style:header-footer-properties fo:min-height=\"0.2957in\" fo:margin-left=\"0in\""
        " fo:margin-right=\"0in\" fo:margin-bottom=\"0.0984in\"%1/></style:header-style>"
        "<style:footer-style><style:header-footer-properties fo:min-height=\"0.2957in\" fo:margin-left=\"0in\""
        " fo:margin-right=\"0in\" fo:margin-top=\"0.0984in\"%1/></style:footer-style>";
    const QByteArray framed =
        " fo:border=\"0.0346in solid #000000\" fo:padding=\"0.0071in\" fo:background-color=\"#c0c0c0\"";
    // replace() works in place, so each layout takes its own copy of the template. Mpm1 fills the
    // mark with nothing and gets plain headers and footers, Mpm2 fills it with border, padding and
    // background.
    x += "<office:automatic-styles>"
         "<style:page-layout style:name=\"Mpm1\"><style:page-layout-properties style:writing-mode=\"lr-tb\"/>"
         + QByteArray(headerFooter).replace("%1", "")
         + "</style:page-layout>"
           "<style:page-layout style:name=\"Mpm2\"><style:page-layout-properties style:writing-mode=\"lr-tb\"/>"
         + QByteArray(headerFooter).replace("%1", framed) + "</style:page-layout></office:automatic-styles>";
    // The backslashes in the question marks matter: three plain ones followed by "<" contain the
    // trigraph for "{", which a compiler with trigraphs enabled would replace and so break the
    // tag. The question marks, the 1 and the 99 are only the stored text of fields, which a reader
    // replaces with the real sheet name, title, page number and page count.
    x += "<office:master-styles>"
         "<style:master-page style:name=\"Default\" style:page-layout-name=\"Mpm1\">"
         "<style:header><text:p><text:sheet-name>?\?\?</text:sheet-name></text:p></style:header>"
         "<style:header-left style:display=\"false\"/>"
         "<style:footer><text:p>Page <text:page-number>1</text:page-number></text:p></style:footer>"
         "<style:footer-left style:display=\"false\"/>"
         "</style:master-page>"
         "<style:master-page style:name=\"Report\" style:page-layout-name=\"Mpm2\">"
         "<style:header><style:region-left><text:p><text:sheet-name>?\?\?</text:sheet-name> "
         "(<text:title>?\?\?</text:title>)"
         "</text:p></style:region-left><style:region-right><text:p>"
         "<text:date style:data-style-name=\"N2\" text:date-value=\""
         + OdsDateTimeText(today).toLatin1() + "\">" + text(FormatDateTime(fs.ShortDateFormat, today, fs))
         + "</text:date>, <text:time>" + text(FormatDateTime(QStringLiteral("hh:nn:ss"), now, fs))
         + "</text:time></text:p></style:region-right>"
           "</style:header><style:header-left style:display=\"false\"/>"
           "<style:footer><text:p>Page <text:page-number>1</text:page-number> / <text:page-count>99</text:page-count>"
           "</text:p></style:footer><style:footer-left style:display=\"false\"/>"
           "</style:master-page></office:master-styles>";
    x += "</office:document-styles>";
    writePart(QStringLiteral("styles.xml"), x);
}

// Writes the RDF metadata, which says of styles.xml and content.xml what kind of part they are and
// that they belong to the document. The file names are repeated as literals, so renaming a part
// means changing it here, in writeManifest and where it is written.
void TwzOdsDocument::writeManifestRdf()
{
    const QByteArray odf = "http://docs.oasis-open.org/ns/office/1.2/meta/odf#";
    const QByteArray pkg = "http://docs.oasis-open.org/ns/office/1.2/meta/pkg#";
    // The return type is spelled out in these lambdas so that they hand back a finished
    // QByteArray. Where Qt is set to build strings lazily, a deduced type would be an expression
    // that still refers to temporaries which are gone by then.
    const auto typed = [&](const char *about, const QByteArray &type) -> QByteArray {
        return QByteArray("<rdf:Description rdf:about=\"") + about + "\"><rdf:type rdf:resource=\"" + type
               + "\"/></rdf:Description>";
    };
    // The empty rdf:about means the package itself, so this says "the document has this part". The
    // typed() call with an empty name uses the same convention to say that the package is a
    // document.
    const auto part = [&](const char *file) -> QByteArray {
        return "<rdf:Description rdf:about=\"\"><ns0:hasPart xmlns:ns0=\"" + pkg + "\" rdf:resource=\"" + file
               + "\"/></rdf:Description>";
    };
    QByteArray x = "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">";
    x += typed("styles.xml", odf + "StylesFile") + part("styles.xml") + typed("content.xml", odf + "ContentFile")
         + part("content.xml") + typed("", pkg + "Document");
    x += "</rdf:RDF>";
    writePart(QStringLiteral("manifest.rdf"), x);
}

// Writes settings.xml: how the view opens and how the document is configured. Apart from the sheet
// names the values are constants. It needs the complete list of sheets, as both loops write one
// entry for each.
void TwzOdsDocument::writeSettings()
{
    QByteArray x = "<office:document-settings xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
                   " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
                   " xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\""
                   " xmlns:ooo=\"http://openoffice.org/2004/office\" office:version=\"1.3\"><office:settings>";
    x += "<config:config-item-set config:name=\"ooo:view-settings\">";
    x += intItem("VisibleAreaTop", 0) + intItem("VisibleAreaLeft", 0) + intItem("VisibleAreaWidth", 13351)
         + intItem("VisibleAreaHeight", 10387);
    x += "<config:config-item-map-indexed config:name=\"Views\"><config:config-item-map-entry>";
    x += configItem("ViewId", "string", "view1");
    x += "<config:config-item-map-named config:name=\"Tables\">";
    // The entries are matched to the sheets by name, so the name has to be the one the sheet has
    // in the content, escaped for an attribute.
    for (const TOdsSheet &s : std::as_const(FSheets)) {
        x += "<config:config-item-map-entry config:name=\"" + attr(s.Name) + "\">";
        x += intItem("CursorPositionX", 0) + intItem("CursorPositionY", 0) + shortItem("ActiveSplitRange", 2)
             + intItem("PositionLeft", 0) + intItem("PositionRight", 0) + intItem("PositionTop", 0)
             + intItem("PositionBottom", 0) + shortItem("ZoomType", 0) + intItem("ZoomValue", 100)
             + intItem("PageViewZoomValue", 60) + boolItem("ShowGrid", true) + legacyItems();
        x += "</config:config-item-map-entry>";
    }
    x += "</config:config-item-map-named>";
    // The first sheet is the one shown on opening. Here the name is element content and so goes
    // through text(), not attr(). The test for an empty list keeps constFirst() from being called
    // on one, which Qt does not allow.
    x += configItem("ActiveTable", "string", FSheets.isEmpty() ? QByteArray() : text(FSheets.constFirst().Name));
    // The grid colour 12632256 is hexadecimal C0C0C0. All three channels are equal, so it reads
    // the same whichever channel comes first.
    x += intItem("HorizontalScrollbarWidth", 1851) + shortItem("ZoomType", 0) + intItem("ZoomValue", 100)
         + intItem("PageViewZoomValue", 60) + boolItem("ShowPageBreakPreview", false) + boolItem("ShowZeroValues", true)
         + boolItem("ShowNotes", true) + boolItem("ShowFormulasMarks", false) + boolItem("ShowGrid", true)
         + intItem("GridColor", 12632256) + boolItem("ShowPageBreaks", true) + shortItem("FormulaBarHeight", 1)
         + boolItem("HasSheetTabs", true) + boolItem("IsOutlineSymbolsSet", true)
         + boolItem("IsValueHighlightingEnabled", false) + boolItem("IsSnapToRaster", false)
         + boolItem("RasterIsVisible", false) + intItem("RasterResolutionX", 1270) + intItem("RasterResolutionY", 1270)
         + intItem("RasterSubdivisionX", 1) + intItem("RasterSubdivisionY", 1)
         + boolItem("IsRasterAxisSynchronized", true) + legacyItems();
    x += "</config:config-item-map-entry></config:config-item-map-indexed></config:config-item-set>";
    x += "<config:config-item-set config:name=\"ooo:configuration-settings\">";
    // PrinterName and PrinterSetup have no value. They are written directly as empty elements,
    // with the types string and base64Binary, instead of through the helpers.
    x += boolItem("AllowPrintJobCancel", true) + boolItem("ApplyUserData", true) + boolItem("AutoCalculate", true)
         + shortItem("CharacterCompressionType", 0) + boolItem("EmbedAsianScriptFonts", true)
         + boolItem("EmbedComplexScriptFonts", true) + boolItem("EmbedFonts", false)
         + boolItem("EmbedLatinScriptFonts", true) + boolItem("EmbedOnlyUsedFonts", false)
         + intItem("GridColor", 12632256) + boolItem("HasColumnRowHeaders", true) + boolItem("HasSheetTabs", true)
         + intItem("ImagePreferredDPI", 0) + boolItem("IsDocumentShared", false)
         + boolItem("IsKernAsianPunctuation", false) + boolItem("IsOutlineSymbolsSet", true)
         + boolItem("IsRasterAxisSynchronized", true) + boolItem("IsSnapToRaster", false)
         + shortItem("LinkUpdateMode", 3) + boolItem("LoadReadonly", false)
         + "<config:config-item config:name=\"PrinterName\" config:type=\"string\"/>"
         + boolItem("PrinterPaperFromSetup", false)
         + "<config:config-item config:name=\"PrinterSetup\" config:type=\"base64Binary\"/>"
         + boolItem("RasterIsVisible", false) + intItem("RasterResolutionX", 1270) + intItem("RasterResolutionY", 1270)
         + intItem("RasterSubdivisionX", 1) + intItem("RasterSubdivisionY", 1) + boolItem("SaveThumbnail", true)
         + boolItem("SaveVersionOnClose", false) + boolItem("ShowFormulasMarks", false) + boolItem("ShowGrid", true)
         + boolItem("ShowNotes", true) + boolItem("ShowPageBreaks", true) + boolItem("ShowZeroValues", true)
         + boolItem("UpdateFromTemplate", true);
    x += "<config:config-item-map-named config:name=\"ScriptConfiguration\">";
    for (const TOdsSheet &s : std::as_const(FSheets))
        x += "<config:config-item-map-entry config:name=\"" + attr(s.Name) + "\">"
             + configItem("CodeName", "string", "Sheet1") + "</config:config-item-map-entry>";
    x += "</config:config-item-map-named></config:config-item-set></office:settings></office:document-settings>";
    writePart(QStringLiteral("settings.xml"), x);
}

// Writes the list of the package's contents. It only names the parts and does not look at the
// folder, so it can run before content.xml and meta.xml exist. For the same reason a new part has
// to be entered here by hand. The mimetype file and the manifest itself need no entry.
void TwzOdsDocument::writeManifest()
{
    // Path and type are inserted unescaped. That suits the literals below, while names that come
    // from data have to pass through attr() first, as those of the images do.
    const auto entry = [](const QByteArray &path, const QByteArray &type) -> QByteArray {
        return "<manifest:file-entry manifest:full-path=\"" + path + "\" manifest:media-type=\"" + type + "\"/>";
    };
    QByteArray x = "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\""
                   " manifest:version=\"1.3\""
                   " xmlns:loext=\"urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0\">";
    // The entry for "/" stands for the document as a whole. It is written apart from entry()
    // because it also carries the version.
    x += "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.3\" manifest:media-type=\"" + mediaType
         + "\"/>";
    x += entry("Configurations2/accelerator/current.xml", "")
         + entry("Configurations2/", "application/vnd.sun.xml.ui.configuration")
         + entry("manifest.rdf", "application/rdf+xml") + entry("styles.xml", "text/xml")
         + entry("meta.xml", "text/xml") + entry("content.xml", "text/xml");
    // The path must match the name under which the picture is stored in the folder "Pictures". The
    // image type is the second half of the media type, so "png" gives "image/png".
    for (const TOdsImage &img : std::as_const(FImages))
        x += entry("Pictures/" + attr(img.FileName), "image/" + attr(img.ImageType));
    x += entry("settings.xml", "text/xml");
    x += "</manifest:manifest>";
    writePart(QStringLiteral("META-INF/manifest.xml"), x);
}

// Builds the automatic style for the entry of FStyles at this index. Number format, border, font
// and fill are indexes into their own lists, where a negative index means that the style has none.
// An index of zero or more must be valid, as at() does not tolerate one past the end.
QByteArray TwzOdsDocument::cellStyleMarkup(int index) const
{
    const TOdsStyle &s = FStyles.at(index);
    const bool numberFormat = s.NumberFormatIndex >= 0;
    // Number formats of plain numbers write no number style: such a cell
    // style keeps the default data style rather than naming a missing one.
    QByteArray dataStyle = "Default";
    // The name has to equal the one writeContentPart gives the number style, so both add 1000 to
    // the index: format 2 is N1002 in either place. The offset also keeps these names away from N0
    // and N104 in styles.xml.
    if (numberFormat) {
        switch (FNumberStyles.at(s.NumberFormatIndex).DataType) {
        case odtBoolean:
        case odtDate:
        case odtDateTime:
        case odtTime: dataStyle = 'N' + num(s.NumberFormatIndex + 1000); break;
        default: break;
        }
    }
    QByteArray border;
    if (s.BorderIndex >= 0) {
        const TOdsCellBorderStyle &b = FBorders.at(s.BorderIndex);
        // One visible side is enough to write all four, with "none" for the others. A border entry
        // without any visible side adds nothing, so that it does not force a cell properties
        // element.
        if (b.LeftStyle.Style != ocbsNone || b.RightStyle.Style != ocbsNone || b.TopStyle.Style != ocbsNone
            || b.BottomStyle.Style != ocbsNone)
            border = " fo:border-bottom=\"" + borderSide(b.BottomStyle) + "\" fo:border-left=\""
                     + borderSide(b.LeftStyle) + "\" fo:border-right=\"" + borderSide(b.RightStyle)
                     + "\" fo:border-top=\"" + borderSide(b.TopStyle) + '"';
    }
    const TOdsCellAlignment &a = s.Alignment;
    // An alignment is written only where it differs from what the cell shows anyway: left for
    // cells without a number format, right for those with one. A right-aligned date therefore
    // writes nothing, while a left-aligned date and a right-aligned text do.
    const bool horz = (a.Horz != ohaLeft && !numberFormat) || (a.Horz != ohaRight && numberFormat);
    const bool vert = a.Vert != ovaBottom || a.WrapText;

    QByteArray textProps;
    if (s.FontIndex >= 0) {
        const TOdsFontStyle &f = FFonts.at(s.FontIndex);
        textProps = "<style:text-properties";
        // A colour value of 0, which is black, writes no attribute and leaves the text colour to
        // the parent style.
        if (f.Color != 0)
            textProps += " fo:color=\"" + odsColorText(f.Color) + '"';
        if (f.Strikeout)
            textProps += " style:text-line-through-style=\"solid\" style:text-line-through-type=\"single\"";
        if (!f.Name.isEmpty())
            textProps += " style:font-name=\"" + attr(f.Name) + '"';
        // The size is in points. Zero or a negative size means that none is set, and the parent's
        // size holds.
        if (f.Size > 0)
            textProps += " fo:font-size=\"" + num(f.Size) + "pt\"";
        if (f.Italic)
            textProps += " fo:font-style=\"italic\"";
        if (f.Underline)
            textProps += " style:text-underline-style=\"solid\" style:text-underline-width=\"auto\""
                         " style:text-underline-color=\"font-color\"";
        if (f.Bold)
            textProps += " fo:font-weight=\"bold\"";
        // OpenDocument keeps slant and weight apart for Western, Asian and complex scripts.
        // Without the repeated attributes a bold cell with Chinese or Hindi text would show it in
        // normal weight.
        if (f.Italic)
            textProps += " style:font-style-asian=\"italic\"";
        if (f.Bold)
            textProps += " style:font-weight-asian=\"bold\"";
        if (f.Italic)
            textProps += " style:font-style-complex=\"italic\"";
        if (f.Bold)
            textProps += " style:font-weight-complex=\"bold\"";
        textProps += "/>";
    }
    // Here 0 means no fill, whether it comes from a missing index or from the entry itself.
    const TColor fill = s.FillIndex >= 0 ? FFills.at(s.FillIndex).Color : 0;
    QByteArray cellProps;
    if (fill != 0 || !border.isEmpty() || horz || vert) {
        cellProps = "<style:table-cell-properties";
        if (fill != 0)
            cellProps += " fo:background-color=\"" + odsColorText(fill) + '"';
        // The source "fix" tells the reader to use the alignment from the paragraph properties
        // below. Without it the alignment follows the type of the value, and fo:text-align has no
        // effect. Both are therefore governed by the same flag.
        if (horz)
            cellProps += " style:text-align-source=\"fix\" style:repeat-content=\"false\"";
        cellProps += border;
        if (vert)
            cellProps += QByteArray(" style:vertical-align=\"")
                         + (a.Vert == ovaTop      ? "top"
                            : a.Vert == ovaCenter ? "middle"
                                                  : "bottom")
                         + '"';
        cellProps += "/>";
    }
    QByteArray paraProps;
    // "start" can only come from a cell with a number format and "end" only from one without,
    // since the other two cases are the defaults that leave the flag off. Alignments other than
    // left and right are written as centred.
    if (horz)
        paraProps = QByteArray("<style:paragraph-properties fo:text-align=\"")
                    + (a.Horz == ohaLeft    ? "start"
                       : a.Horz == ohaRight ? "end"
                                            : "center")
                    + "\" fo:margin-left=\"0in\"/>";
    // Styles are numbered from 1, so index 0 is "ce1". The name depends on the position in FStyles
    // alone, which is why entries must not be moved once cells refer to them.
    QByteArray x = "<style:style style:name=\"ce" + num(index + 1)
                   + "\" style:family=\"table-cell\" style:parent-style-name=\"Default\" style:data-style-name=\""
                   + dataStyle + '"';
    if (cellProps.isEmpty() && paraProps.isEmpty() && textProps.isEmpty())
        return x + "/>";
    // The order of cell, paragraph and text properties is the one the OpenDocument schema lays
    // down.
    return x + '>' + cellProps + paraProps + textProps + "</style:style>";
}

// Writes content.xml in three steps: the automatic styles, the sheets already streamed to
// FContentFile, and the ranges after them. The styles must stand before the sheets but are
// complete only when the last sheet is done, hence the separate stream. The part is written piece
// by piece and not through writePart, so the sheets never have to fit in memory. It works once
// only, as it clears the column and row settings and removes the stream.
void TwzOdsDocument::writeContentPart()
{
    const QString path = packagePath(QStringLiteral("content.xml"));
    TFlooredFile<QFile> out(TDiskFloor::ForFile(path), path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFOpenError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(path), out.errorString()));
    const auto put = [&](const QByteArray &bytes) {
        // write() returns -1 on an error and may return less than was asked for. Comparing with
        // the full size turns both into an exception instead of a cut-off part.
        if (out.write(bytes) != bytes.size())
            throw EWriteError(
                QStringLiteral("Cannot write file \"%1\". %2").arg(QDir::toNativeSeparators(path), out.errorString()));
    };
    put(odsDeclaration);
    QByteArray x = "<office:document-content" + documentNamespaces + '>';
    x += "<office:scripts/>" + fontFaceDecls() + "<office:automatic-styles>";
    // Column styles are named by position, counted from 1, so the first setting is "co1".
    for (qsizetype i = 0; i < FColSettings.size(); ++i)
        x += "<style:style style:name=\"co" + num(i + 1)
             + "\" style:family=\"table-column\">"
               "<style:table-column-properties fo:break-before=\"auto\" style:column-width=\""
             + OdsInches(FColSettings.at(i).WidthInInches) + "in\"/></style:style>";
    FColSettings.clear();
    // The number in the name comes from the index and not from a count of the styles written. If
    // format 0 is a plain number and format 1 a date, only N1001 appears, and cellStyleMarkup
    // still finds it by index.
    for (qsizetype i = 0; i < FNumberStyles.size(); ++i) {
        const TOdsNumberStyle &n = FNumberStyles.at(i);
        const QByteArray name = 'N' + num(i + 1000);
        switch (n.DataType) {
        case odtBoolean:
            x += "<number:boolean-style style:name=\"" + name + "\"><number:boolean/></number:boolean-style>";
            break;
        case odtDate:
        case odtDateTime:
        case odtTime: {
            // The mode tells the mask converter which elements to expect: 1 for a date, 2 for a
            // time and 3 for both together.
            const int mode = n.DataType == odtDate ? 1 : n.DataType == odtDateTime ? 3 : 2;
            // The elements are the mask: neither the order nor the format is
            // left to the reader's language settings.
            x += "<number:date-style style:name=\"" + name + "\">" + FormatMaskToOdsNumberStyle(n.Mask, mode).toUtf8()
                 + "</number:date-style>";
            break;
        }
        default: break;
        }
    }
    for (qsizetype i = 0; i < FStyles.size(); ++i)
        x += cellStyleMarkup(int(i));
    for (qsizetype i = 0; i < FRowSettings.size(); ++i)
        x += "<style:style style:name=\"ro" + num(i + 1)
             + "\" style:family=\"table-row\">"
               "<style:table-row-properties style:row-height=\""
             + OdsInches(FRowSettings.at(i).HeightInInches)
             + "in\" fo:break-before=\"auto\" style:use-optimal-row-height=\"true\"/></style:style>";
    FRowSettings.clear();
    // Ties the sheets that use this table style to the master page "Default" in styles.xml, and
    // through it to the page layout Mpm1.
    x += "<style:style style:name=\"ta1\" style:family=\"table\" style:master-page-name=\"Default\">"
         "<style:table-properties table:display=\"true\" style:writing-mode=\"lr-tb\"/></style:style>";
    // The graphic and paragraph styles serve pictures only, so a document without images does not
    // get them.
    if (!FImages.isEmpty())
        x += "<style:style style:name=\"gr1\" style:family=\"graphic\" style:parent-style-name=\"Default\">"
             "<style:graphic-properties draw:stroke=\"none\" draw:fill=\"none\""
             " draw:textarea-horizontal-align=\"center\" draw:textarea-vertical-align=\"middle\""
             " draw:color-mode=\"standard\" draw:luminance=\"0%\" draw:contrast=\"0%\" draw:red=\"0%\""
             " draw:green=\"0%\" draw:blue=\"0%\" draw:gamma=\"100%\" fo:clip=\"rect(0in, 0in, 0in, 0in)\""
             " draw:image-opacity=\"100%\" style:mirror=\"none\" loext:decorative=\"false\"/>"
             "<style:paragraph-properties fo:text-align=\"center\"/></style:style>"
             "<style:style style:name=\"P1\" style:family=\"paragraph\"><loext:graphic-properties draw:fill=\"none\"/>"
             "<style:paragraph-properties fo:text-align=\"center\"/></style:style>";
    // Body and spreadsheet are opened here and closed only after the ranges at the end. The
    // streamed sheets are copied in between, so the stream must hold bare table markup without an
    // enclosing element.
    x += "</office:automatic-styles><office:body><office:spreadsheet>"
         "<table:calculation-settings table:automatic-find-labels=\"false\" table:use-regular-expressions=\"false\""
         " table:use-wildcards=\"true\"/>";
    put(x);

    // The sheets streamed so far.
    if (FContentFile) {
        // What is still in memory has to reach the file first, or the end of the last sheet would
        // be missing. Closing then writes out the file's own buffer, and opening again for reading
        // starts at the first byte.
        flushMemoryBuffer();
        FMemoryBuffer = QByteArray();
        FContentFile->close();
        if (!FContentFile->open(QIODevice::ReadOnly))
            throw EFOpenError(
                QStringLiteral("Cannot open file \"%1\". %2")
                    .arg(QDir::toNativeSeparators(FContentFile->fileName()), FContentFile->errorString()));
        QByteArray chunk;
        // Copies in pieces of 1,048,576 bytes, so memory use stays level however large the sheets
        // are.
        while (!(chunk = FContentFile->read(1 << 20)).isEmpty())
            put(chunk);
        FContentFile->close();
    }

    x.clear();
    // Named ranges come before the database ranges and both after the tables, as the schema asks.
    // The element is left out when there are no names.
    if (!FDefinedRanges.isEmpty()) {
        x += "<table:named-expressions>";
        for (const TOdsDefinedRange &d : std::as_const(FDefinedRanges)) {
            const QByteArray sheet = sheetInAddress(d.SheetName);
            // The first cell serves twice, as the start of the range and as the base cell that
            // relative references in the name would count from.
            const QByteArray first = OdsCellAddress(d.Row1, d.Col1, true).toLatin1();
            // The end of the range starts with a bare point, which means the same sheet as the
            // start. For a sheet Data with corners $A$1 and $C$5 the address reads
            // "$Data.$A$1:.$C$5".
            x += "<table:named-range table:name=\"" + attr(d.Name) + "\" table:base-cell-address=\"$" + sheet + '.'
                 + first + "\" table:cell-range-address=\"$" + sheet + '.' + first + ":."
                 + OdsCellAddress(d.Row2, d.Col2, true).toLatin1() + "\"/>";
        }
        x += "</table:named-expressions>";
    }
    if (AutoFilterAll) {
        x += "<table:database-ranges>";
        // Counts only the ranges that are written, so the names stay unique and without gaps. If
        // the first sheet is skipped, the second one gets the number 1.
        int k = 0;
        for (const TOdsSheet &s : std::as_const(FSheets)) {
            // Sheets whose first data row lies outside 1 to 999999 get no filter range.
            if (s.FirstDataRow < 1 || s.FirstDataRow > 999999)
                continue;
            const QByteArray sheet = sheetInAddress(s.Name);
            x += "<table:database-range table:name=\"__Anonymous_Sheet_DB__" + num(++k)
                 + "\" table:target-range-address=\"" + sheet + '.'
                 + OdsCellAddress(s.FirstDataRow, 0, false).toLatin1() + ':' + sheet + '.'
                 + OdsCellAddress(s.FirstDataRow, std::max(0, s.ColCount - 1), false).toLatin1()
                 + "\" table:display-filter-buttons=\"true\"/>";
        }
        x += "</table:database-ranges>";
    }
    x += "</office:spreadsheet></office:body></office:document-content>";
    put(x);
    out.close();
    // The stream is deleted only once its content stands in the closed part. An exception before
    // this point leaves it in place.
    if (FContentFile) {
        FContentFile->remove();
        FContentFile.reset();
    }
}

// Writes meta.xml. FCreated comes from WriteHeader and FModified from WriteFooter, which has to
// set it before this call.
void TwzOdsDocument::writeMeta()
{
    qint64 cells = 0;
    // Counts the full rectangle of each sheet, rows times columns. The cast comes before the
    // multiplication so that it is done in 64 bits: 1,000,000 rows by 5,000 columns make
    // 5,000,000,000, more than an int holds.
    for (const TOdsSheet &s : std::as_const(FSheets))
        cells += qint64(s.RowCount) * s.ColCount;
    QByteArray x =
        "<office:document-meta xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
        " xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
        " xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\""
        " xmlns:ooo=\"http://openoffice.org/2004/office\" xmlns:grddl=\"http://www.w3.org/2003/g/data-view#\""
        " office:version=\"1.3\"><office:meta>";
    // Creator, editor and application title are free text and pass through text(), so that a "<"
    // or "&" in them cannot break the markup.
    x += "<meta:initial-creator>" + text(Creator) + "</meta:initial-creator>";
    x += "<meta:creation-date>" + OdsDateTimeText(FCreated).toLatin1() + "</meta:creation-date>";
    x += "<dc:date>" + OdsDateTimeText(FModified).toLatin1() + "</dc:date>";
    x += "<dc:creator>" + text(LastModifiedBy) + "</dc:creator>";
    x += "<meta:generator>" + text(ApplicationTitle + u' ' + FAppVersion) + "</meta:generator>";
    x += "<meta:document-statistic meta:table-count=\"" + num(FSheets.size()) + "\" meta:cell-count=\"" + num(cells)
         + "\" meta:object-count=\"0\"/>";
    x += "</office:meta></office:document-meta>";
    writePart(QStringLiteral("meta.xml"), x);
}

// Finishes the document: checks its state, closes the last sheet, writes the remaining parts and
// zips the folder to FileName. Both checks come first, so a call at the wrong time throws before a
// part is written.
void TwzOdsDocument::WriteFooter()
{
    requireHeader();
    if (FSheets.isEmpty())
        throw EInvalidOperation(QStringLiteral("A spreadsheet needs at least one sheet."));
    // Must come before the parts are built, since they read the row and column counts of the
    // sheets, the collected styles and the streamed markup.
    if (FSheetOpen)
        closeSheet();
    // Comes before writeStyles and writeContentPart, which both declare the faces it collects.
    collectFontFaces();
    writeStyles();
    writeManifestRdf();
    writeSettings();
    writeManifest();
    writeContentPart();
    // Taken after the content is written and just before writeMeta, the one part that records it.
    FModified = Now();
    writeMeta();
    FFooterWritten = true;
    // Zipped beside the target and renamed over it: an existing file stays
    // until the new one stands. The media type comes first and uncompressed,
    // so that readers can tell the package by its first bytes.
    TZipFolderOptions options;
    // The name must be that of the file WriteHeader created. Storing the first entry uncompressed
    // only has the wanted effect while this is the entry that leads.
    options.LeadingEntries = {QStringLiteral("mimetype")};
    options.StoreFirstEntry = true;
    // Last of all, because it packs the folder as it stands: a part written after this call would
    // not be in the file.
    ZipFolder(FPackage.path(), FileName, options);
}

} // namespace tabulix
