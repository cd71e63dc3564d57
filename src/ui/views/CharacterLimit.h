#pragma once
// Keeps a line edit within the characters a string field holds. A field's size counts
// characters, while Qt's own maximum length counts UTF-16 units: it would stop early on a
// character outside the basic plane and could cut such a character in half.

class QLineEdit;

namespace scrivello {

// Limits edit to maxCharacters characters. What a key or a paste adds beyond the limit is
// dropped from the end of the added text, whole characters only; text already there stays.
void LimitCharacters(QLineEdit& edit, int maxCharacters);

}  // namespace scrivello
