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

// The protected form of `text`: a version tag and Base64 of nonce and
// sealed box. Each call gives another form for the same text. Raises
// Exception when the key cannot be read or made.
QString ProtectSecret(const QString &text);

// The text `protectedText` was made from. Raises Exception when the form is
// damaged, was made with another key, or the key is missing.
QString UnprotectSecret(const QString &protectedText);

} // namespace tabulix

namespace tabulix {

// One-way verifiers of passwords that only need checking, never reading
// back: a salted, deliberately slow hash as printable text ("$argon2id$...").
QString MakePasswordVerifier(const QString &password);
bool IsPasswordVerifier(const QString &text);
// Whether `password` is the one `verifier` was made from.
bool VerifyPassword(const QString &verifier, const QString &password);

} // namespace tabulix
