#pragma once

// Small stateless helpers: wildcard matching, font character sets, dotted
// version numbers, memory and screen queries, running a program, the mail
// hand-off, elapsed-time texts, hexadecimal dumps and numeric odds and ends;
// the codes of content detection and the password scramble.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

namespace tabulix {

class TComponent;
class TStrings;

bool MatchesWildcard(const QString &text, const QString &pattern);
int CharsetFromIndex(int index);

void ParseVersionNumber(const QString &version, int &major, int &minor, int &release, int &build);
int GetMajorVersion(const QString &version);
int CompareVersionParts(QString &version1, QString &version2);
int CompareVersions(const QString &version1, const QString &version2);

bool GetPhysicalMemory(qint64 &total, qint64 &available);
float PixelsToInches(int pixels);
void SwapIntegers(int &a, int &b);
QString StripClassPrefix(const QString &text);
QString ValueAfterEquals(const QString &line);
void CopyLinesToClipboard(const TStrings &lines);

// Runs a program with its arguments and waits until it ends; throws
// Exception with the system's text when it cannot be started.
void RunProcessAndWait(const QString &program, const QStringList &arguments);

// There is no Windows registry here: always the empty text.
QString GetWindowsFolderFromRegistry(const QString &valueName);

// Hands a message with an attached file to the default mail client.
void SendMail(const QString &recipient, const QString &subject, const QString &body,
              const QString &fileName);

QString MillisecondsToText(quint32 milliseconds);
QString ElapsedTimeText(quint32 startTick);

float MulDivFloat(float number, float numerator, float denominator);
// number x numerator / denominator, rounded; 0 for a zero denominator.
int MulDivRounded(int Number, int Numerator, int Denominator);
qint64 MaxInt64(qint64 a, qint64 b);
qint64 MinInt64(qint64 a, qint64 b);
QString StreamToHex(QIODevice &stream);

// Never true: the program does not run on Windows.
bool IsWindowsXPOrLater();

// What a stream holds, tested from its current position, which is kept.
enum TContentFormat {
    cfNone = 0,
    cfXml = 1,
    cfHtml = 2,
    cfBraceText = 3, // brace text that is not RTF
    cfRtf = 4,
    cfTextTemplate = 5,
    cfBinaryTemplate = 6,
    cfPreparedReport = 7,
};

// DetectContentFormat (wzcommon/expressions/wzContentDetection.h) gives
// these codes: the text forms are told apart by the component-text tokenizer.

// The reversible per-character scramble under which report and legacy
// connection passwords are stored. It hides a password from a casual look
// only; it is no protection. Each function is its own inverse.
QString ScramblePassword(const QString &password);
QString UnscramblePassword(const QString &password);
QByteArray UnscramblePasswordAnsi(const QByteArray &password);

// The component's stored properties and owned components as component text.
QString ComponentToText(const TComponent *component);
// Reads component text into `instance`; without one, creates the registered
// class the text names. Returns the component read; the streaming errors
// (unknown class or property, malformed text) pass through.
TComponent *TextToComponent(const QString &text, TComponent *instance);

} // namespace tabulix
