#pragma once
// The order of the folders grid, which the search of every folder follows too: folders by
// name as the user reads them (the locale's order, letter case heeded), a folder without a
// name first.

#include <QCollator>
#include <QString>

namespace scrivello {

class TFoldersOrder {
  public:
    TFoldersOrder();

    // Whether the first folder goes before the second.
    bool Less(bool leftNull, const QString& left, bool rightNull, const QString& right) const;

  private:
    QCollator m_collator;
};

}  // namespace scrivello
