#pragma once

// Protection of short secrets (stored connection passwords) with a key that
// belongs to the current user: 32 random bytes in a file readable by the
// user alone, made on first use. A protected secret is printable text, so it
// can sit in any text or component stream; without the key it reads as
// nothing.

#include <QString>

namespace tabulix {

// The key file: "secret.key" in the per-user settings folder of the program.
QString secretKeyFilePath();
// Why the key file is refused (readable by others, owned by another user,
// damaged); empty when it can be used or there is none yet.
QString SecretKeyProblem();

// The protected form of `text`: a version tag and Base64 of nonce and
// sealed box. Each call gives another form for the same text. Raises
// Exception when the key cannot be read or made.
QString ProtectSecret(const QString &text);

// The text `protectedText` was made from. Raises Exception when the form is
// damaged, was made with another key, or the key is missing.
QString UnprotectSecret(const QString &protectedText);

// A secret sealed with what it belongs to: the associated data (for a saved
// password, the server it is for) is bound to the sealed form without being
// stored in it, so the form opens only with the same data. Another tag than
// ProtectSecret's; each call gives another form.
QString SealSecret(const QString &text, const QByteArray &associatedData);
bool IsSealedSecret(const QString &text);
enum class TSealOpening {
    Opened,
    OtherData, // this user's key, sealed with other associated data (or damaged)
    OtherKey,  // another user's key, or a form that is no sealed secret
    KeyMissing // no key file here
};
// Opens a form of SealSecret; `text` is set only when Opened. Raises
// Exception with the reason when the key file is refused (readable by
// others, owned by another user, damaged).
TSealOpening OpenSealedSecret(const QString &sealed, const QByteArray &associatedData, QString &text);

} // namespace tabulix

namespace tabulix {

// One-way verifiers of passwords that only need checking, never reading
// back: a salted, deliberately slow hash as printable text ("$argon2id$...").
QString MakePasswordVerifier(const QString &password);
bool IsPasswordVerifier(const QString &text);
// Whether a verifier asks for no more work and memory than MakePasswordVerifier
// spends; a verifier from a file that asks for more would keep a check
// running for hours.
bool PasswordVerifierWithinLimits(const QString &verifier);
// Whether `password` is the one `verifier` was made from. Raises Exception
// for a verifier beyond the limits, which is never checked.
bool VerifyPassword(const QString &verifier, const QString &password);

} // namespace tabulix
