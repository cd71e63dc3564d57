/*
 * Orders folders by a case-sensitive locale collation of their names, null names first.
 */
#include "app/FoldersOrder.h"

namespace scrivello {

TFoldersOrder::TFoldersOrder() {
    m_collator.setCaseSensitivity(Qt::CaseSensitive);
}

bool TFoldersOrder::Less(bool leftNull, const QString& left, bool rightNull,
                         const QString& right) const {
    // Two nulls are equal, so neither goes first.
    if (leftNull || rightNull) return leftNull && !rightNull;
    return m_collator.compare(left, right) < 0;
}

}  // namespace scrivello
