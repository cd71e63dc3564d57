#include "ui/views/CharacterLimit.h"

#include <QLineEdit>
#include <QValidator>

namespace scrivello {

namespace {

// Counts characters as code points: a surrogate pair is one character.
int CharacterCount(const QString& text) {
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())) ++count;
    }
    return count;
}

class TCharacterLimitValidator : public QValidator {
  public:
    TCharacterLimitValidator(int maxCharacters, QObject* parent)
        : QValidator(parent), m_maxCharacters(maxCharacters) {}

    // An edit leaves the cursor after what it added, so the excess is taken from just before
    // the cursor, whole characters at a time.
    State validate(QString& input, int& pos) const override {
        int excess = CharacterCount(input) - m_maxCharacters;
        while (excess > 0 && pos > 0) {
            const bool pair =
                pos > 1 && input[pos - 1].isLowSurrogate() && input[pos - 2].isHighSurrogate();
            const int width = pair ? 2 : 1;
            input.remove(pos - width, width);
            pos -= width;
            --excess;
        }
        return excess > 0 ? Invalid : Acceptable;
    }

  private:
    int m_maxCharacters;
};

}  // namespace

void LimitCharacters(QLineEdit& edit, int maxCharacters) {
    edit.setValidator(new TCharacterLimitValidator(maxCharacters, &edit));
}

}  // namespace scrivello
