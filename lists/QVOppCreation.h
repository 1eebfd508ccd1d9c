#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TQVDBDataFiller;

// How making opportunities for a set of contacts went.
struct TQVOppCreationResult
{
  // Contacts that got their opportunities.
  int Contacts = 0;
  // Display names of the contacts left out because the user may not
  // modify them.
  QStringList Refused;
  // The database refused a save; aError of the call holds its text.
  bool Failed = false;
};

// Opportunities from templates belong to the contact they are made for, so
// only contacts the user may modify get them (aMayModify; by default the
// filler's rights on the contact's row); the others are named, not skipped
// in silence.
class TQVOppCreation
{
  Q_DECLARE_TR_FUNCTIONS(TQVOppCreation)

public:
  using TMayModify = std::function<bool(int aNAKey)>;

  static TQVOppCreationResult Create(TQVDBDataFiller &aFiller, const QList<int> &aNAKeys, const QList<int> &aOTKeys,
                                     const QString &aSubmittedBy, const QString &aSubmittedByEmail,
                                     const TMayModify &aMayModify = {});
  // What the user is told afterwards; empty when nothing is to be said.
  static QString ResultText(const TQVOppCreationResult &aResult);
};
